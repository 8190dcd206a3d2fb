// Cost: the time of a frame at 1080p and 4K and the graphics memory an
// instance holds, measured as the bench verb measures them (each size in a
// session of its own). Reported always; failing only above the limits the
// user gives (--max-frame-ms, --max-memory-mb).
#include "tools/fxhost/measure/BenchStatistics.h"
#include "tools/fxhost/session/RenderSession.h"
#include "tools/fxhost/validate/Check.h"
#include "tools/fxhost/validate/CheckHost.h"

#include <cstdio>

namespace fx::fxhost {
namespace {

std::string Milliseconds(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
}

// Measures each size in turn: one session, one untimed frame, then the timed ones. The figures are
// noted first and held to the limits afterwards.
class CostCheck final : public Check {
public:
    const char* Name() const override { return "cost"; }
    const char* Group() const override { return "cost"; }
    const char* Rule() const override
    {
        return "a frame takes no longer than --max-frame-ms and an instance holds no more graphics memory than "
               "--max-memory-mb";
    }
    int Strictness() const override { return 5; }
    void Run(CheckHost& host) const override
    {
        const FrameSize sizes[] = {{1920, 1080}, {3840, 2160}};
        const ValidateSettings& settings = host.Settings();
        const int timed = host.Scaled(3);
        for (const FrameSize size : sizes) {
            // A size above the user's largest is noted and passed over, so it can neither fail the
            // check nor use the memory.
            if (!Fits(size, settings.largest)) {
                host.Note(SizeText(size) + ": above --max-size " + SizeText(settings.largest) + ", not measured");
                continue;
            }
            host.At("starting a session at " + SizeText(size));
            std::string error;
            // Made inside the loop, so one size's session is gone before the next size starts and
            // its memory is not counted there.
            const std::unique_ptr<RenderSession> session = RenderSession::Start(host.Plugin(), size, error);
            // The session is used below without another test, so this relies on Fail not
            // returning.
            if (!session)
                host.Fail(RequestText(FF_INSTANTIATE_GL), error);
            std::vector<std::unique_ptr<InputFrames>> inputs =
                CompleteInputs(host.Inputs(), {}, size, settings.seed);
            std::vector<double> wall;
            // Frame 0 is the warm-up and its time is dropped. With timed at 3, frames 0 to 3 run
            // and wall receives three times.
            for (int frame = 0; frame < 1 + timed; ++frame) {
                host.At((frame == 0 ? "warm-up frame at " : "timed frame " + std::to_string(frame) + " at ") +
                    SizeText(size));
                // The same clock drives the input pictures and the plug-in, so both see one
                // moment.
                const HostClock clock = HostClockAt(frame, 60, 120);
                std::vector<imageio::RgbaImage> pictures;
                if (!InputPictures(inputs, frame, clock.seconds, pictures, error))
                    host.Fail("making the input pictures", error);
                FrameTimes times;
                if (!session->ProcessFrame(clock, pictures, times, error))
                    host.Fail(RequestText(FF_PROCESS_OPENGL), error);
                if (frame > 0)
                    wall.push_back(times.pluginMs);
            }
            // The median keeps one slow frame from deciding the result: 4, 5 and 30 ms give 5.
            const double median = Summarise(wall).median;
            // Read after the frames, so memory first taken while drawing counts too. A megabyte is
            // 1048576 bytes here: 50331648 bytes give 48.0 MB.
            const double megabytes = static_cast<double>(session->PluginMemory().bytes) / (1 << 20);
            char memory[32];
            std::snprintf(memory, sizeof memory, "%.1f MB", megabytes);
            host.Note(SizeText(size) + ": " + Milliseconds(median) + " per frame (median of " +
                std::to_string(timed) + "), graphics memory " + memory);
            // The last position named a single frame, but the limits judge the whole series.
            host.At("timed frames at " + SizeText(size));
            // Without a limit nothing is compared. The unrounded median counts: 16.64 ms fails a
            // limit of 16.6, though it prints as 16.6 ms.
            if (settings.maxFrameMs && median > *settings.maxFrameMs)
                host.Fail(RequestText(FF_PROCESS_OPENGL), "a frame at " + SizeText(size) + " takes " +
                    Milliseconds(median) + " (median of " + std::to_string(timed) + "), above --max-frame-ms " +
                    NumberText(*settings.maxFrameMs));
            if (settings.maxMemoryMb && megabytes > *settings.maxMemoryMb)
                host.Fail(RequestText(FF_PROCESS_OPENGL), "an instance at " + SizeText(size) + " holds " + memory +
                    " of graphics memory, above --max-memory-mb " + NumberText(*settings.maxMemoryMb));
        }
    }
};

} // namespace

std::vector<std::unique_ptr<Check>> CostChecks()
{
    std::vector<std::unique_ptr<Check>> checks;
    checks.push_back(std::make_unique<CostCheck>());
    return checks;
}

} // namespace fx::fxhost
