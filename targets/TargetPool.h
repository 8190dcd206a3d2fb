// Process-wide RGBA8 render targets shared by size and GL context. An
// instance holds entries through slots; an entry lives while a slot holds it.
// All instances are rendered from the host's one GL thread, so no lock.
#pragma once

#include "targets/RenderTarget.h"
#include "platform/Platform.h"

#include <cstddef>

namespace fx {

struct PoolEntry;

class PoolSlot {
public:
    PoolSlot() = default;
    ~PoolSlot() = default; // no GL here: Release runs in the clean-up
    PoolSlot(const PoolSlot&) = delete;
    PoolSlot& operator=(const PoolSlot&) = delete;

    // Holds an entry of that size in the current context, shared when one exists.
    bool Acquire(int width, int height);
    void Release();

    // Null while the slot holds nothing.
    const RenderTarget* Target() const;
    bool Holds() const { return entry_ != nullptr; }

private:
    PoolEntry* entry_ = nullptr;
};

namespace pool {
// Observations for tests.
size_t EntryCount();
int ReferenceCount(const RenderTarget* target);
} // namespace pool

} // namespace fx
