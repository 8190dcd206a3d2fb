// fxhost render PLUGIN [options]: plays a host for a whole clip and keeps
// what the plug-in drew, as PNG frames and optionally a clip.
#include "tools/fxhost/cli/ProgressReport.h"
#include "tools/fxhost/cli/RenderOptions.h"
#include "tools/fxhost/media/ChildProcess.h"
#include "tools/fxhost/media/ClipEncoder.h"
#include "tools/fxhost/media/InputFrames.h"
#include "tools/fxhost/media/InputPlan.h"
#include "tools/fxhost/media/PremultipliedCheck.h"
#include "tools/fxhost/media/VideoFileInput.h"
#include "tools/fxhost/parameters/ParameterEvents.h"
#include "tools/fxhost/parameters/ParameterRamps.h"
#include "tools/fxhost/parameters/ParameterSettings.h"
#include "tools/fxhost/parameters/PluginSurvey.h"
#include "tools/fxhost/parameters/VerbSettings.h"
#include "tools/fxhost/session/HostClockSwitch.h"
#include "tools/fxhost/session/LoadedPlugin.h"
#include "tools/fxhost/session/RenderSession.h"
#include "tools/fxhost/verbs/VerbTable.h"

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
    std::snprintf(name, sizeof name, "frame_%04d.png", frameNumber);
    return (std::filesystem::path(folder) / name).string();
}

