/*
 * Holds one plug-in instance with its GL context and output framebuffer, and runs it a frame at a
 * time. Start makes the context, then the framebuffer, then the instance, whose viewport takes the
 * framebuffer's size. HostClockAt gives the time and tempo that ProcessFrame hands to the plug-in
 * before it draws; RenderFrame adds the read-back of the pixels. Reinstantiate swaps the instance
 * and keeps the rest, and the destructor takes things down with the context current.
 */
#include "tools/fxhost/RenderSession.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace fx::fxhost {

HostClock HostClockAt(int frame, double fps, float bpm)
{
    HostClock clock;
    clock.seconds = frame / fps;
    clock.bpm = bpm;
    // Four beats to a bar: frame 60 at 24 fps is 2.5 seconds, which at 120 bpm is 5 beats or 1.25
    // bars, so the phase is 0.25.
    const double bars = clock.seconds * bpm / 60.0 / 4.0;
    clock.barPhase = static_cast<float>(bars - std::floor(bars));
    return clock;
}

std::unique_ptr<RenderSession> RenderSession::Start(const host::HostPlugin& plugin, FrameSize output,
    std::string& error)
{
    std::unique_ptr<host::GlContext> context = host::CreateHeadlessGlContext(error);
    if (!context) {
        error = "no OpenGL 4.1 context: " + error;
        return nullptr;
    }
    // From here on an early return runs the destructor, which copes with a null instance_.
    std::unique_ptr<RenderSession> session(new RenderSession(plugin, std::move(context)));
    session->output_ = host::GlFramebuffer::Create(output.width, output.height);
    if (!session->output_.Valid()) {
        error = "cannot make a " + std::to_string(output.width) + "x" + std::to_string(output.height) +
            " output framebuffer";
        return nullptr;
    }
    session->timer_ = GpuTimer::Create();
    // Taken after the host's framebuffer and before the plug-in's instance, so PluginMemory does
    // not count the host's output as the plug-in's.
    session->hostMemory_ = host::TakeGlMemoryCensus();
    session->instance_ = session->Instantiate(error);
    if (!session->instance_)
        return nullptr;
    return session;
}

FFInstanceID RenderSession::Instantiate(std::string& error) const
{
    const FFGLViewportStruct viewport{
        0, 0, static_cast<FFUInt32>(output_.Width()), static_cast<FFUInt32>(output_.Height())};
    const FFInstanceID instance = plugin_.InstantiateGl(viewport);
    if (!instance) {
        error = "the plug-in refused to instantiate (request 18 failed)";
        return nullptr;
    }
    // Hosts introduce themselves; plug-ins may ignore it, so the answer is not checked.
    plugin_.SetHostInfo(instance, "fxhost", "1.0");
    return instance;
}

bool RenderSession::Reinstantiate(std::string& error)
{
    // The new instance comes first, so a refusal leaves the old one in use. Both exist for a
    // moment, and on success an id from an earlier Instance() call is no longer valid.
    const FFInstanceID fresh = Instantiate(error);
    if (!fresh)
        return false;
    plugin_.DeinstantiateGl(instance_);
    instance_ = fresh;
    return true;
}

RenderSession::RenderSession(const host::HostPlugin& plugin, std::unique_ptr<host::GlContext> context)
    : plugin_(plugin), context_(std::move(context))
{
}

RenderSession::~RenderSession()
{
    if (!context_->MakeCurrent())
        return; // without the context nothing GL can be undone; leaking beats crashing
    if (instance_)
        plugin_.DeinstantiateGl(instance_);
    timer_.Reset();
    output_.Reset();
}

bool RenderSession::RenderFrame(const HostClock& clock, const imageio::RgbaImage& input,
    std::vector<std::uint8_t>& output, FrameTimes& times, std::string& error)
{
    if (!ProcessFrame(clock, input, times, error))
        return false;
    // A failed frame leaves output as it was.
    output = ReadOutput();
    return true;
}

bool RenderSession::ProcessFrame(const HostClock& clock, const imageio::RgbaImage& input, FrameTimes& times,
    std::string& error)
{
    if (!input.HasValidSize()) {
        error = "the input picture has no valid size";
        return false;
    }
    plugin_.SetTime(instance_, clock.seconds);
    plugin_.SetBeatInfo(instance_, clock.bpm, clock.barPhase);
    const host::GlTexture texture = host::GlTexture::CreateRgba8(input.width, input.height, input.pixels);
    if (!texture.Valid()) {
        error = "cannot upload a " + std::to_string(input.width) + "x" + std::to_string(input.height) +
            " input texture";
        return false;
    }
    // The plug-in starts from transparent black, not from the previous frame's pixels.
    output_.Clear(0, 0, 0, 0);
    output_.Bind();

    // The upload and the clear are the host's work: finish them first, so
    // a renderer that defers work to the next flush does not bill them to
    // the plug-in. The second glFinish makes the time cover the plug-in's
    // GL work, not just its calls.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    timer_.Start();
    const FFResult result = plugin_.ProcessOpenGl(instance_, texture.Describe(), output_.Fbo());
    timer_.Stop();
    glFinish();
    // The times are stored before the result is checked, so a frame the plug-in fails has them
    // too.
    times.pluginMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.gpuMs = timer_.ElapsedMs();
    if (result != FF_SUCCESS) {
        error = std::string("the plug-in failed the frame (process request 17 answered ") +
            (result == FF_FAIL ? "FF_FAIL" : std::to_string(result)) + ")";
        return false;
    }
    return true;
}

std::vector<std::uint8_t> RenderSession::ReadOutput() const { return output_.ReadRgba8(); }

host::GlMemoryCensus RenderSession::PluginMemory() const
{
    return host::MemoryAddedSince(hostMemory_, host::TakeGlMemoryCensus());
}

} // namespace fx::fxhost
