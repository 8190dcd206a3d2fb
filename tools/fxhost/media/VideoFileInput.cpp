#include "tools/fxhost/media/VideoFileInput.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace fx::fxhost {
namespace {

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g s", seconds);
    return text;
}

// RGBA as ffmpeg writes it (rows top first, straight alpha) into the host's
// layout (rows bottom first, premultiplied).
void ToHostLayout(const std::vector<std::uint8_t>& topFirst, imageio::RgbaImage& frame)
{
    const std::size_t row = static_cast<std::size_t>(frame.width) * 4;
    frame.pixels.resize(topFirst.size());
    for (std::size_t y = 0; y < static_cast<std::size_t>(frame.height); ++y)
        std::memcpy(&frame.pixels[(static_cast<std::size_t>(frame.height) - 1 - y) * row], &topFirst[y * row], row);
    imageio::Premultiply(frame.pixels);
}

} // namespace

std::optional<FrameSection> PickSection(const VideoStream& stream, std::optional<double> fromSeconds,
    std::optional<double> durationSeconds, std::string& error)
{
    const double length = stream.frameCount / stream.fps;
    FrameSection section;
    section.first = fromSeconds ? static_cast<int>(std::lround(*fromSeconds * stream.fps)) : 0;
    if (section.first >= stream.frameCount) {
        error = "--from " + Seconds(fromSeconds.value_or(0)) + " starts past the end of the clip (" + Seconds(length) +
            ", " + std::to_string(stream.frameCount) + " frames)";
        return std::nullopt;
    }
    const int left = stream.frameCount - section.first;
    section.count = durationSeconds ? static_cast<int>(std::lround(*durationSeconds * stream.fps)) : left;
    if (section.count > left)
        section.count = left;
    if (section.count < 1) {
        error = "--duration " + Seconds(durationSeconds.value_or(0)) + " holds no frame at " +
            std::to_string(stream.fps) + " fps";
        return std::nullopt;
    }
    return section;
}

VideoFileInput::VideoFileInput(std::string file, VideoStream stream, FrameSection section)
    : file_(std::move(file)), stream_(std::move(stream)), section_(section)
{
}

std::string VideoFileInput::Description() const
{
    return "'" + file_ + "' (" + stream_.codec + ", " + SizeText(stream_.size) + ", " +
        (stream_.hasAlpha ? "with alpha" : "no alpha") + ", frames " + std::to_string(section_.first + 1) + " to " +
        std::to_string(section_.first + section_.count) + " of " + std::to_string(stream_.frameCount) + ")";
}

bool VideoFileInput::StartDecoder(std::string& error)
{
    std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-v", "error", "-nostdin"};
    if (stream_.alphaNeedsLibvpx)
        arguments.insert(arguments.end(), {"-c:v", stream_.codec == "vp8" ? "libvpx" : "libvpx-vp9"});
    // Frames are picked by number, exactly the ones ffprobe counted.
    arguments.insert(arguments.end(), {"-i", "file:" + file_, "-map", "0:v:0", "-fps_mode", "passthrough", "-vf",
        "trim=start_frame=" + std::to_string(section_.first) +
            ":end_frame=" + std::to_string(section_.first + section_.count),
        "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
    decoder_ = ChildProcess::Start(arguments, ChildProcess::Pipe::FromChild, false, error);
    next_ = 0;
    return decoder_ != nullptr;
}

bool VideoFileInput::Frame(int index, double, imageio::RgbaImage& frame, std::string& error)
{
    const int wanted = index % section_.count;
    if (!decoder_ || wanted != next_) {
        if (wanted != 0) {
            error = "video frames must be read in order";
            return false;
        }
        if (!StartDecoder(error))
            return false;
    }
    frame.width = stream_.size.width;
    frame.height = stream_.size.height;
    std::vector<std::uint8_t> topFirst(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4);
    if (decoder_->Read(topFirst.data(), topFirst.size()) != topFirst.size()) {
        const int status = decoder_->Wait();
        decoder_.reset();
        error = "'" + file_ + "' ended after " + std::to_string(next_) + " of " + std::to_string(section_.count) +
            " frames (ffmpeg exit status " + std::to_string(status) + "); is it cut short?";
        return false;
    }
    ToHostLayout(topFirst, frame);
    if (++next_ == section_.count)
        decoder_.reset(); // the next frame starts the section over
    return true;
}

} // namespace fx::fxhost
