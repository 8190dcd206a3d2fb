// The targets of an effect's memory: the frame history's slots and the state
// pair, each with the size it was made at. Bookkeeping only: when to capture
// and what to draw is the framework's business.
#pragma once

#include "targets/RenderTarget.h"
#include "targets/SizeRules.h"
#include "targets/TargetPair.h"

namespace fx {

// Up to four RGBA8 slots of one size.
class HistorySlots {
public:
    static constexpr int kMaxSlots = 4;

    // Makes slots 0 .. count - 1 at `size` unless they already exist at it.
    // True when the slots were (re)made in this call, even if that failed;
    // after a failure Size() is empty and no slot may be read.
    bool Ensure(Size size, int count);
    void Release();

    Size Recorded() const { return size_; }
    bool Usable() const { return !size_.Empty(); }
    // Null outside 0 .. kMaxSlots - 1.
    const RenderTarget* Slot(int index) const;

private:
    RenderTarget slots_[kMaxSlots];
    Size size_;
};

// Two RGBA16F targets in alternation; the index of the newest survives a
// release, as every pair's does.
class StatePair {
public:
    // True when the pair was (re)made in this call, even if that failed.
    bool Ensure(Size size);
    void Release();
    // Both members to transparent black.
    void Clear() const;

    Size Recorded() const { return size_; }
    bool Usable() const { return !size_.Empty(); }
    const RenderTarget& Newest() const { return pair_.Newest(); }
    const RenderTarget& Older() const { return pair_.member[1 - pair_.index]; }
    int Index() const { return pair_.index; }
    void Flip() { pair_.Flip(); }

private:
    TargetPair pair_;
    Size size_;
};

} // namespace fx
