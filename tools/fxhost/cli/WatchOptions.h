// The command line of "fxhost watch", read into plain values.
#pragma once

#include "tools/fxhost/cli/CommandLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fx::fxhost {

struct WatchOptions {
    std::string pluginPath;
    std::string outFile = "out/watch.png";
    FrameSize size{640, 360};
    double seconds = 2.0;  // host time of the frame
    int warmupFrames = 4;  // frames 1/24 s apart before it, so the analysis has settled
    std::uint32_t seed = 1;
    int renders = 0;       // stop after this many renders; 0: until interrupted
    bool quiet = false;
    std::vector<ParameterAssignment> assignments;
};

constexpr double kWatchFps = 24;

// Empty with the complaint in `error` when the command line is wrong.
std::optional<WatchOptions> ParseWatchOptions(const std::vector<std::string>& arguments, std::string& error);

} // namespace fx::fxhost
