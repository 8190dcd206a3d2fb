// An H.264 clip of the rendered frames, made by an ffmpeg child process fed
// raw RGB through a pipe. MP4 has no alpha, so each frame is composed over a
// background first.
#pragma once

#include "tools/fxhost/RenderOptions.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fx::fxhost {

// The full path of the first ffmpeg in PATH, if any.
std::optional<std::string> FindFfmpeg();

class Mp4Encoder {
public:
    // Starts ffmpeg writing `file` (libx264, yuv420p; an odd width or height
    // is padded by one pixel, as 4:2:0 needs even sizes). Null with a
    // sentence in `error`.
    static std::unique_ptr<Mp4Encoder> Start(const std::string& ffmpeg, const std::string& file, FrameSize size,
        double fps, Mp4Background background, std::string& error);

    // Closes the pipe if Finish was not reached; ffmpeg then ends the clip
    // at the frames it has.
    ~Mp4Encoder();
    Mp4Encoder(const Mp4Encoder&) = delete;
    Mp4Encoder& operator=(const Mp4Encoder&) = delete;

    // `premultiplied`: one frame as read back, rows bottom first.
    bool AddFrame(const std::vector<std::uint8_t>& premultiplied, std::string& error);
    // Waits for ffmpeg; false when it failed.
    bool Finish(std::string& error);

private:
    Mp4Encoder(std::FILE* pipe, std::string file, FrameSize size, Mp4Background background);

    std::FILE* pipe_;
    std::string file_;
    FrameSize size_;
    std::vector<std::uint8_t> background_; // RGB, rows top first
    std::vector<std::uint8_t> composed_;        // the composed frame, RGB, rows top first
};

} // namespace fx::fxhost
