// What ffprobe says about the first video stream of a file: size, frame
// rate, the number of frames (counted by decoding, since containers often
// leave it out or get it wrong) and whether it carries alpha.
#pragma once

#include "tools/fxhost/cli/CommandLine.h"

#include <optional>
#include <string>

namespace fx::fxhost {

struct VideoStream {
    FrameSize size;
    double fps = 0;     // the stream's average frame rate
    int frameCount = 0;
    std::string codec;  // "h264", "prores", "vp9", ...
    bool hasAlpha = false;
    bool alphaNeedsLibvpx = false; // VP8/VP9 keep alpha in a side stream only libvpx decodes
};

// Null with a sentence naming the file in `error` for a missing file, one
// ffprobe cannot read or finds damage in (a truncated file), one without
// video, with no frames, or larger than kMaxSide.
std::optional<VideoStream> ProbeVideo(const std::string& file, std::string& error);

// ffprobe's "key=value" report (-of default=noprint_wrappers=1) read into
// a stream; separate from running ffprobe so it can be tested on its own.
std::optional<VideoStream> ParseProbeReport(const std::string& file, const std::string& report, std::string& error);

} // namespace fx::fxhost
