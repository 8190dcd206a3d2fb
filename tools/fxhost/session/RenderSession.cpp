#include "tools/fxhost/session/RenderSession.h"

#include "tools/fxhost/measure/PassTimes.h"
#include "tools/fxhost/session/RequestWatch.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <utility>

namespace fx::fxhost {

HostClock HostClockAt(int frame, double fps, float bpm)
{
    HostClock clock;
    clock.seconds = frame / fps;
    clock.bpm = bpm;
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
    std::unique_ptr<RenderSession> session(new RenderSession(plugin, std::move(context)));
    session->output_ = host::GlFramebuffer::Create(output.width, output.height);
    if (!session->output_.Valid()) {
        error = "cannot make a " + std::to_string(output.width) + "x" + std::to_string(output.height) +
            " output framebuffer";
        return nullptr;
    }
    session->timer_ = GpuTimer::Create();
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
    // What the plug-in says meanwhile, its compile errors above all, belongs
    // in the message when it refuses (on POSIX: on Windows it tells a debugger).
    StderrCapture capture;
    const FFInstanceID instance = plugin_.InstantiateGl(viewport);
    std::string said = capture.Finish();
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    if (!instance) {
        error = "the plug-in refused to instantiate (request 18 failed)" + (said.empty() ? "" : ":\n" + said);
        return nullptr;
    }
    if (!said.empty())
        std::cerr << said << std::endl;
    // Hosts introduce themselves; plug-ins may ignore it, so the answer is not checked.
    plugin_.SetHostInfo(instance, "fxhost", "1.0");
    return instance;
}

bool RenderSession::Reinstantiate(std::string& error)
{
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

bool RenderSession::RenderFrame(const HostClock& clock, const std::vector<imageio::RgbaImage>& inputs,
    std::vector<std::uint8_t>& output, FrameTimes& times, std::string& error)
{
    if (!ProcessFrame(clock, inputs, times, error))
        return false;
    output = ReadOutput();
    return true;
}

namespace {

std::string FrameFailure(FFResult result, std::size_t inputs)
{
    return "the plug-in failed the frame (process request 17 answered " +
        (result == FF_FAIL ? std::string("FF_FAIL") : std::to_string(result)) + ", given " +
        (inputs == 0 ? std::string("no input texture") :
                       std::to_string(inputs) + " input texture" + (inputs == 1 ? "" : "s")) +
        ")";
}

} // namespace

bool RenderSession::ProcessFrame(const HostClock& clock, const std::vector<imageio::RgbaImage>& inputs,
    FrameTimes& times, std::string& error)
{
    plugin_.SetTime(instance_, clock.seconds);
    plugin_.SetBeatInfo(instance_, clock.bpm, clock.barPhase);
    std::vector<host::GlTexture> textures;
    std::vector<FFGLTextureStruct> descriptions;
    for (const imageio::RgbaImage& input : inputs) {
        if (!input.HasValidSize()) {
            error = "an input picture has no valid size";
            return false;
        }
        textures.push_back(host::GlTexture::CreateRgba8(input.width, input.height, input.pixels));
        if (!textures.back().Valid()) {
            error = "cannot upload a " + std::to_string(input.width) + "x" + std::to_string(input.height) +
                " input texture";
            return false;
        }
        descriptions.push_back(textures.back().Describe());
    }
    std::vector<const FFGLTextureStruct*> pointers;
    for (const FFGLTextureStruct& description : descriptions)
        pointers.push_back(&description);
    output_.Clear(0, 0, 0, 0);
    output_.Bind();

    // The upload and the clear are the host's work: finish them first, so
    // a renderer that defers work to the next flush does not bill them to
    // the plug-in. The second glFinish makes the time cover the plug-in's
    // GL work, not just its calls; a plug-in that hangs the GL is caught there.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    FFResult result = FF_FAIL;
    {
        const WatchedStage work("the GL work of request 17 (PROCESS_OPENGL)");
        timer_.Start();
        result = plugin_.ProcessOpenGl(instance_, pointers, output_.Fbo());
        timer_.Stop();
        glFinish();
    }
    times.pluginMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.gpuMs = timer_.ElapsedMs();
    if (result != FF_SUCCESS) {
        error = FrameFailure(result, inputs.size());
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
