#include "tools/fxhost/cli/WatchOptions.h"

#include "tools/fxhost/cli/VerbCommandLine.h"

namespace fx::fxhost {
namespace {

constexpr int kMaxWarmupFrames = 1000;

} // namespace

std::optional<WatchOptions> ParseWatchOptions(const std::vector<std::string>& arguments, std::string& error)
{
    WatchOptions options;
    VerbCommandLine line;
    line.Plugin(options.pluginPath);
    line.Value("--out", NonEmptyReader("--out", "a file name", options.outFile));
    line.Value("--size", SizeReader("--size", kMaxSide, "WIDTHxHEIGHT", options.size));
    line.Value("--time", SecondsReader("--time", options.seconds));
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
