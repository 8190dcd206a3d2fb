// The effect's clock. By default it counts wall-clock seconds since the
// instance was made; with FX_DEMO_CLOCK in the environment it follows the
// host's time instead, wrapped every 4096 s and stepping at most 0.25 s.
#pragma once

#include <cstdint>

namespace ffglqs {

// Read once per process, at the first time update of any instance.
bool DemoClockEnabled();

class EffectClock {
public:
    EffectClock();

    // One frame: advances the frame counter, time and delta time.
    void Update(double hostTime);

    float Time() const { return time_; }
    float DeltaTime() const { return deltaTime_; }
    int32_t Frame() const { return frame_; }

private:
    int64_t origin_;
    float time_ = 0.0f;
    float deltaTime_ = 0.0f;
    float previousTime_ = 0.0f;
    int32_t frame_ = 0;
};

} // namespace ffglqs
