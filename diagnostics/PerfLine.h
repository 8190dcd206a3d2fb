// One line of perf.log: when, who, how big, and how long its frames took.
#pragma once

#include <string>

namespace fx::diag {

struct PerfLineValues {
    std::string localTime; // "2026-12-13 18:04:05"
    std::string name;       // the plug-in's registered name, at most 16 characters
    int width = 0, height = 0;
    float renderScale = 1.0f;
    double framesPerSecond = 0.0;
    double gpuAverageMs = -1.0; // -1 when the window had no GPU time
    double gpuMaxMs = 0.0;
    double cpuAverageMs = 0.0;
    double cpuMaxMs = 0.0;
};

// The line with its newline; the column widths keep successive lines aligned.
std::string FormatPerfLine(const PerfLineValues& values);

} // namespace fx::diag
