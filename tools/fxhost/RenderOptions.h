// The command line of "fxhost render", read into plain values. Reading it
// checks only the command line itself; whether a parameter name exists is
// for the plug-in to say later.
#pragma once

#include "tools/fxhost/CommandLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fx::fxhost {

enum class Mp4Background { Black, Checker };

struct RenderOptions {
    std::string pluginPath;
    std::string inputFolder;      // empty: the synthetic performer
    std::optional<int> frames;    // default: 48, or every picture of the input folder
    std::optional<FrameSize> size; // default: 640x360, or the size of the first input picture
    double fps = 24;
    std::uint32_t seed = 1;
    float bpm = 120;
    std::string outFolder = "out/render";
    std::string mp4File;          // empty: clip.mp4 in the output folder, when ffmpeg is found
    bool noMp4 = false;
    Mp4Background background = Mp4Background::Black;
    bool quiet = false;
    bool wallClock = false; // leave the plug-in on its own clock instead of the host's
    std::vector<ParameterAssignment> assignments; // in command-line order
};

constexpr int kDefaultFrames = 48;
constexpr FrameSize kDefaultSize{640, 360};

// Empty with the complaint in `error` when the command line is wrong.
// Options take their value as the next argument or after '='
// (--frames 3, --frames=3).
std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& arguments, std::string& error);

} // namespace fx::fxhost
