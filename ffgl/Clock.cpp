/*
 * Update runs once a frame and takes its time from one of two sources, chosen by a flag that is
 * fixed for the process. It stores the time, the step and the previous time.
 */
#include "ffgl/Clock.h"

#include "platform/Platform.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace ffglqs {
namespace {
int64_t SystemNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

bool DemoClockEnabled()
{
    // Only the presence of a value counts, not its text.
    static std::once_flag once;
    static bool enabled = false;
    std::call_once(once, [] { enabled = fx::platform::GetEnv("FX_DEMO_CLOCK").has_value(); });
    return enabled;
}

EffectClock::EffectClock()
    : origin_(SystemNanoseconds())
{
}

void EffectClock::Update(double hostTime)
{
    ++frame_;
    if (!DemoClockEnabled()) {
        const float elapsed = static_cast<float>(SystemNanoseconds() - origin_);
        time_ = elapsed / 1000000.0f / 1000.0f;
        deltaTime_ = time_ - previousTime_;
        previousTime_ = time_;
        return;
    }
    // A host time of 4097 becomes 1; on the frame after a wrap d is negative, so the step is 0.
    const float t = static_cast<float>(std::fmod(hostTime, 4096.0));
    const float d = t - previousTime_;
    // A first host time of 100 gives d = 100, cut to 0.25.
    if (d > 0.25f)
        deltaTime_ = 0.25f;
    else if (d > 0.0f)
        deltaTime_ = d;
    else
        deltaTime_ = 0.0f; // also when d is NaN
    time_ = t;
    previousTime_ = t;
}

} // namespace ffglqs
