#include "tools/fxhost/media/ClipEncoder.h"

#include "tools/imageio/PartialFile.h"
#include "tools/imageio/RgbaImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fx::fxhost {
namespace {

#ifdef _WIN32
constexpr char kPathSeparator = ';';
constexpr const char* kFfmpegName = "ffmpeg.exe";

bool IsExecutable(const std::filesystem::path& path)
{
    std::error_code failure;
    return std::filesystem::is_regular_file(path, failure);
}
#else
constexpr char kPathSeparator = ':';
constexpr const char* kFfmpegName = "ffmpeg";

bool IsExecutable(const std::filesystem::path& path)
{
    std::error_code failure;
    return std::filesystem::is_regular_file(path, failure) && access(path.c_str(), X_OK) == 0;
}
#endif

std::vector<std::uint8_t> Background(FrameSize size, Mp4Background kind)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3, 0);
    if (kind == Mp4Background::Black)
        return rgb;
    // Squares of the kind image editors show behind transparency.
    const int square = std::max(4, size.height / 18);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const std::uint8_t grey = ((x / square + y / square) % 2) ? 102 : 153;
            std::fill_n(&rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) +
                                 static_cast<std::size_t>(x)) * 3],
                3, grey);
        }
    return rgb;
}

std::string Decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Premultiplied colour over an opaque background: c + bg * (1 - a).
void ComposeOver(const std::vector<std::uint8_t>& premultiplied, const std::vector<std::uint8_t>& background,
    FrameSize size, std::vector<std::uint8_t>& rgb)
{
    const auto width = static_cast<std::size_t>(size.width);
    const auto height = static_cast<std::size_t>(size.height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* source = &premultiplied[(height - 1 - y) * width * 4];
        for (std::size_t x = 0; x < width; ++x, source += 4) {
            const std::size_t at = (y * width + x) * 3;
            for (std::size_t channel = 0; channel < 3; ++channel) {
                const unsigned composed = source[channel] + (background[at + channel] * (255u - source[3]) + 127) / 255;
                rgb[at + channel] = static_cast<std::uint8_t>(std::min(composed, 255u));
            }
        }
    }
}

// Straight alpha, rows top first, as ProRes and VP9 with alpha hold it.
void Straighten(const std::vector<std::uint8_t>& premultiplied, FrameSize size, std::vector<std::uint8_t>& rgba)
{
    const std::size_t row = static_cast<std::size_t>(size.width) * 4;
    const auto height = static_cast<std::size_t>(size.height);
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(&rgba[y * row], &premultiplied[(height - 1 - y) * row], row);
    imageio::Unpremultiply(rgba);
}

} // namespace

std::optional<std::string> FindFfmpeg()
{
    const char* path = std::getenv("PATH");
    if (!path || !CanRunHelperPrograms())
        return std::nullopt;
    const std::string folders = path;
    std::size_t begin = 0;
    while (begin <= folders.size()) {
        std::size_t end = folders.find(kPathSeparator, begin);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(begin, end - begin);
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / kFfmpegName;
        if (IsExecutable(candidate))
            return candidate.string();
        begin = end + 1;
    }
    return std::nullopt;
}

const char* ClipExtension(ClipFormat format)
{
    switch (format) {
    case ClipFormat::Mov: return "mov";
    case ClipFormat::Webm: return "webm";
    case ClipFormat::Mp4:
    case ClipFormat::PngFrames: break;
    }
    return "mp4";
}

std::vector<std::string> ClipEncoderArguments(const std::string& ffmpeg, ClipFormat format, const std::string& file,
    FrameSize size, double fps)
{
    const bool alpha = format == ClipFormat::Mov || format == ClipFormat::Webm;
    std::vector<std::string> arguments = {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f",
        "rawvideo", "-pix_fmt", alpha ? "rgba" : "rgb24", "-s", SizeText(size), "-framerate", Decimal(fps), "-i",
        "pipe:0", "-an"};
    switch (format) {
    case ClipFormat::Mov:
        arguments.insert(arguments.end(), {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le",
            "-vendor", "apl0"});
        break;
    case ClipFormat::Webm:
        // Constant quality; alt-ref frames cannot carry alpha.
        arguments.insert(arguments.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-auto-alt-ref", "0",
            "-b:v", "0", "-crf", "30", "-row-mt", "1"});
        break;
    case ClipFormat::Mp4:
    case ClipFormat::PngFrames:
        // 4:2:0 needs even sides.
        arguments.insert(arguments.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-pix_fmt",
            "yuv420p", "-movflags", "+faststart"});
        break;
    }
    // The muxer is named, since the file is written under a temporary name;
    // "file:" keeps any name a plain file.
    arguments.insert(arguments.end(), {"-f", ClipExtension(format), "file:" + file});
    return arguments;
}

std::unique_ptr<ClipEncoder> ClipEncoder::Start(const std::string& ffmpeg, ClipFormat format, const std::string& file,
    FrameSize size, double fps, Mp4Background background, std::string& error)
{
    std::unique_ptr<ChildProcess> process = ChildProcess::Start(
        ClipEncoderArguments(ffmpeg, format, imageio::PartialName(file), size, fps), ChildProcess::Pipe::ToChild,
        false, error);
    if (!process)
        return nullptr;
    return std::unique_ptr<ClipEncoder>(new ClipEncoder(std::move(process), format, file, size, background));
}

ClipEncoder::ClipEncoder(std::unique_ptr<ChildProcess> ffmpeg, ClipFormat format, std::string file, FrameSize size,
    Mp4Background background)
    : ffmpeg_(std::move(ffmpeg)), format_(format), file_(std::move(file)), size_(size)
{
    const std::size_t pixels = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    if (format_ == ClipFormat::Mp4) {
        background_ = Background(size, background);
        frame_.resize(pixels * 3);
    } else {
        frame_.resize(pixels * 4);
    }
}

ClipEncoder::~ClipEncoder()
{
    if (!ffmpeg_)
        return;
    ffmpeg_.reset(); // stops ffmpeg before its file goes
    imageio::DiscardPartial(file_);
}

bool ClipEncoder::AddFrame(const std::vector<std::uint8_t>& premultiplied, std::string& error)
{
    if (!ffmpeg_ ||
        premultiplied.size() != static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height) * 4) {
        error = "clip: frame of the wrong size";
        return false;
    }
    if (format_ == ClipFormat::Mp4)
        ComposeOver(premultiplied, background_, size_, frame_);
    else
        Straighten(premultiplied, size_, frame_);
    if (!ffmpeg_->Write(frame_.data(), frame_.size())) {
        error = "ffmpeg stopped taking frames for '" + file_ + "' (see its message above)";
        return false;
    }
    return true;
}

bool ClipEncoder::Finish(std::string& error)
{
    if (!ffmpeg_) {
        error = "clip: already finished";
        return false;
    }
    const int status = ffmpeg_->Wait();
    ffmpeg_.reset();
    if (status != 0) {
        imageio::DiscardPartial(file_);
        error = "ffmpeg failed to write '" + file_ + "' (exit status " + std::to_string(status) + ")";
        return false;
    }
    return imageio::CommitPartial(file_, error);
}

} // namespace fx::fxhost
