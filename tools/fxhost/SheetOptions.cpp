#include "tools/fxhost/SheetOptions.h"

#include <limits>

namespace fx::fxhost {
namespace {

constexpr int kMaxWarmupFrames = 1000;
constexpr int kMaxCellSide = 2048; // five of them side by side still make a picture viewers open
constexpr double kMaxSeconds = 1e6;

const CommandLineShape kSheetShape{
    {"--out", "--size", "--time", "--warmup", "--seed", "--set"},
    {"--quiet"},
};

// Checks and stores one option's value; false with `error` set.
bool Apply(SheetOptions& options, const std::string& option, const std::string& value, std::string& error)
{
    const auto complain = [&](const std::string& expected) {
        error = option + " wants " + expected + ", not '" + value + "'";
        return false;
    };
    if (option == "--out") {
        if (value.empty())
            return complain("a file name");
        options.outFile = value;
    } else if (option == "--size") {
        const auto size = ParseFrameSize(value);
        if (!size || size->width > kMaxCellSide || size->height > kMaxCellSide)
            return complain("WIDTHxHEIGHT of one cell, each from 1 to " + std::to_string(kMaxCellSide));
        options.cell = *size;
    } else if (option == "--time") {
        const auto seconds = RealNumber(value);
        if (!seconds || *seconds < 0 || *seconds > kMaxSeconds)
            return complain("seconds from 0 to 1000000");
        options.seconds = *seconds;
    } else if (option == "--warmup") {
        const auto frames = WholeNumber(value);
        if (!frames || *frames < 0 || *frames > kMaxWarmupFrames)
            return complain("a frame count from 0 to " + std::to_string(kMaxWarmupFrames));
        options.warmupFrames = static_cast<int>(*frames);
    } else if (option == "--seed") {
        const auto seed = WholeNumber(value);
        if (!seed || *seed < 0 || *seed > std::numeric_limits<std::uint32_t>::max())
            return complain("a whole number from 0 to 4294967295");
        options.seed = static_cast<std::uint32_t>(*seed);
    } else if (option == "--set") {
        const auto assignment = ParseAssignment(value);
        if (!assignment)
            return complain("NAME=VALUE");
        options.assignments.push_back(*assignment);
    }
    return true;
}

} // namespace

std::optional<SheetOptions> ParseSheetOptions(const std::vector<std::string>& arguments, std::string& error)
{
    const std::optional<CommandLine> line = ScanCommandLine(arguments, kSheetShape, error);
    if (!line)
        return std::nullopt;
    SheetOptions options;
    options.pluginPath = line->pluginPath;
    options.quiet = line->Has("--quiet");
    for (const auto& [option, value] : line->values)
        if (!Apply(options, option, value, error))
            return std::nullopt;
    return options;
}

} // namespace fx::fxhost
