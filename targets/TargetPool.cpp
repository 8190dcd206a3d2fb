/*
 * Lends RGBA8 targets to slots and counts how many slots hold each one. Acquire keeps the slot's
 * entry if it still fits, else gives it up and joins a matching entry or makes a new one. The last
 * Release deletes the GL objects and removes the entry from the list.
 */
#include "targets/TargetPool.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace fx {

struct PoolEntry {
    platform::GlContextKey context = nullptr;
    int width = 0;
    int height = 0;
    GLenum format = GL_RGBA8;
    // Starts at one for the slot that makes the entry; only slots that join it later add to the
    // count.
    int references = 1;
    RenderTarget target;
};

namespace {

// Entries are held by pointer so that their addresses stay the same when the vector grows or
// closes a gap: slots and the callers of Target() keep plain pointers to them.
std::vector<std::unique_ptr<PoolEntry>>& Entries()
{
    static std::vector<std::unique_ptr<PoolEntry>> entries;
    return entries;
}

bool Matches(const PoolEntry& entry, platform::GlContextKey context, int width, int height)
{
    return entry.context == context && entry.width == width && entry.height == height && entry.format == GL_RGBA8 &&
        entry.target.Exists();
}

} // namespace

bool PoolSlot::Acquire(int width, int height)
{
    const platform::GlContextKey context = platform::CurrentGlContext();
    if (entry_ && Matches(*entry_, context, width, height))
        return true;
    Release();
    for (const auto& entry : Entries()) {
        if (Matches(*entry, context, width, height)) {
            ++entry->references;
            entry_ = entry.get();
            return true;
        }
    }
    auto entry = std::make_unique<PoolEntry>();
    entry->context = context;
    entry->width = width;
    entry->height = height;
    // The entry joins the list only after this succeeds; on failure it is dropped and the slot
    // holds nothing.
    if (!entry->target.Initialise(width, height, GL_RGBA8))
        return false;
    entry_ = entry.get();
    Entries().push_back(std::move(entry));
    return true;
}

void PoolSlot::Release()
{
    PoolEntry* entry = entry_;
    entry_ = nullptr;
    if (!entry)
        return;
    if (--entry->references > 0)
        return;
    // Must come before the erase, since RenderTarget's destructor makes no GL calls and the names
    // would be lost with the entry.
    entry->target.Release();
    auto& entries = Entries();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [entry](const auto& e) { return e.get() == entry; }),
                  entries.end());
}

const RenderTarget* PoolSlot::Target() const
{
    return entry_ ? &entry_->target : nullptr;
}

namespace pool {

size_t EntryCount()
{
    return Entries().size();
}

int ReferenceCount(const RenderTarget* target)
{
    for (const auto& entry : Entries())
        if (&entry->target == target)
            return entry->references;
    return 0;
}

} // namespace pool
} // namespace fx
