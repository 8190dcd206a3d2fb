/*
 * Pipes raw frames into an ffmpeg child process that writes the clip. FindFfmpeg supplies the
 * program path, Start builds the command line and opens the pipe, AddFrame flips each frame, lays
 * it over a background computed once and writes it, and Finish closes the pipe and turns the exit
 * status into success or an error. pipe_ is the shared state: it is null once Finish has run,
 * after which AddFrame and a second Finish fail.
 */
#include "tools/fxhost/Mp4Encoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#ifdef _WIN32
#define FX_POPEN _popen
#define FX_PCLOSE _pclose
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#define FX_POPEN popen
#define FX_PCLOSE pclose
#endif

namespace fx::fxhost {
namespace {

#ifdef _WIN32
constexpr char kPathSeparator = ';';
constexpr const char* kFfmpegName = "ffmpeg.exe";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool IsExecutable(const std::filesystem::path& path)
{
    std::error_code failure;
    return std::filesystem::is_regular_file(path, failure);
}

int ExitStatus(int status) { return status; }
#else
constexpr char kPathSeparator = ':';
constexpr const char* kFfmpegName = "ffmpeg";

// The command goes through /bin/sh: single quotes keep every byte literal.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    // A quote inside the text closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool IsExecutable(const std::filesystem::path& path)
{
    std::error_code failure;
    return std::filesystem::is_regular_file(path, failure) && access(path.c_str(), X_OK) == 0;
}

// -1 stands for a command that did not exit by itself, such as one ended by a signal, so Finish
// sees it as a failure.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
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
            // At height 360 a square is 20 pixels: in the top row x 0 to 19 is 153 and x 20 to 39
            // is 102. The minimum of 4 keeps the divisor above zero for heights under 18.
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

} // namespace

std::optional<std::string> FindFfmpeg()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    const std::string folders = path;
    std::size_t begin = 0;
    // The <= lets an entry after a trailing separator count: it is empty, and an empty entry means
    // the current folder.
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

std::unique_ptr<Mp4Encoder> Mp4Encoder::Start(const std::string& ffmpeg, const std::string& file, FrameSize size,
    double fps, Mp4Background background, std::string& error)
{
#ifndef _WIN32
    // A dying ffmpeg must show up as a failed write, not end this process.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // Raw video carries no header, so pixel format, size and rate must be told before -i. The pad
    // filter rounds up to even: 641 becomes ceil(320.5) * 2 = 642.
    const std::string command = Quoted(ffmpeg) +
        " -hide_banner -loglevel error -nostdin -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(size.width) + "x" +
        std::to_string(size.height) + " -framerate " + Decimal(fps) +
        " -i - -an -vf " + Quoted("pad=ceil(iw/2)*2:ceil(ih/2)*2") +
        " -c:v libx264 -pix_fmt yuv420p -movflags +faststart " + Quoted(file);
    std::FILE* pipe = FX_POPEN(command.c_str(), "w");
    // A null pipe means the shell could not be started; a failure of ffmpeg itself shows up later,
    // in AddFrame or Finish.
    if (!pipe) {
        error = "cannot start ffmpeg: " + std::string(std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<Mp4Encoder>(new Mp4Encoder(pipe, file, size, background));
}

// composed_ takes its length from background_, which must stay declared before it.
Mp4Encoder::Mp4Encoder(std::FILE* pipe, std::string file, FrameSize size, Mp4Background background)
    : pipe_(pipe), file_(std::move(file)), size_(size), background_(Background(size, background)),
      composed_(background_.size())
{
}

Mp4Encoder::~Mp4Encoder()
{
    if (pipe_)
        FX_PCLOSE(pipe_);
}

bool Mp4Encoder::AddFrame(const std::vector<std::uint8_t>& premultiplied, std::string& error)
{
    const auto width = static_cast<std::size_t>(size_.width);
    const auto height = static_cast<std::size_t>(size_.height);
    if (!pipe_ || premultiplied.size() != width * height * 4) {
        error = "MP4: frame of the wrong size";
        return false;
    }
    // Premultiplied colour over an opaque background: c + bg * (1 - a).
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* source = &premultiplied[(height - 1 - y) * width * 4];
        for (std::size_t x = 0; x < width; ++x, source += 4) {
            const std::size_t at = (y * width + x) * 3;
            for (std::size_t channel = 0; channel < 3; ++channel) {
                // Adding 127 rounds to nearest: colour 100 with alpha 128 over 153 gives 100 +
                // (19431 + 127) / 255 = 176. The cap catches colours brighter than their alpha
                // allows, which would wrap in a byte.
                const unsigned composed = source[channel] + (background_[at + channel] * (255u - source[3]) + 127) / 255;
                composed_[at + channel] = static_cast<std::uint8_t>(std::min(composed, 255u));
            }
        }
    }
    if (std::fwrite(composed_.data(), 1, composed_.size(), pipe_) != composed_.size()) {
        error = "ffmpeg stopped taking frames for '" + file_ + "' (see its message above)";
        return false;
    }
    return true;
}

bool Mp4Encoder::Finish(std::string& error)
{
    // Cleared before closing, so the destructor cannot close the same pipe again.
    std::FILE* const pipe = std::exchange(pipe_, nullptr);
    if (!pipe) {
        error = "MP4: already finished";
        return false;
    }
    const int status = ExitStatus(FX_PCLOSE(pipe));
    if (status != 0) {
        error = "ffmpeg failed to write '" + file_ + "' (exit status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

} // namespace fx::fxhost
