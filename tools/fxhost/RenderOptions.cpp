#include "tools/fxhost/RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fx::fxhost {
namespace {

constexpr int kMaxSide = 16384;
constexpr int kMaxFrames = 1000000;

// Whole text or nothing: "12abc" is not 12.
std::optional<long long> WholeNumber(const std::string& text)
{
    if (text.empty() || text.front() == ' ')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

std::optional<double> RealNumber(const std::string& text)
{
    if (text.empty() || text.front() == ' ')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<FrameSize> ParseSize(const std::string& text)
{
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos)
        return std::nullopt;
    const auto width = WholeNumber(text.substr(0, cross));
    const auto height = WholeNumber(text.substr(cross + 1));
    if (!width || !height || *width < 1 || *height < 1 || *width > kMaxSide || *height > kMaxSide)
        return std::nullopt;
    return FrameSize{static_cast<int>(*width), static_cast<int>(*height)};
}

std::optional<ParameterAssignment> ParseAssignment(const std::string& text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return std::nullopt;
    return ParameterAssignment{text.substr(0, equals), text.substr(equals + 1)};
}

bool TakesValue(const std::string& option)
{
    for (const char* name : {"--input", "--frames", "--size", "--fps", "--seed", "--bpm", "--out", "--mp4",
             "--background", "--set"})
        if (option == name)
            return true;
    return false;
}

// Checks and stores one option's value; false with `error` set.
bool Apply(RenderOptions& options, const std::string& option, const std::string& value, std::string& error)
{
    const auto complain = [&](const std::string& expected) {
        error = option + " wants " + expected + ", not '" + value + "'";
        return false;
    };
    if (option == "--input") {
        if (value.empty())
            return complain("a folder");
        options.inputFolder = value;
    } else if (option == "--frames") {
        const auto frames = WholeNumber(value);
        if (!frames || *frames < 1 || *frames > kMaxFrames)
            return complain("a frame count from 1 to " + std::to_string(kMaxFrames));
        options.frames = static_cast<int>(*frames);
    } else if (option == "--size") {
        const auto size = ParseSize(value);
        if (!size)
            return complain("WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxSide));
        options.size = size;
    } else if (option == "--fps") {
        const auto fps = RealNumber(value);
        if (!fps || *fps <= 0 || *fps > 1000)
            return complain("frames per second above 0, at most 1000");
        options.fps = *fps;
    } else if (option == "--seed") {
        const auto seed = WholeNumber(value);
        if (!seed || *seed < 0 || *seed > std::numeric_limits<std::uint32_t>::max())
            return complain("a whole number from 0 to 4294967295");
        options.seed = static_cast<std::uint32_t>(*seed);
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
        const auto assignment = ParseAssignment(value);
        if (!assignment)
            return complain("NAME=VALUE");
        options.assignments.push_back(*assignment);
    }
    return true;
}

} // namespace

std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& arguments, std::string& error)
{
    RenderOptions options;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument.rfind("--", 0) != 0 || argument.size() == 2) {
            if (argument.size() > 1 && argument.front() == '-') {
                error = "unknown option '" + argument + "'";
                return std::nullopt;
            }
            if (!options.pluginPath.empty()) {
                error = "more than one plug-in given ('" + options.pluginPath + "', '" + argument + "')";
                return std::nullopt;
            }
            options.pluginPath = argument;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string option = argument.substr(0, equals);
        if (bool* flag = option == "--no-mp4" ? &options.noMp4
                : option == "--quiet"            ? &options.quiet
                : option == "--wall-clock"       ? &options.wallClock
                                                 : nullptr) {
            if (equals != std::string::npos) {
                error = option + " takes no value";
                return std::nullopt;
            }
            *flag = true;
            continue;
        }
        if (!TakesValue(option)) {
            error = "unknown option '" + option + "'";
            return std::nullopt;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (at + 1 < arguments.size()) {
            value = arguments[++at];
        } else {
            error = option + " needs a value";
            return std::nullopt;
        }
        if (!Apply(options, option, value, error))
            return std::nullopt;
    }
    if (options.pluginPath.empty()) {
        error = "no plug-in given";
        return std::nullopt;
    }
    if (options.noMp4 && !options.mp4File.empty()) {
        error = "--mp4 and --no-mp4 contradict each other";
        return std::nullopt;
    }
    return options;
}

} // namespace fx::fxhost
