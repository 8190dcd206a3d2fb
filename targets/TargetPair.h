// A temporal pass's history: two targets used in alternation. The pass reads
// the newest member, writes the other, then flips so the one just written is
// the newest.
#pragma once

#include "targets/RenderTarget.h"

namespace fx {

struct TargetPair {
    RenderTarget member[2];
    int index = 0; // the newest member; survives a clean-up

    RenderTarget& Newest() { return member[index]; }
    RenderTarget& Older() { return member[1 - index]; }
    const RenderTarget& Newest() const { return member[index]; }
    void Flip() { index = 1 - index; }
    bool Exists() const { return member[0].Exists() && member[1].Exists(); }
    void Release()
    {
        member[0].Release();
        member[1].Release();
    }
};

} // namespace fx
