// fxhost lifecycle PLUGIN [options]: plays a host whose user puts the effect
// on two layers, plays a few frames, removes both and adds them again, and
// checks that the plug-in keeps its instances apart and starts each fresh.
#include "tools/fxhost/cli/CommandLine.h"
#include "tools/fxhost/cli/VerbCommandLine.h"
#include "tools/fxhost/media/InputFrames.h"
#include "tools/fxhost/media/InputPlan.h"
#include "tools/fxhost/parameters/PluginSurvey.h"
#include "tools/fxhost/parameters/VerbSettings.h"
#include "tools/fxhost/session/HostClockSwitch.h"
#include "tools/fxhost/session/LoadedPlugin.h"
#include "tools/fxhost/session/RenderSession.h"
#include "tools/fxhost/session/RequestWatch.h"
#include "tools/fxhost/verbs/VerbTable.h"

#include "tools/imageio/ImageDifference.h"

#include "host/GlContext.h"
#include "host/GlTestKit.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>

namespace fx::fxhost {
namespace {

constexpr double kFps = 24;
constexpr float kBpm = 120;
constexpr int kMaxCount = 1000;

struct LifecycleOptions {
    std::string pluginPath;
    int cycles = 3;
    int frames = 4;
    FrameSize size{160, 90};
    std::uint32_t seed = 1;
    std::vector<ParameterAssignment> assignments; // sent to every instance before its first frame
};

std::optional<LifecycleOptions> ParseLifecycleOptions(const std::vector<std::string>& arguments, std::string& error)
{
    LifecycleOptions options;
    VerbCommandLine line;
    line.Plugin(options.pluginPath);
    line.Value("--cycles", WholeNumberReader("--cycles", 1, kMaxCount, options.cycles));
    line.Value("--frames", WholeNumberReader("--frames", 1, kMaxCount, options.frames));
    line.Value("--size", SizeReader("--size", kMaxSide, "WIDTHxHEIGHT", options.size));
    line.Value("--seed", SeedReader("--seed", options.seed));
    line.Repeatable("--set", AssignmentReader("--set", options.assignments));
    if (!line.Parse(arguments, error))
        return std::nullopt;
    return options;
}

bool AnythingDrawn(const std::vector<std::uint8_t>& pixels)
{
    return std::any_of(pixels.begin(), pixels.end(), [](std::uint8_t value) { return value != 0; });
}

// The two layers of one cycle, de-instantiated (context current) however
// the cycle ends.
class TwoLayers {
public:
    explicit TwoLayers(const host::HostPlugin& plugin) : plugin_(plugin) {}
    ~TwoLayers() { Remove(); }
    TwoLayers(const TwoLayers&) = delete;
    TwoLayers& operator=(const TwoLayers&) = delete;

    bool Add(FrameSize size, std::string& error)
    {
        const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(size.width), static_cast<FFUInt32>(size.height)};
        for (FFInstanceID& instance : instances_) {
            instance = plugin_.InstantiateGl(viewport);
            if (!instance) {
                error = "the plug-in refused to instantiate (request 18 failed)";
                return false;
            }
            plugin_.SetHostInfo(instance, "fxhost", "1.0");
        }
        return true;
    }

    // Both go, the first one added first: a host removes layers in any order.
    bool Remove()
    {
        bool removed = true;
        for (FFInstanceID& instance : instances_) {
            if (instance && plugin_.DeinstantiateGl(instance) != FF_SUCCESS)
                removed = false;
            instance = nullptr;
        }
        return removed;
    }

