// fxhost watch PLUGIN [options]: an effect author's loop. A development
// build of an FXBase plug-in reads its effect's GLSL file at every
// instantiation; watch renders one frame of it, waits until the file is
// saved again, and renders the frame anew in a fresh instance, or says why
// the file does not compile, in the author's own lines.
#include "tools/fxhost/cli/WatchOptions.h"
#include "tools/fxhost/media/InputPlan.h"
#include "tools/fxhost/parameters/PluginSurvey.h"
#include "tools/fxhost/parameters/VerbSettings.h"
#include "tools/fxhost/session/DevelopmentBuild.h"
#include "tools/fxhost/session/HostClockSwitch.h"
#include "tools/fxhost/session/LoadedPlugin.h"
#include "tools/fxhost/session/RenderSession.h"
#include "tools/fxhost/verbs/VerbTable.h"

#include "tools/imageio/PngFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

namespace fx::fxhost {
namespace {

using Clock = std::chrono::steady_clock;

// How often the files are looked at, and how long a change must hold still
// before it counts (an editor may write a file in pieces).
constexpr std::chrono::milliseconds kPollInterval{ 25 };
constexpr std::chrono::milliseconds kSettleTime{ 25 };

std::string MillisecondsSince(Clock::time_point start)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f ms",
        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return text;
}

std::string FileList(const std::vector<std::string>& files)
{
    std::string list;
    for (const std::string& file : files)
        list += (list.empty() ? "" : ", ") + file;
    return list;
}

// The warm-up frames one host frame apart, then the frame itself.
struct WatchClip {
    std::vector<HostClock> clocks;
    std::vector<std::vector<imageio::RgbaImage>> pictures;
};

bool MakeClip(const WatchOptions& options, const std::vector<std::unique_ptr<InputFrames>>& inputs, WatchClip& clip,
    std::string& error)
{
    for (int k = options.warmupFrames; k >= 0; --k) {
        HostClock clock;
        clock.seconds = std::max(0.0, options.seconds - k / kWatchFps);
        clip.clocks.push_back(clock);
        clip.pictures.emplace_back();
        if (!InputPictures(inputs, options.warmupFrames - k, clock.seconds, clip.pictures.back(), error))
            return false;
    }
    return true;
}

struct Watch {
    const Verb& verb;
    const WatchOptions& options;
    const LoadedPlugin& loaded;
    const WatchClip& clip;
    std::unique_ptr<RenderSession> session; // the last instance that worked
    int settingsRefused = kExitOk;          // the exit code when --set cannot be made
};

// A fresh instance (the plug-in reads its files now) and its frame, written
// to the output file. False with a sentence in `error`; the instance that
// worked before stays for the next try.
bool RenderOnce(Watch& watch, std::string& error)
{
    if (!watch.session) {
        watch.session = RenderSession::Start(watch.loaded.Plugin(), watch.options.size, error);
        if (!watch.session)
            return false;
    } else if (!watch.session->Reinstantiate(error)) {
        return false;
    }
    RenderSession& session = *watch.session;
    const PluginSurvey survey = SurveyPlugin(watch.loaded.Plugin(), watch.loaded.Info(), session.Instance());
    std::vector<ParameterSetting> settings;
    // Both say what was wrong themselves; a save cannot mend the command line.
    int result = ResolveAssignments(watch.verb, survey, watch.options.assignments, settings);
    if (result == kExitOk)
        result = SendSettings(watch.verb, watch.loaded.Plugin(), session.Instance(), settings, true);
    if (result != kExitOk) {
        watch.settingsRefused = result;
        return false;
    }
    imageio::RgbaImage picture{ watch.options.size.width, watch.options.size.height, {} };
    FrameTimes times;
    for (std::size_t frame = 0; frame < watch.clip.clocks.size(); ++frame) {
        const bool last = frame + 1 == watch.clip.clocks.size();
        if (!(last ? session.RenderFrame(watch.clip.clocks[frame], watch.clip.pictures[frame], picture.pixels, times,
                         error)
                   : session.ProcessFrame(watch.clip.clocks[frame], watch.clip.pictures[frame], times, error)))
            return false;
        if (frame == 0 && !ReleaseEvents(watch.loaded.Plugin(), session.Instance(), settings, error))
            return false;
    }
    imageio::Unpremultiply(picture.pixels);
    return imageio::WritePng(watch.options.outFile, picture, error);
}

// Returns once a file has changed and held still.
void WaitForChange(const std::vector<std::string>& files)
{
    const std::vector<FileStamp> seen = StampFiles(files);
    for (;;) {
        std::this_thread::sleep_for(kPollInterval);
        std::vector<FileStamp> now = StampFiles(files);
        if (now == seen)
            continue;
        for (;;) {
            std::this_thread::sleep_for(kSettleTime);
            std::vector<FileStamp> later = StampFiles(files);
            if (later == now)
                return;
            now = std::move(later);
        }
    }
}

} // namespace

