// The command line of "fxhost bench", read into plain values.
#pragma once

#include "tools/fxhost/cli/CommandLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fx::fxhost {

struct BenchOptions {
    std::string pluginPath;
    std::vector<FrameSize> sizes{{1280, 720}, {1920, 1080}, {3840, 2160}, {7680, 4320}};
    int frames = 10;      // timed frames per size
    int warmupFrames = 3; // untimed frames before them, per size
    std::uint32_t seed = 1;
    std::vector<ParameterAssignment> assignments;
    // The plug-in's own time per group of passes (FX_PASS_TIMES); the timed
    // frames then come in whole reports of 30.
    bool passes = false;
};

// The host clock of the benchmark: a live host's frame rate.
constexpr double kBenchFps = 60;

// Empty with the complaint in `error` when the command line is wrong.
std::optional<BenchOptions> ParseBenchOptions(const std::vector<std::string>& arguments, std::string& error);

} // namespace fx::fxhost