std::string Milliseconds(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The inputs with the clip's size, length and rate, which follow the first
// input unless the options name them.
struct ChosenInput {
    std::vector<std::unique_ptr<InputFrames>> frames; // the user's, then the synthetic ones the plug-in needs
    FrameSize size;
    int frameCount = 0;
    double fps = kDefaultFps;
};

// One --input: a folder of PNG files or a video file.
int OpenInput(const Verb& verb, const RenderOptions& options, const std::string& path, ChosenInput& chosen)
{
    std::string error;
    const bool first = chosen.frames.empty();
    std::error_code failure;
    if (std::filesystem::is_directory(path, failure)) {
        if (options.fromSeconds || options.durationSeconds)
            return UsageError(verb, "--from and --duration pick a section of a video file, not of a folder");
        std::unique_ptr<PngFolderInput> folder = PngFolderInput::Open(path, error);
        if (!folder)
            return Failure(verb, error);
        if (first) {
            chosen.size = options.size.value_or(folder->FirstFrameSize());
            chosen.frameCount = options.frames.value_or(folder->FileCount());
        }
        chosen.frames.push_back(std::move(folder));
        return kExitOk;
    }
    if (!CanRunHelperPrograms())
        return UsageError(verb, "--input with a video file is Linux-only; this Windows build reads a folder of "
                                "PNG files");
    const std::optional<VideoStream> stream = ProbeVideo(path, error);
    if (!stream)
        return Failure(verb, error);
    const std::optional<FrameSection> section =
        PickSection(*stream, options.fromSeconds, options.durationSeconds, error);
    if (!section)
        return UsageError(verb, error);
    if (first) {
        chosen.size = options.size.value_or(stream->size);
        chosen.frameCount = options.frames.value_or(section->count);
        chosen.fps = options.fps.value_or(stream->fps);
    }
    chosen.frames.push_back(std::make_unique<VideoFileInput>(path, *stream, *section));
    return kExitOk;
}

int OpenInputs(const Verb& verb, const RenderOptions& options, ChosenInput& chosen)
{
    chosen.size = options.size.value_or(kDefaultSize);
    chosen.frameCount = options.frames.value_or(kDefaultFrames);
    chosen.fps = options.fps.value_or(kDefaultFps);
    for (const std::string& path : options.inputs)
        if (const int result = OpenInput(verb, options, path, chosen); result != kExitOk)
            return result;
    return kExitOk;
}

// What goes beside the PNG frames, and where; fails only when a clip was
// asked for and cannot be made.
struct ChosenClip {
    ClipFormat format = ClipFormat::PngFrames;
    std::string file;
    std::string ffmpeg;
};

int ChooseClip(const Verb& verb, const RenderOptions& options, ChosenClip& clip)
{
    if (options.format == ClipFormat::PngFrames)
        return kExitOk;
    if (!CanRunHelperPrograms()) {
        if (options.format)
            return UsageError(verb, "clips (--format mp4, mov, webm) are Linux-only; this Windows build writes "
                                    "PNG frames (--format png)");
        if (!options.quiet)
            std::cerr << "fxhost render: clips are Linux-only, so PNG frames only\n";
        return kExitOk;
    }
    const std::optional<std::string> found = FindFfmpeg();
    if (!found) {
        if (options.format)
            return Failure(verb, std::string("--format ") + ClipExtension(*options.format) +
                    " needs ffmpeg, and there is none on PATH");
        if (!options.quiet)
            std::cerr << "fxhost render: no ffmpeg on PATH, so no clip (PNG frames only)\n";
        return kExitOk;
    }
    clip.format = options.format.value_or(ClipFormat::Mp4);
    clip.ffmpeg = *found;
    clip.file = !options.clipFile.empty()
        ? options.clipFile
        : (std::filesystem::path(options.outFolder) / (std::string("clip.") + ClipExtension(clip.format))).string();
    return kExitOk;
}

// Parameters are set after instantiation, as a host restores a saved deck,
// and before the first frame; ramps are checked here and sent per frame.
int ApplySettings(const Verb& verb, const RenderOptions& options, const LoadedPlugin& loaded,
    FFInstanceID instance, PluginSurvey& survey, std::vector<ParameterSetting>& settings,
    std::vector<ParameterRamp>& ramps)
{
    survey = SurveyPlugin(loaded.Plugin(), loaded.Info(), instance);
    if (const int result = ResolveAssignments(verb, survey, options.assignments, settings); result != kExitOk)
        return result;
    for (const RampText& text : options.ramps) {
        std::string error;
        std::string warning;
        const std::optional<ParameterRamp> ramp = ResolveRamp(survey, text, error, warning);
        if (!ramp)
            return UsageError(verb, "--ramp " + text.name + ": " + error);
        if (!warning.empty())
            std::cerr << "fxhost render: warning: " << warning << '\n';
        if (!options.quiet)
            std::cerr << "fxhost render: " << ramp->name << " ramps " << Number(ramp->from) << " -> "
                      << Number(ramp->to) << '\n';
        ramps.push_back(*ramp);
    }
    return SendSettings(verb, loaded.Plugin(), instance, settings, options.quiet);
}

bool SendRamps(const host::HostPlugin& plugin, FFInstanceID instance, const std::vector<ParameterRamp>& ramps,
    int frame, int frameCount, std::string& error)
{
    for (const ParameterRamp& ramp : ramps) {
        const float value = RampValue(ramp, frame, frameCount);
        if (plugin.SetParameter(instance, ramp.index, value) != FF_SUCCESS) {
            error = "the plug-in refused " + ramp.name + " = " + Number(value) + " (request 8 failed)";
            return false;
        }
    }
    return true;
}

struct FrameLoop {
    const RenderOptions& options;
    const ChosenInput& input;
    const PluginSurvey& survey;
    const std::vector<ParameterSetting>& settings; // sent before the first frame
    const std::vector<ParameterRamp>& ramps;
    const host::HostPlugin& plugin;
};

// For each frame the clock, the ramps, the input, the plug-in, then the
// clip and the PNG; the parameter events the plug-in raised go between the
// progress lines. Stops at the first failure with `error` set.
bool RenderClip(const FrameLoop& loop, RenderSession& session, ClipEncoder* clip, ProgressReport& progress,
    std::string& error)
{
    const FrameSize size = loop.input.size;
    bool toldUnpremultiplied = false;
    std::vector<imageio::RgbaImage> framesIn;
    imageio::RgbaImage frameOut{size.width, size.height, {}};
    for (int frame = 0; frame < loop.input.frameCount; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        const HostClock clock = HostClockAt(frame, loop.input.fps, loop.options.bpm);
        FrameTimes times;
        if (!SendRamps(loop.plugin, session.Instance(), loop.ramps, frame, loop.input.frameCount, error) ||
            !InputPictures(loop.input.frames, frame, clock.seconds, framesIn, error) ||
            !session.RenderFrame(clock, framesIn, frameOut.pixels, times, error) ||
            (frame == 0 && !ReleaseEvents(loop.plugin, session.Instance(), loop.settings, error)) ||
            (clip && !clip->AddFrame(frameOut.pixels, error))) {
            error = "frame " + std::to_string(frame + 1) + ": " + error;
            return false;
        }
        for (const std::string& event : PollParameterEvents(loop.plugin, session.Instance(), loop.survey))
            progress.Note("fxhost render: frame " + std::to_string(frame + 1) + ": " + event);
        if (const UnpremultipliedPixels found = FindUnpremultiplied(frameOut.pixels);
            found.count > 0 && !toldUnpremultiplied) {
            progress.Warn("fxhost render: warning: frame " + std::to_string(frame + 1) + ": " +
                DescribeUnpremultiplied(found) + " (said once)");
            toldUnpremultiplied = true;
        }
        imageio::Unpremultiply(frameOut.pixels);
        if (!imageio::WritePng(FrameFileName(loop.options.outFolder, frame + 1), frameOut, error))
            return false;
        progress.FrameDone(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            times.pluginMs);
    }
    return true;
}

} // namespace

