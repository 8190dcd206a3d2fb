// fxhost bench PLUGIN [options]: how long the plug-in's process request
// takes at a few output sizes, and how that grows with the pixel count.
// A benchmark to run by hand on the machine in question; its numbers are
// never checked by a test.
#include "tools/fxhost/cli/BenchOptions.h"
#include "tools/fxhost/cli/TextTable.h"
#include "tools/fxhost/measure/BenchStatistics.h"
#include "tools/fxhost/measure/FullScreenCopy.h"
#include "tools/fxhost/measure/PassTimes.h"
#include "tools/fxhost/media/InputPlan.h"
#include "tools/fxhost/parameters/PluginSurvey.h"
#include "tools/fxhost/parameters/VerbSettings.h"
#include "tools/fxhost/session/HostClockSwitch.h"
#include "tools/fxhost/session/LoadedPlugin.h"
#include "tools/fxhost/session/RenderSession.h"
#include "tools/fxhost/verbs/VerbTable.h"

#include "host/GlContext.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>

namespace fx::fxhost {
namespace {

// Above this many output pixels the plug-ins of this family, with
// Render_Scale on Auto, draw their main pass at about 3840 x 2160 pixels
// and stretch it over the output (8294400 / 0.92²).
constexpr double kAutoScaleAbovePixels = 9799622;

struct SizeResult {
    FrameSize size;
    Spread wall;
    Spread copy;               // a plain full-screen copy at the same size
    std::optional<Spread> gpu; // when every frame had a GPU time
    bool autoScaled = false;
    std::optional<PassBreakdown> passes; // with --passes, when the plug-in printed its times
    host::GlMemoryCensus memory;         // what the plug-in holds after the timed frames
};

double Pixels(FrameSize size) { return static_cast<double>(size.width) * static_cast<double>(size.height); }

std::string Fixed(double value, int decimals)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "1 warm-up frame", "3 warm-up frames".
std::string Counted(int count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Ms(double ms) { return Fixed(ms, ms < 10 ? 2 : 1); }

std::string Range(double low, double high) { return Ms(low) + " .. " + Ms(high); }

// Whether the plug-in has a Render_Scale option now on "Auto".
bool RenderScaleIsAuto(const host::HostPlugin& plugin, const PluginSurvey& survey, FFInstanceID instance)
{
    const std::optional<FFUInt32> index = FindParameter(survey, "Render_Scale");
    if (!index)
        return false;
    const std::optional<float> value = plugin.GetParameter(instance, *index);
    for (const ParameterDescription& parameter : survey.parameters)
        if (parameter.index == *index)
            for (const OptionElement& option : parameter.options)
                if (value && option.value == *value)
                    return option.label == "Auto";
    return false;
}

bool IsSoftwareRenderer(const std::string& description)
{
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (description.find(name) != std::string::npos)
            return true;
    return false;
}

int RoundUp(int count, int multiple) { return (count + multiple - 1) / multiple * multiple; }

// The warm-up frames, then the timed ones, of the synthetic performer
// moving on a 60 fps host clock. With --passes the plug-in reports every 30
// frames it finished since it loaded (`pluginFrames`): the warm-up is
// stretched so that its reports cover timed frames only, and the timed
// frames come in whole reports.
bool TimeFrames(const BenchOptions& options, const InputPlan& plan, RenderSession& session, FrameSize size,
    const std::function<bool(std::string&)>& afterFirstFrame, long& pluginFrames, SizeResult& result,
    std::vector<double>& wall, std::vector<double>& gpu, std::string& error)
{
    int warmup = options.warmupFrames;
    int timed = options.frames;
    if (options.passes) {
        warmup += static_cast<int>((kPassReportFrames - (pluginFrames + warmup) % kPassReportFrames) % kPassReportFrames);
        timed = RoundUp(timed, kPassReportFrames);
    }
    const int total = warmup + timed;
    std::optional<StderrCapture> capture;
    const std::vector<std::unique_ptr<InputFrames>> inputs = CompleteInputs(plan, {}, size, options.seed);
    std::vector<imageio::RgbaImage> pictures;
    // The warm-up's reports are caught too, or they would land among the tables.
    if (options.passes)
        capture.emplace();
    for (int frame = 0; frame < total; ++frame) {
        const HostClock clock = HostClockAt(frame, kBenchFps, 120);
        FrameTimes times;
        if (!InputPictures(inputs, frame, clock.seconds, pictures, error) ||
            !session.ProcessFrame(clock, pictures, times, error) || (frame == 0 && !afterFirstFrame(error))) {
            error = "frame " + std::to_string(frame + 1) + ": " + error;
            return false;
        }
        ++pluginFrames;
        if (frame < warmup)
            continue;
        wall.push_back(times.pluginMs);
        if (times.gpuMs)
            gpu.push_back(*times.gpuMs);
    }
    if (capture) {
        const std::string printed = capture->Finish();
        result.passes = AveragePassLines(printed, timed / kPassReportFrames);
        std::cerr << OtherThanPassLines(printed);
    }
    return true;
}

// The yardstick beside the frames: as many plain full-screen copies as timed
// frames, after two untimed ones, in the frames' context.
bool TimeCopies(const BenchOptions& options, FrameSize size, Spread& copies, std::string& error)
{
    const std::unique_ptr<FullScreenCopy> copy = FullScreenCopy::Create(size, error);
    if (!copy)
        return false;
    copy->TimeMs();
    copy->TimeMs();
    std::vector<double> times;
    for (int at = 0; at < options.frames; ++at)
        times.push_back(copy->TimeMs());
    copies = Summarise(times);
    return true;
}

// With --passes: where the frame's GPU time went, group by group, beside
// the frame's own time.
void PrintPasses(const std::vector<SizeResult>& results)
{
    std::vector<std::string> header{"size"};
    for (const char* name : kPassGroupNames)
        header.push_back(name);
    header.push_back("sum");
    header.push_back("frame ms");
    TextTable table(header);
    for (const SizeResult& result : results) {
        std::vector<std::string> row{SizeText(result.size)};
        double sum = 0;
        for (std::size_t group = 0; group < kPassGroups; ++group) {
            const double ms = result.passes ? result.passes->ms[group] : 0.0;
            sum += ms;
            row.push_back(result.passes ? Fixed(ms, 3) : "n/a");
        }
        row.push_back(result.passes ? Fixed(sum, 3) : "n/a");
        row.push_back(Ms(result.wall.median));
        table.AddRow(row);
    }
    table.Print(std::cout, "  ");
}

// A plug-in not built on our framework prints no pass timing: say so once
// rather than show a table of empty groups.
void PrintPassSection(const std::vector<SizeResult>& results)
{
    const bool any = std::any_of(
        results.begin(), results.end(), [](const SizeResult& result) { return result.passes.has_value(); });
    if (!any) {
        std::cout << "\nNo pass timing: the plug-in printed no \"passes ms:\" lines with FX_PASS_TIMES set.\n"
                     "Plug-ins on the FXBase framework print them; for any other plug-in --passes adds nothing\n"
                     "to the frame times above.\n";
        return;
    }
    std::cout << "\nGPU ms per frame in each group of passes (the plug-in's own time-elapsed queries,\n"
                 "averaged over every 30 timed frames), beside the median frame time above.\n"
                 "The plug-in waits for these results at the end of every frame.\n\n";
    PrintPasses(results);
}

void PrintTimes(const std::vector<SizeResult>& results)
{
    TextTable table({"size", "Mpixel", "median ms", "middle half ms", "min .. max ms", "GPU ms (timestamps)",
        "copy ms", "frame / copy", "GPU memory"});
    for (const SizeResult& result : results)
        table.AddRow({SizeText(result.size) + (result.autoScaled ? " *" : ""), Fixed(Pixels(result.size) / 1e6, 2),
            Ms(result.wall.median), Range(result.wall.lowerQuartile, result.wall.upperQuartile),
            Range(result.wall.minimum, result.wall.maximum), result.gpu ? Ms(result.gpu->median) : "n/a",
            Ms(result.copy.median),
            result.copy.median > 0 ? Fixed(result.wall.median / result.copy.median, 1) + "x" : "n/a",
            host::MegabytesText(result.memory.bytes)});
    table.Print(std::cout, "  ");
}

// Where the graphics memory of each size goes, largest first.
void PrintMemory(const std::vector<SizeResult>& results)
{
    for (const SizeResult& result : results) {
        std::cout << "  " << SizeText(result.size) << ": " << host::MegabytesText(result.memory.bytes) << '\n';
        TextTable table({"count", "format", "size", "kind", "memory"});
        for (const host::GlMemoryGroup& group : result.memory.groups)
            table.AddRow({std::to_string(group.count), group.buffer ? "-" : host::InternalFormatName(group.internalFormat),
                group.buffer ? std::to_string(group.width) + " bytes"
                             : std::to_string(group.width) + "x" + std::to_string(group.height) +
                        (group.samples > 0 ? " " + std::to_string(group.samples) + "x MS" : ""),
                host::KindName(group), host::MegabytesText(group.bytes)});
        table.Print(std::cout, "    ");
    }
}

void PrintRatios(const std::vector<SizeResult>& results)
{
    TextTable table({"sizes", "pixels", "time", "time per pixel"});
    const auto addRow = [&](const SizeResult& to, const SizeResult& from) {
        const double pixels = Pixels(to.size) / Pixels(from.size);
        const double time = from.wall.median > 0 ? to.wall.median / from.wall.median : 0;
        table.AddRow({SizeText(to.size) + " / " + SizeText(from.size), Fixed(pixels, 2) + "x", Fixed(time, 2) + "x",
            Fixed(time / pixels, 2)});
    };
    for (std::size_t at = 1; at < results.size(); ++at)
        addRow(results[at], results[at - 1]);
    if (results.size() > 2)
        addRow(results.back(), results.front());
    table.Print(std::cout, "  ");
}

// What to make of the GPU column, from what it says.
void PrintGpuNote(const std::vector<SizeResult>& results, bool softwareRenderer)
{
    bool farBelow = false;
    for (const SizeResult& result : results)
        farBelow = farBelow || (result.gpu && result.gpu->median < 0.5 * result.wall.median);
    if (farBelow)
        std::cout << "\nThe GPU timestamps read far below the wall clock: the driver did the work after the\n"
                     "second timestamp (software renderers such as llvmpipe rasterise when glFinish waits).\n"
                     "The wall-clock columns are the measure here.\n";
    else if (softwareRenderer)
        std::cout << "\nThis is a software renderer: its GPU is the CPU, and both columns measure the same work.\n";
}

} // namespace

int RunBench(const std::vector<std::string>& arguments)
{
    const Verb& verb = *FindVerb("bench");
    std::string error;
    const std::optional<BenchOptions> parsed = ParseBenchOptions(arguments, error);
    if (!parsed)
        return UsageError(verb, error);
    const BenchOptions& options = *parsed;

    // The same frames every run, whatever speed they render at.
    UseHostClock();
    if (options.passes)
        SwitchOnPassTiming();
    long pluginFrames = 0;
    const std::unique_ptr<LoadedPlugin> loaded = LoadedPlugin::Load(options.pluginPath, error);
    if (!loaded)
        return Failure(verb, error);

    const InputPlan plan = PlanInputs(loaded->Plugin(), loaded->Info());
    if (!DeclaredInputsAgree(plan, error))
        return Failure(verb, error);
    std::vector<SizeResult> results;
    std::vector<ParameterSetting> settings;
    std::string renderer;
    for (std::size_t at = 0; at < options.sizes.size(); ++at) {
        const FrameSize size = options.sizes[at];
        const auto start = std::chrono::steady_clock::now();
        // A session per size: a fresh instance, and the memory of a large
        // size is given back before the next.
        const std::unique_ptr<RenderSession> session = RenderSession::Start(loaded->Plugin(), size, error);
        if (!session)
            return Failure(verb, SizeText(size) + ": " + error);
        const PluginSurvey survey = SurveyPlugin(loaded->Plugin(), loaded->Info(), session->Instance());
        if (at == 0) {
            renderer = host::DescribeCurrentGlContext();
            if (const int result = ResolveAssignments(verb, survey, options.assignments, settings); result != kExitOk)
                return result;
        }
        if (const int result = SendSettings(verb, loaded->Plugin(), session->Instance(), settings, at > 0);
            result != kExitOk)
            return result;

        std::vector<double> wall;
        std::vector<double> gpu;
        SizeResult result;
        const auto releaseEvents = [&](std::string& complaint) {
            return ReleaseEvents(loaded->Plugin(), session->Instance(), settings, complaint);
        };
        if (!TimeFrames(options, plan, *session, size, releaseEvents, pluginFrames, result, wall, gpu, error))
            return Failure(verb, SizeText(size) + ": " + error);
        result.memory = session->PluginMemory();
        if (!TimeCopies(options, size, result.copy, error))
            return Failure(verb, SizeText(size) + ": " + error);
        result.size = size;
        result.wall = Summarise(wall);
        result.autoScaled =
            Pixels(size) > kAutoScaleAbovePixels && RenderScaleIsAuto(loaded->Plugin(), survey, session->Instance());
        if (gpu.size() == wall.size())
            result.gpu = Summarise(gpu);
        results.push_back(result);
        std::cerr << "fxhost bench: " << SizeText(size) << " done in "
                  << Fixed(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1) << " s"
                  << '\n';
    }

    std::cout << "fxhost bench: " << loaded->Info().name << " (" << loaded->Path() << ")\n"
              << "GL: " << renderer << "\n"
              << "Time of one process request, wall clock from a glFinish before it to one after it; "
              << Counted(options.passes ? RoundUp(options.frames, kPassReportFrames) : options.frames, "frame")
              << " per size after " << (options.passes ? "at least " : "")
              << Counted(options.warmupFrames, "warm-up frame")
              << ".\nBeside it the median of as many plain full-screen copies at the same size (one texture drawn\n"
                 "into a framebuffer through the simplest program), the frame's time in copies, and the\n"
                 "graphics memory the plug-in then holds (every texture, renderbuffer and buffer it made, at\n"
                 "the bytes its format or size asks for; megabytes of 1 048 576 bytes).\n\n";
    PrintTimes(results);
    std::cout << '\n';
    PrintRatios(results);
    for (const SizeResult& result : results)
        if (result.autoScaled) {
            std::cout << "\n* Render_Scale is on Auto: outputs above about 9.8 Mpixel draw the main pass at about\n"
                         "  3840x2160 pixels and stretch it over the output, so they cost less than their pixel\n"
                         "  count says.\n";
            break;
        }
    PrintGpuNote(results, IsSoftwareRenderer(renderer));
    std::cout << "\nGraphics memory the plug-in holds after the timed frames, by format and size:\n\n";
    PrintMemory(results);
    if (options.passes)
        PrintPassSection(results);
    return std::cout.good() ? kExitOk : kExitFailure;
}

} // namespace fx::fxhost
