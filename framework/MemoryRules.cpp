/*
 * Works out capture times, slot numbers and time steps from the arguments alone; the caller keeps
 * the last times and the cursor and passes them in on every call.
 */
#include "framework/MemoryRules.h"

#include "targets/FrameStep.h"

#include <algorithm>

namespace fx {

HistoryCapture DueHistoryCapture(double now, double lastCapture, bool slotsRecreated, double interval)
{
    const double gap = now - lastCapture;
    // The negated tests are also true for NaN, which `lastCapture < 0.0` or `gap < 0.0` would let
    // through.
    if (slotsRecreated || !(lastCapture >= 0.0) || !(gap >= 0.0) || gap > kHistoryRestartSeconds)
        return HistoryCapture::All;
    return gap >= interval ? HistoryCapture::One : HistoryCapture::None;
}

double HistoryInterval(bool hasDelay, float delay, float configured)
{
    if (!hasDelay)
        return static_cast<double>(configured);
    // std::max keeps the minimum when the value is NaN.
    return static_cast<double>(std::max(kMinimumDelay, delay));
}

int EchoSlot(int k, int cursor, int count)
{
    if (count <= 0)
        return 0;
    const int j = std::min(k, count - 1);
    // With cursor 1, count 4 and j 2, the inner % gives -2; adding 4 makes slot 2.
    return ((cursor - 1 - j) % count + count) % count;
}

float EchoAge(double now, double captured)
{
    const double age = now - captured;
    return age > 0.0 ? static_cast<float>(age) : 0.0f;
}

StateStep NextStateStep(double now, double lastRun, bool pairRecreated)
{
    const double step = now - lastRun;
    if (lastRun >= 0.0 && step >= 0.0 && step <= kStateRestartSeconds && !pairRecreated)
        return { std::clamp(static_cast<float>(step), FrameStep::kMin, FrameStep::kMax), false };
    return { FrameStep::kDefault, true };
}

} // namespace fx
