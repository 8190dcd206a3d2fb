// A video file as the input of a render, decoded by an ffmpeg child process
// into RGBA with the file's alpha (where its codec has one), premultiplied as
// a host's input texture holds it. Only a section of the file may be used;
// a clip longer than the section starts it over.
#pragma once

#include "tools/fxhost/media/ChildProcess.h"
#include "tools/fxhost/media/InputFrames.h"
#include "tools/fxhost/media/VideoProbe.h"

#include <memory>
#include <optional>
#include <string>

namespace fx::fxhost {

// Frames [first, first + count) of a stream.
struct FrameSection {
    int first = 0;
    int count = 0;
};

// The frames that --from and --duration (seconds, either may be absent)
// pick out of the stream. Empty with a sentence in `error` when the section
// starts past the end or holds no frame.
std::optional<FrameSection> PickSection(const VideoStream& stream, std::optional<double> fromSeconds,
    std::optional<double> durationSeconds, std::string& error);

class VideoFileInput : public InputFrames {
public:
    VideoFileInput(std::string file, VideoStream stream, FrameSection section);

    const VideoStream& Stream() const { return stream_; }
    const FrameSection& Section() const { return section_; }

    std::string Description() const override;
    // Frames must be asked for in order, from 0.
    bool Frame(int index, double seconds, imageio::RgbaImage& frame, std::string& error) override;

private:
    bool StartDecoder(std::string& error);

    std::string file_;
    VideoStream stream_;
    FrameSection section_;
    std::unique_ptr<ChildProcess> decoder_;
    int next_ = 0; // the index within the section the decoder hands out next
};

} // namespace fx::fxhost
