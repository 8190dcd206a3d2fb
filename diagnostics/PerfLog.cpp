#include "diagnostics/PerfLog.h"

#include "diagnostics/MonotonicClock.h"
#include "diagnostics/PerfLine.h"
#include "ffgl/PluginInfo.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstring>

namespace fx::diag {
namespace {

// The registered name, which fills all 16 characters without a terminator
// when it is that long.
std::string PluginName()
{
    const CFFGLPluginInfo* registered = ffgl::RegisteredPlugin();
    if (!registered)
        return {};
    const char* name = registered->GetPluginInfo()->PluginName;
    return std::string(name, strnlen(name, sizeof registered->GetPluginInfo()->PluginName));
}

} // namespace

PerfLog::PerfLog()
    : PerfLog(ProcessPerfSwitch())
{
}

PerfLog::PerfLog(PerfSwitch& shared)
    : shared_(&shared)
{
}

void PerfLog::Switch()
{
    const double now = MonotonicSeconds();
    if (now >= nextCheck_) {
        nextCheck_ = now + PerfSwitch::kInterval;
        shared_->Refresh(now);
        folder_ = shared_->LogFolder();
        if (!shared_->Enabled()) {
            active_ = false;
            return;
        }
        if (!active_)
            StartWindow(now);
        active_ = true;
    } else if (!active_) {
        return;
    }
    frameStart_ = now;
    ring_.BeginFrame(gpu_);
}

void PerfLog::Log(int viewportWidth, int viewportHeight, float renderScale)
{
    if (!active_)
        return;
    const double now = MonotonicSeconds();
    ring_.EndFrame();
    const double cpuMs = (now - frameStart_) * 1000.0;
    cpuSumMs_ += cpuMs;
    cpuMaxMs_ = std::max(cpuMaxMs_, cpuMs);
    ++cpuCount_;
    if (now < nextWrite_)
        return;
    WriteLine(now, viewportWidth, viewportHeight, renderScale);
    StartWindow(now);
}

void PerfLog::StartWindow(double now)
{
    windowStart_ = now;
    nextWrite_ = now + kWindow;
    cpuSumMs_ = cpuMaxMs_ = 0.0;
    cpuCount_ = 0;
    gpu_ = {};
}

void PerfLog::WriteLine(double now, int viewportWidth, int viewportHeight, float renderScale) const
{
    // Without a folder the line would land in the host's working directory.
    if (folder_.empty())
        return;
    PerfLineValues line;
    line.localTime = platform::LocalDateTime();
    line.name = PluginName();
    line.width = viewportWidth;
    line.height = viewportHeight;
    line.renderScale = renderScale;
    line.framesPerSecond = cpuCount_ / std::max(0.001, now - windowStart_);
    line.gpuAverageMs = gpu_.count > 0 ? gpu_.sumMs / gpu_.count : -1.0;
    line.gpuMaxMs = gpu_.maxMs;
    line.cpuAverageMs = cpuSumMs_ / std::max(1, cpuCount_);
    line.cpuMaxMs = cpuMaxMs_;
    platform::AppendToFile(folder_ + "perf.log", FormatPerfLine(line));
}

} // namespace fx::diag