int RunWatch(const std::vector<std::string>& arguments)
{
    const Verb& verb = *FindVerb("watch");
    std::string error;
    const std::optional<WatchOptions> parsed = ParseWatchOptions(arguments, error);
    if (!parsed)
        return UsageError(verb, error);
    const WatchOptions& options = *parsed;

    UseHostClock();
    const std::unique_ptr<LoadedPlugin> loaded = LoadedPlugin::Load(options.pluginPath, error);
    if (!loaded)
        return Failure(verb, error);
    const std::optional<host::PluginExtendedInfo> extended = loaded->Plugin().GetExtendedInfo();
    const std::vector<std::string> files = DevelopmentFiles(extended ? extended->description : std::string());
    if (files.empty())
        return Failure(verb, options.pluginPath + " is not a development build: it reads no GLSL file. Build the "
                                                  "plug-in's -dev target (e.g. cmake --build --preset linux "
                                                  "--target VyrEcho-dev) and watch the library it makes "
                                                  "(build/linux/examples/echo/VyrEcho-dev.so)");
    const InputPlan plan = PlanInputs(loaded->Plugin(), loaded->Info());
    if (!DeclaredInputsAgree(plan, error))
        return Failure(verb, error);
    const std::vector<std::unique_ptr<InputFrames>> inputs = CompleteInputs(plan, {}, options.size, options.seed);
    WatchClip clip;
    if (!MakeClip(options, inputs, clip, error))
        return Failure(verb, error);
    const std::filesystem::path outFolder = std::filesystem::path(options.outFile).parent_path();
    std::error_code failure;
    if (!outFolder.empty())
        std::filesystem::create_directories(outFolder, failure);

    if (!options.quiet)
        std::cerr << "fxhost watch: " << FileList(files) << " -> " << options.outFile << " (" << SizeText(options.size)
                  << " at " << options.seconds << " s after " << options.warmupFrames
                  << " warm-up frames); Ctrl+C ends\n";
    Watch watch{ verb, options, *loaded, clip, nullptr, kExitOk };
    bool lastWorked = false;
    for (int rendered = 1;; ++rendered) {
        const Clock::time_point start = Clock::now();
        lastWorked = RenderOnce(watch, error);
        if (watch.settingsRefused != kExitOk)
            return watch.settingsRefused;
        if (lastWorked && !options.quiet)
            std::cout << "fxhost watch: wrote " << options.outFile << " in " << MillisecondsSince(start) << std::endl;
        if (!lastWorked)
            std::cerr << "fxhost watch: no new frame: " << error << std::endl;
        if (options.renders > 0 && rendered >= options.renders)
            break;
        WaitForChange(files);
        if (!options.quiet)
            std::cerr << "fxhost watch: changed; rendering\n";
    }
    return lastWorked ? kExitOk : kExitFailure;
}

} // namespace fx::fxhost
