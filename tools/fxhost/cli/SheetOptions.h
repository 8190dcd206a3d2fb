// The command line of "fxhost sheet", read into plain values.
#pragma once

#include "tools/fxhost/cli/CommandLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fx::fxhost {

struct SheetOptions {
    std::string pluginPath;
    std::string outFile = "out/contact_sheet.png";
    FrameSize cell{256, 144};
    std::optional<double> seconds;     // host time of every cell (default 2; --materials: chosen)
    std::optional<int> warmupFrames;   // frames before it (default 8; --materials: one second's worth)
    std::uint32_t seed = 1;
    bool materials = false; // one cell per debris material instead of the parameter sweep
    bool quiet = false;
    std::vector<ParameterAssignment> assignments; // applied to every cell before the swept value
    std::vector<std::string> swept;               // --sweep: the rows, in order; empty: chosen by the sheet
};

constexpr double kSheetSeconds = 2.0;
constexpr int kSheetWarmupFrames = 8;
// The host clock's frame rate for the warm-up frames before each cell.
constexpr double kSheetFps = 24;

// Empty with the complaint in `error` when the command line is wrong.
std::optional<SheetOptions> ParseSheetOptions(const std::vector<std::string>& arguments, std::string& error);

} // namespace fx::fxhost
