// fxhost render PLUGIN [options]: plays a host for a whole clip and keeps
// what the plug-in drew, as PNG frames and optionally an MP4.
#include "tools/fxhost/HostClockSwitch.h"
#include "tools/fxhost/InputFrames.h"
#include "tools/fxhost/LoadedPlugin.h"
#include "tools/fxhost/Mp4Encoder.h"
#include "tools/fxhost/ParameterSettings.h"
#include "tools/fxhost/PluginSurvey.h"
#include "tools/fxhost/ProgressReport.h"
#include "tools/fxhost/RenderOptions.h"
#include "tools/fxhost/RenderSession.h"
#include "tools/fxhost/Verb.h"
#include "tools/fxhost/VerbSettings.h"

#include "tools/imageio/PngFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace fx::fxhost {
namespace {

// frame_0001.png ...; more digits only when the clip needs them.
std::string FrameFileName(const std::string& folder, int frameNumber)
{
    char name[32];
    // The width pads but does not cut: 7 gives frame_0007.png and 12345 gives frame_12345.png.
    std::snprintf(name, sizeof name, "frame_%04d.png", frameNumber);
    return (std::filesystem::path(folder) / name).string();
}

std::string Milliseconds(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
}

// Where the MP4 goes: empty for none. Fails only when one was asked for
// and cannot be made.
bool ChooseMp4(const RenderOptions& options, std::string& file, std::string& ffmpeg, std::string& error)
{
    // An empty file tells the caller to make no clip; ffmpeg is set only when file is.
    file.clear();
    if (options.noMp4)
        return true;
    const std::optional<std::string> found = FindFfmpeg();
    if (!found) {
        // Without --mp4 the clip is an extra, so a missing ffmpeg costs only a notice.
        if (!options.mp4File.empty()) {
            error = "--mp4 needs ffmpeg, and there is none on PATH";
            return false;
        }
        if (!options.quiet)
            std::cerr << "fxhost render: no ffmpeg on PATH, so no MP4 (PNG frames only)\n";
        return true;
    }
    ffmpeg = *found;
    file = options.mp4File.empty() ? (std::filesystem::path(options.outFolder) / "clip.mp4").string()
                                   : options.mp4File;
    return true;
}

// Parameters are set after instantiation, as a host restores a saved deck,
// and before the first frame.
int ApplySettings(const Verb& verb, const RenderOptions& options, const LoadedPlugin& loaded,
    FFInstanceID instance)
{
    const PluginSurvey survey = SurveyPlugin(loaded.Plugin(), loaded.Info(), instance);
    std::vector<ParameterSetting> settings;
    // The assignments are resolved before SendSettings is called, so an error here returns with no
    // setting sent.
    if (const int result = ResolveAssignments(verb, survey, options.assignments, settings); result != kExitOk)
        return result;
    return SendSettings(verb, loaded.Plugin(), instance, settings, options.quiet);
}

// The frame loop: for each frame the clock, the input, the plug-in, then
// the clip and the PNG. Stops at the first failure with `error` set.
bool RenderClip(const RenderOptions& options, int frameCount, FrameSize size, InputFrames& input,
    RenderSession& session, Mp4Encoder* mp4, ProgressReport& progress, std::string& error)
{
    imageio::RgbaImage frameIn;
    imageio::RgbaImage frameOut{size.width, size.height, {}};
    for (int frame = 0; frame < frameCount; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        const HostClock clock = HostClockAt(frame, options.fps, options.bpm);
        FrameTimes times;
        // The order matters: each step uses what the one before it filled in, and || stops at the
        // first failure, whose error then gets the frame number, counted from 1. The encoder
        // expects premultiplied colour, so it takes the pixels before they are converted in place
        // below.
        if (!input.Frame(frame, clock.seconds, frameIn, error) ||
            !session.RenderFrame(clock, frameIn, frameOut.pixels, times, error) ||
            (mp4 && !mp4->AddFrame(frameOut.pixels, error))) {
            error = "frame " + std::to_string(frame + 1) + ": " + error;
            return false;
        }
        // PNG stores colour not multiplied by alpha, while the framebuffer holds it premultiplied.
        imageio::Unpremultiply(frameOut.pixels);
        if (!imageio::WritePng(FrameFileName(options.outFolder, frame + 1), frameOut, error))
            return false;
        // The first figure covers the whole frame, with input, read-back, clip and PNG; the second
        // only the plug-in's own part.
        progress.FrameDone(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            times.pluginMs);
    }
    return true;
}

} // namespace

