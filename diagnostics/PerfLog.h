// The performance log of one effect instance: while the process-wide switch
// is on, it measures the CPU and GPU time of every frame of the render hook
// and, every 5 s, appends one line with the averages and maxima to
// perf.log in the switch's folder. Anything that fails (no folder, a file
// that cannot be opened) drops the line and nothing else.
#pragma once

#include "diagnostics/PerfSwitch.h"
#include "diagnostics/TimestampRing.h"

#include <string>

namespace fx::diag {

class PerfLog {
public:
    static constexpr double kWindow = 5.0; // seconds per line

    PerfLog();
    explicit PerfLog(PerfSwitch& shared);

    // At the start of the frame, once the host viewport is known.
    void Switch();
    // As the frame's last step, with the host viewport and the render scale.
    void Log(int viewportWidth, int viewportHeight, float renderScale);
    // The GL clean-up: the queries go; the window stays.
    void ReleaseGl() { ring_.Release(); }

    bool Active() const { return active_; }
    const std::string& Folder() const { return folder_; }

private:
    void StartWindow(double now);
    void WriteLine(double now, int viewportWidth, int viewportHeight, float renderScale) const;

    PerfSwitch* shared_;
    bool active_ = false;
    double nextCheck_ = 0.0;
    std::string folder_;
    TimestampRing ring_;
    double frameStart_ = 0.0;
    double windowStart_ = 0.0;
    double nextWrite_ = 0.0;
    double cpuSumMs_ = 0.0, cpuMaxMs_ = 0.0;
    int cpuCount_ = 0;
    TimestampRing::Arrivals gpu_;
};

} // namespace fx::diag
