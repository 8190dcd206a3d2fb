/*
 * Turns the words after "fxhost render" into a RenderOptions, or into a complaint. ScanCommandLine
 * first sorts the words by kRenderShape; then the flags are copied and Apply converts and checks
 * one option at a time, in command-line order. The first bad value ends the parse, and no partial
 * result is returned.
 */
#include "tools/fxhost/RenderOptions.h"


namespace fx::fxhost {
namespace {

constexpr int kMaxFrames = 1000000;

// The first list takes a value, the second does not. A name added to the first list also needs a
// branch in Apply, which otherwise accepts the option and ignores its value.
const CommandLineShape kRenderShape{
    {"--input", "--frames", "--size", "--fps", "--seed", "--bpm", "--out", "--mp4", "--background", "--set"},
    {"--no-mp4", "--quiet", "--wall-clock"},
};

// Checks and stores one option's value; false with `error` set.
bool Apply(RenderOptions& options, const std::string& option, const std::string& value, std::string& error)
{
    const auto complain = [&](const std::string& expected) { return Complain(option, value, expected, error); };
    if (option == "--input") {
        // An empty folder is refused because an empty inputFolder means that no input was given.
        if (value.empty())
            return complain("a folder");
        options.inputFolder = value;
    } else if (option == "--frames") {
        int frames = 0;
        if (!ReadFrameCount(option, value, 1, kMaxFrames, frames, error))
            return false;
        options.frames = frames;
    } else if (option == "--size") {
        const auto size = ParseFrameSize(value);
        if (!size)
            return complain("WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxSide));
        options.size = size;
    } else if (option == "--fps") {
        const auto fps = RealNumber(value);
        if (!fps || *fps <= 0 || *fps > 1000)
            return complain("frames per second above 0, at most 1000");
        options.fps = *fps;
    } else if (option == "--seed") {
        return ReadSeed(option, value, options.seed, error);
    } else if (option == "--bpm") {
        const auto bpm = RealNumber(value);
        if (!bpm || *bpm <= 0 || *bpm > 1000)
            return complain("beats per minute above 0, at most 1000");
        options.bpm = static_cast<float>(*bpm);
    } else if (option == "--out") {
        if (value.empty())
            return complain("a folder");
        options.outFolder = value;
    } else if (option == "--mp4") {
        if (value.empty())
            return complain("a file name");
        options.mp4File = value;
    } else if (option == "--background") {
        if (value == "black")
            options.background = Mp4Background::Black;
        else if (value == "checker")
            options.background = Mp4Background::Checker;
        else
            return complain("'black' or 'checker'");
    } else if (option == "--set") {
        return ReadAssignment(option, value, options.assignments, error);
    }
    return true;
}

} // namespace

std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& arguments, std::string& error)
{
    const std::optional<CommandLine> line = ScanCommandLine(arguments, kRenderShape, error);
    if (!line)
        return std::nullopt;
    RenderOptions options;
    options.pluginPath = line->pluginPath;
    options.noMp4 = line->Has("--no-mp4");
    options.quiet = line->Has("--quiet");
    options.wallClock = line->Has("--wall-clock");
    // A repeated option overwrites the earlier value: --fps 24 --fps 30 gives 30.
    for (const auto& [option, value] : line->values)
        if (!Apply(options, option, value, error))
            return std::nullopt;
    // Checked after the loop, since it needs both options whatever their order. Apply refuses an
    // empty file name, so a non-empty mp4File means --mp4 was given.
    if (options.noMp4 && !options.mp4File.empty()) {
        error = "--mp4 and --no-mp4 contradict each other";
        return std::nullopt;
    }
    return options;
}

} // namespace fx::fxhost