// Checks run in the order command line, input, plug-in, output folder, ffmpeg, GL, settings. A
// failure returns at once, and the locals clean up in reverse order of their making.
int RunRender(const std::vector<std::string>& arguments)
{
    const Verb& verb = *FindVerb("render");
    std::string error;
    const std::optional<RenderOptions> parsed = ParseRenderOptions(arguments, error);
    if (!parsed)
        return UsageError(verb, error);
    const RenderOptions& options = *parsed;

    // The input first: a wrong folder should not wait for GL to start.
    std::unique_ptr<InputFrames> input;
    // An explicit --size or --frames wins over both the defaults and what the input folder offers:
    // --frames 10 on a folder of 30 pictures renders 10.
    FrameSize size = options.size.value_or(kDefaultSize);
    int frameCount = options.frames.value_or(kDefaultFrames);
    if (!options.inputFolder.empty()) {
        std::unique_ptr<PngFolderInput> folder = PngFolderInput::Open(options.inputFolder, error);
        if (!folder)
            return Failure(verb, error);
        size = options.size.value_or(folder->FirstFrameSize());
        frameCount = options.frames.value_or(folder->FileCount());
        input = std::move(folder);
    } else {
        input = MakeSyntheticInput(size, options.seed);
    }

    // Comes before loading, so the switch is in place when the plug-in's code first runs.
    if (!options.wallClock)
        UseHostClock();
    const std::unique_ptr<LoadedPlugin> loaded = LoadedPlugin::Load(options.pluginPath, error);
    if (!loaded)
        return Failure(verb, error);

    // Made only once the plug-in is known to load, so a typo leaves no folder behind.
    std::error_code failure;
    std::filesystem::create_directories(options.outFolder, failure);
    // create_directories reports no error for a folder that already exists, so the outcome is
    // judged by the error code and then by whether a folder is there.
    if (failure || !std::filesystem::is_directory(options.outFolder, failure))
        return Failure(verb, "cannot make the output folder '" + options.outFolder + "'" +
                (failure ? ": " + failure.message() : ""));
    std::string mp4File;
    std::string ffmpeg;
    if (!ChooseMp4(options, mp4File, ffmpeg, error))
        return Failure(verb, error);
    // Declared after loaded, so the session and its instance go before the plug-in is
    // deinitialised.
    const std::unique_ptr<RenderSession> session = RenderSession::Start(loaded->Plugin(), size, error);
    if (!session)
        return Failure(verb, error);
    if (const int result = ApplySettings(verb, options, *loaded, session->Instance()); result != kExitOk)
        return result;

    // Started only after the settings are accepted: ffmpeg runs with -y, and a bad --set should
    // not cost an existing clip.
    std::unique_ptr<Mp4Encoder> mp4;
    if (!mp4File.empty()) {
        mp4 = Mp4Encoder::Start(ffmpeg, mp4File, size, options.fps, options.background, error);
        if (!mp4)
            return Failure(verb, error);
    }

    // The clock named here is read from the environment, not from --wall-clock, so an
    // FX_DEMO_CLOCK set by the caller shows as the host clock.
    if (!options.quiet)
        std::cerr << "fxhost render: " << frameCount << " frames, " << SizeText(size) << " at " << options.fps
                  << " fps, " << options.bpm << " bpm, "
                  << (std::getenv("FX_DEMO_CLOCK") ? "host clock" : "plug-in's own clock") << ", from "
                  << input->Description() << '\n';
    ProgressReport progress(std::cerr, ProgressReport::StyleFor(options.quiet), frameCount);
    const bool rendered = RenderClip(options, frameCount, size, *input, *session, mp4.get(), progress, error);
    progress.Finish();
    // PNG files already written stay, and the encoder's destructor closes the clip at the frames
    // it has.
    if (!rendered)
        return Failure(verb, error);
    // The clip counts as written only once ffmpeg has exited with status 0, so this comes before
    // the closing lines.
    if (mp4 && !mp4->Finish(error))
        return Failure(verb, error);

    if (!options.quiet) {
        std::cout << "Wrote " << frameCount << " frames (" << SizeText(size) << ") to "
                  << FrameFileName(options.outFolder, 1) << (frameCount > 1 ? " ..." : "") << '\n';
        if (mp4)
            std::cout << "Clip " << mp4File << '\n';
        std::cout << "Average " << Milliseconds(progress.AverageFrameMs()) << " per frame, plug-in "
                  << Milliseconds(progress.AveragePluginMs()) << '\n';
    }
    // A summary that could not be written makes the run a failure, even though the frames are on
    // disk.
    return std::cout.good() ? kExitOk : kExitFailure;
}

} // namespace fx::fxhost