    const std::array<FFInstanceID, 2>& Instances() const { return instances_; }

private:
    const host::HostPlugin& plugin_;
    std::array<FFInstanceID, 2> instances_{};
};

// One frame of one layer, as a host renders it: clock, tempo, its own clear
// framebuffer, the process request, the read-back.
bool RenderLayer(const host::HostPlugin& plugin, FFInstanceID instance, const HostClock& clock,
    const std::vector<host::GlTexture>& inputs, const host::GlFramebuffer& output, imageio::RgbaImage& picture,
    std::string& error)
{
    plugin.SetTime(instance, clock.seconds);
    plugin.SetBeatInfo(instance, clock.bpm, clock.barPhase);
    output.Clear(0, 0, 0, 0);
    output.Bind();
    std::vector<FFGLTextureStruct> descriptions;
    for (const host::GlTexture& input : inputs)
        descriptions.push_back(input.Describe());
    std::vector<const FFGLTextureStruct*> pointers;
    for (const FFGLTextureStruct& description : descriptions)
        pointers.push_back(&description);
    // The read-back waits for the GL work the request queued: a plug-in that hangs the GL is caught there.
    const WatchedStage work("the GL work of request 17 (PROCESS_OPENGL)");
    const FFResult result = plugin.ProcessOpenGl(instance, pointers, output.Fbo());
    if (result != FF_SUCCESS) {
        error = "the plug-in failed the frame (process request 17, given " + std::to_string(inputs.size()) +
            " input texture" + (inputs.size() == 1 ? "" : "s") + ")";
        return false;
    }
    picture.width = output.Width();
    picture.height = output.Height();
    picture.pixels = output.ReadRgba8();
    return true;
}

// The --set settings, resolved against what the first instance answers,
// and sent to both layers (said on stderr for the first cycle only).
int ApplySettings(const Verb& verb, const LifecycleOptions& options, const LoadedPlugin& loaded,
    const TwoLayers& layers, int cycle, std::vector<ParameterSetting>& settings)
{
    if (cycle == 1) {
        const PluginSurvey survey = SurveyPlugin(loaded.Plugin(), loaded.Info(), layers.Instances()[0]);
        if (const int result = ResolveAssignments(verb, survey, options.assignments, settings); result != kExitOk)
            return result;
    }
    for (std::size_t layer = 0; layer < 2; ++layer)
        if (const int result =
                SendSettings(verb, loaded.Plugin(), layers.Instances()[layer], settings, cycle > 1 || layer > 0);
            result != kExitOk)
            return result;
    return kExitOk;
}

// The verb's work once the plug-in is loaded; false with `error` set on the
// first failure or difference, or with `reported` set to the exit code of a
// --set refused and reported already. `drawn` tells whether any frame held a pixel.
bool RunCycles(const Verb& verb, const LifecycleOptions& options, const LoadedPlugin& loaded, bool& drawn,
    int& reported, std::string& error)
{
    const host::HostPlugin& plugin = loaded.Plugin();
    const std::unique_ptr<host::GlContext> context = host::CreateHeadlessGlContext(error);
    if (!context) {
        error = "no OpenGL 4.1 context: " + error;
        return false;
    }
    const host::GlFramebuffer output = host::GlFramebuffer::Create(options.size.width, options.size.height);
    if (!output.Valid()) {
        error = "cannot make a " + SizeText(options.size) + " output framebuffer";
        return false;
    }
    const InputPlan plan = PlanInputs(plugin, loaded.Info());
    if (!DeclaredInputsAgree(plan, error))
        return false;
    const std::vector<std::unique_ptr<InputFrames>> inputs = CompleteInputs(plan, {}, options.size, options.seed);
    std::cout << "lifecycle: " << SizeText(options.size) << ", " << DescribeInputs(inputs) << '\n';
    std::vector<imageio::RgbaImage> firstCycle;
    std::vector<ParameterSetting> settings;
    drawn = false;
    for (int cycle = 1; cycle <= options.cycles; ++cycle) {
        TwoLayers layers(plugin);
        if (!layers.Add(options.size, error))
            return false;
        reported = ApplySettings(verb, options, loaded, layers, cycle, settings);
        if (reported != kExitOk)
            return false;
        int largest = 0;
        for (int frame = 0; frame < options.frames; ++frame) {
            const HostClock clock = HostClockAt(frame, kFps, kBpm);
            std::vector<imageio::RgbaImage> pictures;
            if (!InputPictures(inputs, frame, clock.seconds, pictures, error))
                return false;
            std::vector<host::GlTexture> textures;
            for (const imageio::RgbaImage& picture : pictures)
                textures.push_back(host::GlTexture::CreateRgba8(picture.width, picture.height, picture.pixels));
            std::array<imageio::RgbaImage, 2> layerPictures;
            for (std::size_t layer = 0; layer < 2; ++layer) {
                if (!RenderLayer(plugin, layers.Instances()[layer], clock, textures, output, layerPictures[layer],
                        error)) {
                    error = "cycle " + std::to_string(cycle) + ", layer " + std::to_string(layer + 1) + ", frame " +
                        std::to_string(frame + 1) + ": " + error;
                    return false;
                }
                if (frame == 0 && !ReleaseEvents(plugin, layers.Instances()[layer], settings, error))
                    return false;
            }
            drawn = drawn || AnythingDrawn(layerPictures[0].pixels);
            const imageio::RgbaImage& reference = cycle == 1 ? layerPictures[0] : firstCycle[static_cast<std::size_t>(frame)];
            for (std::size_t layer = 0; layer < 2; ++layer) {
                const imageio::ImageDifference difference = imageio::CompareImages(layerPictures[layer], reference, 0);
                largest = std::max(largest, difference.largest);
                if (difference.pixelsOver > 0) {
                    error = "cycle " + std::to_string(cycle) + ", frame " + std::to_string(frame + 1) + ": layer " +
                        std::to_string(layer + 1) + " differs from " +
                        (cycle == 1 ? std::string("layer 1") : std::string("cycle 1")) + " in " +
                        std::to_string(difference.pixelsOver) + " pixels (by up to " +
                        std::to_string(difference.largest) + ")";
                    return false;
                }
            }
            if (cycle == 1)
                firstCycle.push_back(std::move(layerPictures[0]));
        }
        if (!layers.Remove()) {
            error = "cycle " + std::to_string(cycle) + ": the plug-in refused to de-instantiate (request 19 failed)";
            return false;
        }
        std::cout << "cycle " << cycle << ": 2 instances, " << options.frames << " frames each, every picture the same"
                  << (cycle == 1 ? " in both" : " as in cycle 1") << " (largest difference " << largest << ")\n";
    }
    return true;
}

} // namespace

int RunLifecycle(const std::vector<std::string>& arguments)
{
    const Verb& verb = *FindVerb("lifecycle");
    std::string error;
    const std::optional<LifecycleOptions> parsed = ParseLifecycleOptions(arguments, error);
    if (!parsed)
        return UsageError(verb, error);
    UseHostClock();
    const std::unique_ptr<LoadedPlugin> loaded = LoadedPlugin::Load(parsed->pluginPath, error);
    if (!loaded)
        return Failure(verb, error);
    bool drawn = false;
    int reported = kExitOk;
    if (!RunCycles(verb, *parsed, *loaded, drawn, reported, error))
        return reported != kExitOk ? reported : Failure(verb, error);
    std::cout << "lifecycle: " << parsed->cycles << " cycles of 2 instances in one context, all requests answered\n";
    // As render does, a plug-in may draw nothing here by design (one that
    // waits for a parameter or an event); the comparison above then shows
    // only that every instance stayed empty alike.
    if (!drawn)
        std::cout << "lifecycle: every frame came back fully transparent: the plug-in drew nothing, so the pictures\n"
                     "           compared alike only in being empty\n";
    return std::cout.good() ? kExitOk : kExitFailure;
}

} // namespace fx::fxhost