int RunRender(const std::vector<std::string>& arguments)
{
    const Verb& verb = *FindVerb("render");
    std::string error;
    const std::optional<RenderOptions> parsed = ParseRenderOptions(arguments, error);
    if (!parsed)
        return UsageError(verb, error);
    const RenderOptions& options = *parsed;

    // The inputs first: a wrong file should not wait for GL to start.
    ChosenInput input;
    if (const int result = OpenInputs(verb, options, input); result != kExitOk)
        return result;
    ChosenClip clipChoice;
    if (const int result = ChooseClip(verb, options, clipChoice); result != kExitOk)
        return result;

    if (!options.wallClock)
        UseHostClock();
    const std::unique_ptr<LoadedPlugin> loaded = LoadedPlugin::Load(options.pluginPath, error);
    if (!loaded)
        return Failure(verb, error);
    InputPlan plan = PlanInputs(loaded->Plugin(), loaded->Info());
    if (!DeclaredInputsAgree(plan, error))
        return Failure(verb, error);
    if (!FitGivenInputs(plan, static_cast<int>(input.frames.size()), error))
        return UsageError(verb, error);
    input.frames = CompleteInputs(plan, std::move(input.frames), input.size, options.seed);

    // Made only once the plug-in is known to load, so a typo leaves no folder behind.
    std::error_code failure;
    std::filesystem::create_directories(options.outFolder, failure);
    if (failure || !std::filesystem::is_directory(options.outFolder, failure))
        return Failure(verb, "cannot make the output folder '" + options.outFolder + "'" +
                (failure ? ": " + failure.message() : ""));
    const std::unique_ptr<RenderSession> session = RenderSession::Start(loaded->Plugin(), input.size, error);
    if (!session)
        return Failure(verb, error);
    PluginSurvey survey;
    std::vector<ParameterSetting> settings;
    std::vector<ParameterRamp> ramps;
    if (const int result = ApplySettings(verb, options, *loaded, session->Instance(), survey, settings, ramps);
        result != kExitOk)
        return result;

    std::unique_ptr<ClipEncoder> clip;
    if (!clipChoice.file.empty()) {
        clip = ClipEncoder::Start(clipChoice.ffmpeg, clipChoice.format, clipChoice.file, input.size, input.fps,
            options.background, error);
        if (!clip)
            return Failure(verb, error);
    }

    if (!options.quiet)
        std::cerr << "fxhost render: " << input.frameCount << " frames, " << SizeText(input.size) << " at "
                  << input.fps << " fps, " << options.bpm << " bpm, "
                  << (std::getenv("FX_DEMO_CLOCK") ? "host clock" : "plug-in's own clock") << ", "
                  << DescribeInputs(input.frames) << '\n';
    ProgressReport progress(std::cerr, ProgressReport::StyleFor(options.quiet), input.frameCount);
    const FrameLoop loop{options, input, survey, settings, ramps, loaded->Plugin()};
    const bool rendered = RenderClip(loop, *session, clip.get(), progress, error);
    progress.Finish();
    if (!rendered)
        return Failure(verb, error);
    if (clip && !clip->Finish(error))
        return Failure(verb, error);

    if (!options.quiet) {
        std::cout << "Wrote " << input.frameCount << " frames (" << SizeText(input.size) << ") to "
                  << FrameFileName(options.outFolder, 1) << (input.frameCount > 1 ? " ..." : "") << '\n';
        if (clip)
            std::cout << "Clip " << clipChoice.file << '\n';
        std::cout << "Average " << Milliseconds(progress.AverageFrameMs()) << " per frame, plug-in "
                  << Milliseconds(progress.AveragePluginMs()) << '\n';
    }
    return std::cout.good() ? kExitOk : kExitFailure;
}

} // namespace fx::fxhost
