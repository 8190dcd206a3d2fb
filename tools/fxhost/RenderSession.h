// One plug-in instance driven frame by frame the way a host drives it: its
// own GL context, an output framebuffer of the viewport's size, and per
// frame the clock, the tempo, an input texture and the process request.
#pragma once

#include "tools/fxhost/RenderOptions.h"
#include "tools/imageio/RgbaImage.h"

#include "host/GlContext.h"
#include "host/GlTestKit.h"
#include "host/HostPlugin.h"

#include <cstdint>
#include <memory>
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
    double pluginMs = 0; // the process request until the GL work is done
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

    // One host frame. `input` is premultiplied, rows bottom first; `output`
    // receives the framebuffer as the plug-in left it, premultiplied, rows
    // bottom first. False with a sentence in `error`.
    bool RenderFrame(const HostClock& clock, const imageio::RgbaImage& input, std::vector<std::uint8_t>& output,
        FrameTimes& times, std::string& error);

private:
    RenderSession(const host::HostPlugin& plugin, std::unique_ptr<host::GlContext> context);

    const host::HostPlugin& plugin_;
    // Declared first so it goes last: every GL object below needs it.
    std::unique_ptr<host::GlContext> context_;
    host::GlFramebuffer output_;
    FFInstanceID instance_ = nullptr;
};

} // namespace fx::fxhost
