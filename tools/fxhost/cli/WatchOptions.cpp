#include "tools/fxhost/cli/WatchOptions.h"

#include "tools/fxhost/cli/VerbCommandLine.h"

namespace fx::fxhost {
namespace {

constexpr int kMaxWarmupFrames = 1000;
constexpr double kMaxSeconds = 1e6;

} // namespace

std::optional<WatchOptions> ParseWatchOptions(const std::vector<std::string>& arguments, std::string& error)
{
    WatchOptions options;
    VerbCommandLine line;
    line.Plugin(options.pluginPath);
    line.Value("--out", [&options](const std::string& value, std::string& complaint) {
        if (value.empty())
            return Complain("--out", value, "a file name", complaint);
        options.outFile = value;
        return true;
    });
    line.Value("--size", SizeReader("--size", kMaxSide, "WIDTHxHEIGHT", options.size));
    line.Value("--time", [&options](const std::string& value, std::string& complaint) {
        const auto seconds = RealNumber(value);
        if (!seconds || *seconds < 0 || *seconds > kMaxSeconds)
            return Complain("--time", value, "seconds from 0 to 1000000", complaint);
        options.seconds = *seconds;
        return true;
    });
    line.Value("--warmup", FrameCountReader("--warmup", 0, kMaxWarmupFrames, options.warmupFrames));
    line.Value("--renders", WholeNumberReader("--renders", 0, 1000000, options.renders));
    line.Value("--seed", SeedReader("--seed", options.seed));
    line.Repeatable("--set", AssignmentReader("--set", options.assignments));
    line.Flag("--quiet", options.quiet);
    if (!line.Parse(arguments, error))
        return std::nullopt;
    return options;
}

} // namespace fx::fxhost
