#include "tools/fxhost/cli/RenderOptions.h"

#include "tools/fxhost/cli/VerbCommandLine.h"

#include <cmath>

namespace fx::fxhost {
namespace {

constexpr int kMaxFrames = 1000000;
constexpr double kMaxSeconds = 1e6;

using Reader = VerbCommandLine::Reader;

Reader PositiveRate(const std::string& option, const std::string& what, std::optional<double>& into)
{
    return [option, what, &into](const std::string& value, std::string& error) {
        const auto rate = RealNumber(value);
        if (!rate || *rate <= 0 || *rate > 1000)
            return Complain(option, value, what + " above 0, at most 1000", error);
        into = *rate;
        return true;
    };
}

Reader Seconds(const std::string& option, bool allowZero, std::optional<double>& into)
{
    return [option, allowZero, &into](const std::string& value, std::string& error) {
        const auto seconds = RealNumber(value);
        if (!seconds || *seconds < 0 || (!allowZero && *seconds == 0) || *seconds > kMaxSeconds)
            return Complain(option, value, allowZero ? "seconds from 0" : "seconds above 0", error);
        into = *seconds;
        return true;
    };
}

Reader FormatReader(std::optional<ClipFormat>& format)
{
    return [&format](const std::string& value, std::string& error) {
        if (value == "mp4")
            format = ClipFormat::Mp4;
        else if (value == "mov")
            format = ClipFormat::Mov;
        else if (value == "webm")
            format = ClipFormat::Webm;
        else if (value == "png")
            format = ClipFormat::PngFrames;
        else
            return Complain("--format", value, "mp4, mov, webm or png", error);
        return true;
    };
}

Reader RampReader(std::vector<RampText>& ramps)
{
    return [&ramps](const std::string& value, std::string& error) {
        const std::size_t equals = value.find('=');
        const std::size_t colon = equals == std::string::npos ? std::string::npos : value.find(':', equals);
        if (equals == 0 || colon == std::string::npos)
            return Complain("--ramp", value, "NAME=FROM:TO", error);
        const std::string fromText = value.substr(equals + 1, colon - equals - 1);
        const std::string toText = value.substr(colon + 1);
        const auto from = RealNumber(fromText);
        const auto to = RealNumber(toText);
        if (!from || !to || std::abs(*from) > 1e30 || std::abs(*to) > 1e30) {
            error = "--ramp " + value + ": FROM and TO must be numbers, not '" + (from ? toText : fromText) + "'";
            return false;
        }
        ramps.push_back({value.substr(0, equals), static_cast<float>(*from), static_cast<float>(*to)});
        return true;
    };
}

// Puts --mp4 and --no-mp4 (kept from before --format) together with
// --format and --clip; false when they contradict each other.
bool SettleFormat(RenderOptions& options, const std::string& mp4File, bool noMp4, std::string& error)
{
    if (noMp4 && !mp4File.empty()) {
        error = "--mp4 and --no-mp4 contradict each other";
        return false;
    }
    const std::optional<ClipFormat> implied = noMp4 ? std::optional(ClipFormat::PngFrames)
        : !mp4File.empty()                          ? std::optional(ClipFormat::Mp4)
                                                    : std::nullopt;
    if (implied && options.format && *options.format != *implied) {
        error = std::string(noMp4 ? "--no-mp4" : "--mp4") + " contradicts --format";
        return false;
    }
    if (!mp4File.empty() && !options.clipFile.empty()) {
        error = "--mp4 and --clip both name the clip; give one";
        return false;
    }
    if (implied)
        options.format = implied;
    if (!mp4File.empty())
        options.clipFile = mp4File;
    if (options.format == ClipFormat::PngFrames && !options.clipFile.empty()) {
        error = "--clip names a clip, but --format png writes none";
        return false;
    }
    return true;
}

} // namespace

std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& arguments, std::string& error)
{
    RenderOptions options;
    std::string mp4File;
    bool noMp4 = false;
    VerbCommandLine line;
    line.Plugin(options.pluginPath);
    line.Repeatable("--input", [&options](const std::string& value, std::string& complaint) {
        if (value.empty())
            return Complain("--input", value, "a folder or a video file", complaint);
        options.inputs.push_back(value);
        return true;
    });
    line.Value("--from", Seconds("--from", true, options.fromSeconds));
    line.Value("--duration", Seconds("--duration", false, options.durationSeconds));
    line.Value("--frames", [&options](const std::string& value, std::string& complaint) {
        int frames = 0;
        if (!ReadFrameCount("--frames", value, 1, kMaxFrames, frames, complaint))
            return false;
        options.frames = frames;
        return true;
    });
    line.Value("--size", [&options](const std::string& value, std::string& complaint) {
        FrameSize size;
        if (!SizeReader("--size", kMaxSide, "WIDTHxHEIGHT", size)(value, complaint))
            return false;
        options.size = size;
        return true;
    });
    line.Value("--fps", PositiveRate("--fps", "frames per second", options.fps));
    line.Value("--seed", SeedReader("--seed", options.seed));
    line.Value("--bpm", [&options](const std::string& value, std::string& complaint) {
        std::optional<double> bpm;
        if (!PositiveRate("--bpm", "beats per minute", bpm)(value, complaint))
            return false;
        options.bpm = static_cast<float>(*bpm);
        return true;
    });
    line.Value("--out", NonEmptyReader("--out", "a folder", options.outFolder));
    line.Value("--format", FormatReader(options.format));
    line.Value("--clip", NonEmptyReader("--clip", "a file name", options.clipFile));
    line.Value("--mp4", NonEmptyReader("--mp4", "a file name", mp4File));
    line.Value("--background", [&options](const std::string& value, std::string& complaint) {
        if (value == "black")
            options.background = Mp4Background::Black;
        else if (value == "checker")
            options.background = Mp4Background::Checker;
        else
            return Complain("--background", value, "'black' or 'checker'", complaint);
        return true;
    });
    line.Repeatable("--set", AssignmentReader("--set", options.assignments));
    line.Repeatable("--ramp", RampReader(options.ramps));
    line.Flag("--no-mp4", noMp4);
    line.Flag("--quiet", options.quiet);
    line.Flag("--wall-clock", options.wallClock);
    if (!line.Parse(arguments, error) || !SettleFormat(options, mp4File, noMp4, error))
        return std::nullopt;
    if ((options.fromSeconds || options.durationSeconds) && options.inputs.empty()) {
        error = "--from and --duration pick a section of an --input video file";
        return std::nullopt;
    }
    return options;
}

} // namespace fx::fxhost
