#include "tools/fxhost/cli/BenchOptions.h"

#include "tools/fxhost/cli/VerbCommandLine.h"

namespace fx::fxhost {
namespace {

constexpr int kMaxFrames = 100000;

// "1280x720,1920x1080": at least one size, no empty entries.
std::optional<std::vector<FrameSize>> ParseSizeList(const std::string& text)
{
    std::vector<FrameSize> sizes;
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = text.find(',', begin);
        const std::size_t length = comma == std::string::npos ? std::string::npos : comma - begin;
        const auto size = ParseFrameSize(text.substr(begin, length));
        if (!size)
            return std::nullopt;
        sizes.push_back(*size);
        if (comma == std::string::npos)
            return sizes;
        begin = comma + 1;
    }
}

} // namespace

std::optional<BenchOptions> ParseBenchOptions(const std::vector<std::string>& arguments, std::string& error)
{
    BenchOptions options;
    VerbCommandLine line;
    line.Plugin(options.pluginPath);
    line.Value("--sizes", [&options](const std::string& value, std::string& complaint) {
        const auto sizes = ParseSizeList(value);
        if (!sizes)
            return Complain("--sizes", value,
                "sizes WIDTHxHEIGHT separated by commas, each side from 1 to " + std::to_string(kMaxSide), complaint);
        options.sizes = *sizes;
        return true;
    });
    line.Value("--frames", FrameCountReader("--frames", 1, kMaxFrames, options.frames));
    line.Value("--warmup", FrameCountReader("--warmup", 0, kMaxFrames, options.warmupFrames));
    line.Value("--seed", SeedReader("--seed", options.seed));
    line.Repeatable("--set", AssignmentReader("--set", options.assignments));
    line.Flag("--passes", options.passes);
    if (!line.Parse(arguments, error))
        return std::nullopt;
    return options;
}

} // namespace fx::fxhost
