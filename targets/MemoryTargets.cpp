/*
 * Makes the history slots and the state pair anew when the wanted size differs from the recorded
 * one or the first target is missing. The size is recorded only after the last target succeeds and
 * is emptied on release, so Usable() stands for a complete set.
 */
#include "targets/MemoryTargets.h"

namespace fx {

bool HistorySlots::Ensure(Size size, int count)
{
    if (size == size_ && slots_[0].Exists())
        return false;
    // RenderTarget::Initialise refuses a target that still exists, so the old ones go first.
    Release();
    const int wanted = count < 0 ? 0 : (count > kMaxSlots ? kMaxSlots : count);
    for (int i = 0; i < wanted; ++i) {
        if (!slots_[i].Initialise(size.width, size.height, GL_RGBA8)) {
            Release(); // a half-made history would be read with holes in it
            return true;
        }
    }
    // A count of zero makes nothing, so the size stays empty and Usable() false.
    size_ = wanted > 0 ? size : Size{};
    return true;
}

void HistorySlots::Release()
{
    for (RenderTarget& slot : slots_)
        slot.Release();
    size_ = {};
}

const RenderTarget* HistorySlots::Slot(int index) const
{
    return index >= 0 && index < kMaxSlots ? &slots_[index] : nullptr;
}

bool StatePair::Ensure(Size size)
{
    if (size == size_ && pair_.member[0].Exists())
        return false;
    Release();
    for (RenderTarget& member : pair_.member) {
        if (!member.Initialise(size.width, size.height, GL_RGBA16F)) {
            Release();
            return true;
        }
    }
    size_ = size;
    return true;
}

void StatePair::Release()
{
    pair_.Release();
    size_ = {};
}

void StatePair::Clear() const
{
    pair_.member[0].Clear();
    pair_.member[1].Clear();
}

} // namespace fx
