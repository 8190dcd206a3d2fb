#include "tools/fxhost/BenchOptions.h"


namespace fx::fxhost {
namespace {

constexpr int kMaxFrames = 100000;

const CommandLineShape kBenchShape{
    {"--sizes", "--frames", "--warmup", "--seed", "--set"},
    {"--passes"},
};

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

// Checks and stores one option's value; false with `error` set.
bool Apply(BenchOptions& options, const std::string& option, const std::string& value, std::string& error)
{
    const auto complain = [&](const std::string& expected) { return Complain(option, value, expected, error); };
    if (option == "--sizes") {
        const auto sizes = ParseSizeList(value);
        if (!sizes)
            return complain("sizes WIDTHxHEIGHT separated by commas, each side from 1 to " + std::to_string(kMaxSide));
        options.sizes = *sizes;
    } else if (option == "--frames") {
        return ReadFrameCount(option, value, 1, kMaxFrames, options.frames, error);
    } else if (option == "--warmup") {
        return ReadFrameCount(option, value, 0, kMaxFrames, options.warmupFrames, error);
    } else if (option == "--seed") {
        return ReadSeed(option, value, options.seed, error);
    } else if (option == "--set") {
        return ReadAssignment(option, value, options.assignments, error);
    }
    return true;
}

} // namespace

std::optional<BenchOptions> ParseBenchOptions(const std::vector<std::string>& arguments, std::string& error)
{
    const std::optional<CommandLine> line = ScanCommandLine(arguments, kBenchShape, error);
    if (!line)
        return std::nullopt;
    BenchOptions options;
    options.pluginPath = line->pluginPath;
    for (const auto& [option, value] : line->values)
        if (!Apply(options, option, value, error))
            return std::nullopt;
    for (const std::string& flag : line->flags)
        options.passes = options.passes || flag == "--passes";
    return options;
}

} // namespace fx::fxhost
