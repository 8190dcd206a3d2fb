// One plug-in instance driven frame by frame the way a host drives it: its
// own GL context, an output framebuffer of the viewport's size, and per
// frame the clock, the tempo, the input textures (as many as the plug-in
// takes, none for a source) and the process request.
#pragma once

#include "tools/fxhost/cli/RenderOptions.h"
#include "tools/fxhost/measure/GpuTimer.h"
#include "tools/imageio/RgbaImage.h"

#include "host/GlContext.h"
#include "host/GlMemoryCensus.h"
#include "host/GlTestKit.h"
#include "host/HostPlugin.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fx::fxhost {

// What the host's clock says for one frame.
struct HostClock {
    double seconds = 0; // frame / fps
    float bpm = 120;
    float barPhase = 0; // position in the current 4-beat bar, 0 .. 1
};

HostClock HostClockAt(int frame, double fps, float bpm);

struct FrameTimes {
    // Wall clock from a glFinish before the process request to one after
    // it: the plug-in's calls and all the GL work they queued.
    double pluginMs = 0;
    // The GPU's timestamps around the request, where the driver keeps them
    // (see GpuTimer for why they read near 0 on software renderers).
    std::optional<double> gpuMs;
};

class RenderSession {
public:
    // Makes the context, instantiates the plug-in with a viewport of `output`
    // and introduces the host. Null with a sentence in `error`.
    static std::unique_ptr<RenderSession> Start(const host::HostPlugin& plugin, FrameSize output, std::string& error);

    // De-instantiates with the context current, then frees the host's GL objects.
    ~RenderSession();
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    FFInstanceID Instance() const { return instance_; }

    // Replaces the instance with a fresh one at its defaults and with no
    // history, as a host does when an effect is removed and added again.
    // The new instance is made before the old one goes, so the GL programs
    // that a plug-in shares between its instances are not built again.
    bool Reinstantiate(std::string& error);

    // One host frame. `inputs` are premultiplied, rows bottom first, one
    // texture each in this order; `output` receives the framebuffer as the
    // plug-in left it, premultiplied, rows bottom first. False with a
    // sentence in `error`.
    bool RenderFrame(const HostClock& clock, const std::vector<imageio::RgbaImage>& inputs,
        std::vector<std::uint8_t>& output, FrameTimes& times, std::string& error);

    // RenderFrame without reading the output back, for when only the time counts.
    bool ProcessFrame(const HostClock& clock, const std::vector<imageio::RgbaImage>& inputs, FrameTimes& times,
        std::string& error);
    std::vector<std::uint8_t> ReadOutput() const; // premultiplied, rows bottom first

    // The textures and renderbuffers made in the session's context since
    // just before the instance was, and still alive: what the plug-in holds
    // (its instance, and whatever it shares between instances of a context).
    host::GlMemoryCensus PluginMemory() const;

private:
    RenderSession(const host::HostPlugin& plugin, std::unique_ptr<host::GlContext> context);
    FFInstanceID Instantiate(std::string& error) const; // at the output's size, introduced to the host

    const host::HostPlugin& plugin_;
    // Declared first so it goes last: every GL object below needs it.
    std::unique_ptr<host::GlContext> context_;
    host::GlFramebuffer output_;
    GpuTimer timer_;
    host::GlMemoryCensus hostMemory_; // the session's own, taken before the instance was made
    FFInstanceID instance_ = nullptr;
};

} // namespace fx::fxhost
