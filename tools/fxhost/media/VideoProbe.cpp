#include "tools/fxhost/media/VideoProbe.h"

#include "tools/fxhost/media/ChildProcess.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>

namespace fx::fxhost {
namespace {

std::map<std::string, std::string> Fields(const std::string& report)
{
    std::map<std::string, std::string> fields;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return fields;
}

// "30000/1001" or "24"; 0 for "0/0" and anything unreadable.
double Rate(const std::string& text)
{
    const std::size_t slash = text.find('/');
    const auto numerator = RealNumber(text.substr(0, slash));
    const auto denominator = slash == std::string::npos ? std::optional<double>(1.0) : RealNumber(text.substr(slash + 1));
    if (!numerator || !denominator || *denominator <= 0 || *numerator <= 0)
        return 0;
    return *numerator / *denominator;
}

std::string FirstLine(const std::string& text)
{
    const std::size_t end = text.find('\n');
    return text.substr(0, end);
}

bool PixelFormatHasAlpha(const std::string& format)
{
    for (const char* prefix : {"yuva", "rgba", "bgra", "argb", "abgr", "ya8", "ya16", "gbrap", "pal8"})
        if (format.rfind(prefix, 0) == 0)
            return true;
    return false;
}

} // namespace

std::optional<VideoStream> ParseProbeReport(const std::string& file, const std::string& report, std::string& error)
{
    const std::map<std::string, std::string> fields = Fields(report);
    const auto field = [&](const char* key) {
        const auto found = fields.find(key);
        return found == fields.end() ? std::string() : found->second;
    };
    if (field("codec_type") != "video") {
        error = "'" + file + "' holds no video stream";
        return std::nullopt;
    }
    VideoStream stream;
    stream.codec = field("codec_name");
    const auto width = WholeNumber(field("width"));
    const auto height = WholeNumber(field("height"));
    if (!width || !height || *width < 1 || *height < 1) {
        error = "'" + file + "': ffprobe gives no picture size";
        return std::nullopt;
    }
    if (*width > kMaxSide || *height > kMaxSide) {
        error = "'" + file + "' is " + std::to_string(*width) + "x" + std::to_string(*height) +
            ", larger than the " + std::to_string(kMaxSide) + " pixels a side this tool takes";
        return std::nullopt;
    }
    stream.size = {static_cast<int>(*width), static_cast<int>(*height)};
    const auto frames = WholeNumber(field("nb_read_frames"));
    if (!frames || *frames < 1) {
        error = "'" + file + "' holds no video frames";
        return std::nullopt;
    }
    if (*frames > 10000000) {
        error = "'" + file + "' holds more frames than this tool renders";
        return std::nullopt;
    }
    stream.frameCount = static_cast<int>(*frames);
    stream.fps = Rate(field("avg_frame_rate"));
    if (stream.fps <= 0)
        stream.fps = Rate(field("r_frame_rate"));
    if (stream.fps <= 0 || stream.fps > 1000) {
        error = "'" + file + "' gives no usable frame rate; name one with --fps";
        return std::nullopt;
    }
    const bool sideAlpha = field("TAG:alpha_mode") == "1" || field("TAG:ALPHA_MODE") == "1";
    stream.alphaNeedsLibvpx = sideAlpha && (stream.codec == "vp9" || stream.codec == "vp8");
    stream.hasAlpha = sideAlpha || PixelFormatHasAlpha(field("pix_fmt"));
    return stream;
}

std::optional<VideoStream> ProbeVideo(const std::string& file, std::string& error)
{
    std::error_code failure;
    if (!std::filesystem::exists(file, failure)) {
        error = "input file '" + file + "' does not exist";
        return std::nullopt;
    }
    if (std::filesystem::is_directory(file, failure)) {
        error = "'" + file + "' is a folder";
        return std::nullopt;
    }
    // "file:" keeps a name that looks like a protocol or an option a plain file.
    const std::vector<std::string> arguments = {"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
        "-show_entries",
        "stream=codec_type,codec_name,width,height,pix_fmt,avg_frame_rate,r_frame_rate,nb_read_frames:"
        "stream_tags=alpha_mode",
        "-of", "default=noprint_wrappers=1", "file:" + file};
    std::string report;
    std::string errors;
    const int status = RunCollecting(arguments, report, errors);
    if (status < 0 && report.empty() && !errors.empty() && errors.rfind("cannot run", 0) == 0) {
        error = errors + " (ffprobe comes with ffmpeg)";
        return std::nullopt;
    }
    // A truncated or damaged file often still probes, with complaints.
    if (status != 0 || !errors.empty()) {
        error = "cannot read '" + file + "' as video (damaged, cut short or not a video file): " +
            FirstLine(errors.empty() ? "ffprobe failed" : errors);
        return std::nullopt;
    }
    return ParseProbeReport(file, report, error);
}

} // namespace fx::fxhost
