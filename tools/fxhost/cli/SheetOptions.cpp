#include "tools/fxhost/cli/SheetOptions.h"

#include "tools/fxhost/cli/VerbCommandLine.h"

namespace fx::fxhost {
namespace {

constexpr int kMaxWarmupFrames = 1000;
constexpr int kMaxCellSide = 2048; // five of them side by side still make a picture viewers open

} // namespace

std::optional<SheetOptions> ParseSheetOptions(const std::vector<std::string>& arguments, std::string& error)
{
    SheetOptions options;
    VerbCommandLine line;
    line.Plugin(options.pluginPath);
    line.Value("--out", NonEmptyReader("--out", "a file name", options.outFile));
    line.Value("--size", SizeReader("--size", kMaxCellSide, "WIDTHxHEIGHT of one cell", options.cell));
    line.Value("--time", SecondsReader("--time", options.seconds));
    line.Value("--warmup", [&options](const std::string& value, std::string& complaint) {
        int frames = 0;
        if (!ReadFrameCount("--warmup", value, 0, kMaxWarmupFrames, frames, complaint))
            return false;
        options.warmupFrames = frames;
        return true;
    });
    line.Value("--seed", SeedReader("--seed", options.seed));
    line.Repeatable("--set", AssignmentReader("--set", options.assignments));
    line.Repeatable("--sweep", [&options](const std::string& value, std::string& complaint) {
        if (value.empty())
            return Complain("--sweep", value, "a parameter name", complaint);
        options.swept.push_back(value);
        return true;
    });
    line.Flag("--materials", options.materials);
    line.Flag("--quiet", options.quiet);
    if (!line.Parse(arguments, error))
        return std::nullopt;
    if (options.materials && !options.swept.empty()) {
        error = "--sweep picks the rows of a parameter sheet; --materials makes the materials sheet instead";
        return std::nullopt;
    }
    return options;
}

} // namespace fx::fxhost
