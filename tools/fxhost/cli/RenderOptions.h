// The command line of "fxhost render", read into plain values. Reading it
// checks only the command line itself; whether a parameter name exists or
// an input file is a video is for later.
#pragma once

#include "tools/fxhost/cli/CommandLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fx::fxhost {

enum class Mp4Background { Black, Checker };

// What is written besides the PNG frames.
enum class ClipFormat { Mp4, Mov, Webm, PngFrames };

// One --ramp NAME=FROM:TO as given.
struct RampText {
    std::string name;
    float from = 0;
    float to = 0;
};

struct RenderOptions {
    std::string pluginPath;
    // Folders of PNGs or video files, one per input of the plug-in in order;
    // inputs without one get the synthetic performer or backdrop.
    std::vector<std::string> inputs;
    std::optional<double> fromSeconds;     // section of every video file
    std::optional<double> durationSeconds;
    std::optional<int> frames;      // default: 48, or every picture or frame of the first input
    std::optional<FrameSize> size;  // default: 640x360, or the size of the first input
    std::optional<double> fps;      // default: 24, or the video file's rate
    std::uint32_t seed = 1;
    float bpm = 120;
    std::string outFolder = "out/render";
    std::optional<ClipFormat> format; // default: MP4 when ffmpeg is found
    std::string clipFile;           // empty: clip.EXT in the output folder
    Mp4Background background = Mp4Background::Black;
    bool quiet = false;
    bool wallClock = false; // leave the plug-in on its own clock instead of the host's
    std::vector<ParameterAssignment> assignments; // in command-line order
    std::vector<RampText> ramps;                  // in command-line order
};

constexpr int kDefaultFrames = 48;
constexpr FrameSize kDefaultSize{640, 360};
constexpr double kDefaultFps = 24;

// Empty with the complaint in `error` when the command line is wrong.
std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& arguments, std::string& error);

} // namespace fx::fxhost
