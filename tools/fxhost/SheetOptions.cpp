#include "tools/fxhost/SheetOptions.h"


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
    const auto complain = [&](const std::string& expected) { return Complain(option, value, expected, error); };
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
        return ReadFrameCount(option, value, 0, kMaxWarmupFrames, options.warmupFrames, error);
    } else if (option == "--seed") {
        return ReadSeed(option, value, options.seed, error);
    } else if (option == "--set") {
        return ReadAssignment(option, value, options.assignments, error);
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
