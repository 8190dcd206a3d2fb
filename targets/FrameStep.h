// The time step of the time-based passes: the host clock's advance since the
// previous frame, clamped to 1/240 ... 1/15 s, and 1/60 s after a restart.
#pragma once

namespace fx {

class FrameStep {
public:
    static constexpr float kDefault = 1.0f / 60.0f;
    static constexpr float kMin = 1.0f / 240.0f;
    static constexpr float kMax = 1.0f / 15.0f;

    void Update(double hostTime);
    // The next step is 1/60 s.
    void Restart() { previous_ = -1.0; }

    float Seconds() const { return dt_; }

private:
    double previous_ = -1.0;
    float dt_ = kDefault;
};

} // namespace fx
