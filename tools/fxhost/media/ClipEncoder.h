// A clip of the rendered frames, made by an ffmpeg child process fed raw
// pixels through a pipe. MP4 (H.264) has no alpha, so its frames are composed
// over a background; MOV (ProRes 4444) and WebM (VP9) keep the transparency,
// with straight alpha as those codecs hold it. The clip is written under a
// temporary name and takes its own only when ffmpeg has finished it.
#pragma once

#include "tools/fxhost/cli/RenderOptions.h"
#include "tools/fxhost/media/ChildProcess.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fx::fxhost {

// The full path of the first ffmpeg in PATH, if any.
std::optional<std::string> FindFfmpeg();

// "mp4", "mov", "webm": the file name extension and ffmpeg's muxer name.
const char* ClipExtension(ClipFormat format);

// The ffmpeg command line that encodes raw frames from stdin into `file`
// (kept apart from the process so tests can read it).
std::vector<std::string> ClipEncoderArguments(const std::string& ffmpeg, ClipFormat format, const std::string& file,
    FrameSize size, double fps);

class ClipEncoder {
public:
    // Starts ffmpeg writing `file`. Null with a sentence in `error`.
    static std::unique_ptr<ClipEncoder> Start(const std::string& ffmpeg, ClipFormat format, const std::string& file,
        FrameSize size, double fps, Mp4Background background, std::string& error);

    // Without Finish, ffmpeg is stopped and its unfinished file removed.
    ~ClipEncoder();
    ClipEncoder(const ClipEncoder&) = delete;
    ClipEncoder& operator=(const ClipEncoder&) = delete;

    // `premultiplied`: one frame as read back, rows bottom first.
    bool AddFrame(const std::vector<std::uint8_t>& premultiplied, std::string& error);
    // Waits for ffmpeg and gives the clip its name; false when it failed.
    bool Finish(std::string& error);

private:
    ClipEncoder(std::unique_ptr<ChildProcess> ffmpeg, ClipFormat format, std::string file, FrameSize size,
        Mp4Background background);

    std::unique_ptr<ChildProcess> ffmpeg_;
    ClipFormat format_;
    std::string file_;
    FrameSize size_;
    std::vector<std::uint8_t> background_; // RGB, rows top first (MP4 only)
    std::vector<std::uint8_t> frame_;      // what goes down the pipe, rows top first
};

} // namespace fx::fxhost
