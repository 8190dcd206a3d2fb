// The GL contract: a plug-in shares the host's context, so after every
// request the context must be as the host left it (the defaults a host may
// rely on, and the framebuffer and viewport it handed over), with no GL
// error waiting for the host to find.
#include "tools/fxhost/validate/Check.h"
#include "tools/fxhost/validate/CheckHost.h"

#include "host/GlStateSnapshot.h"

#include <functional>

namespace fx::fxhost {
namespace {

constexpr const char* kGroup = "gl-contract";

// A host sets its clear colour before it clears; a plug-in may leave it.
std::vector<std::string> ContractChanges(const host::GlStateSnapshot& before, const host::GlStateSnapshot& after)
{
    std::vector<std::string> changes;
    for (const std::string& change : host::DescribeGlStateChanges(before, after))
        if (change.rfind("GL_COLOR_CLEAR_VALUE", 0) != 0)
            changes.push_back(change);
    return changes;
}

// Plays the requests a host makes in a layer's life (instance, settings,
// frames, a resize, the parameter events, the end), calling `after` with
// each request's name once it returned. `before` runs just ahead of each.
void PlayLayer(CheckHost& host, const std::function<void()>& before,
    const std::function<void(const std::string&)>& after)
{
    const FrameSize size = host.Settings().size;
    const FrameSize other{size.width + size.width / 2 + 1, size.height + size.height / 2 + 1};
    host.Context();
    const host::GlFramebuffer output = host::GlFramebuffer::Create(other.width, other.height);
    output.Bind();
    glViewport(0, 0, size.width, size.height);
    host.At("instantiating at " + SizeText(size));
    before();
    ScopedInstance instance(host, size);
    after(RequestText(FF_INSTANTIATE_GL));
    for (const ParameterDescription& parameter : host.Survey().parameters) {
        if (!parameter.defaultValue || parameter.type == FF_TYPE_EVENT)
            continue;
        before();
        host.Plugin().SetParameter(instance, parameter.index, *parameter.defaultValue);
        after(RequestText(FF_SET_PARAMETER, parameter.index));
    }
    const int frames = host.Scaled(4);
    FrameSize now = size;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame == frames / 2) {
            now = other;
            host.At("resizing to " + SizeText(now) + " after frame " + std::to_string(frame));
            before();
            host.Plugin().Resize(instance, ViewportOf(now));
            after(RequestText(FF_RESIZE));
        }
        host.At("frame " + std::to_string(frame + 1) + " at " + SizeText(now));
        const std::vector<host::GlTexture> inputs = host.InputTextures(now, frame);
        output.Bind();
        glViewport(0, 0, now.width, now.height);
        const double seconds = frame / 24.0;
        before();
        host.Plugin().SetTime(instance, seconds);
        after(RequestText(FF_SET_TIME));
        before();
        host.Plugin().SetBeatInfo(instance, 120.0f, 0.0f);
        after(RequestText(FF_SET_BEATINFO));
        std::vector<FFGLTextureStruct> storage;
        before();
        if (host.Plugin().ProcessOpenGl(instance, host.Describe(inputs, storage), output.Fbo()) != FF_SUCCESS)
            host.Fail(RequestText(FF_PROCESS_OPENGL), "the plug-in failed the frame");
        after(RequestText(FF_PROCESS_OPENGL));
        before();
        host.Plugin().GetParameterEvents(instance);
        after(RequestText(FF_GET_PARAMETER_EVENTS));
    }
    host.At("de-instantiating after frame " + std::to_string(frames));
    before();
    instance.Remove();
    after(RequestText(FF_DEINSTANTIATE_GL));
}

class GlStateCheck final : public Check {
public:
    const char* Name() const override { return "gl-state"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "after every request the GL state is as the host left it (program, textures, buffers, vertex array, "
               "blend, depth, cull, polygon mode, masks, framebuffer, viewport)";
    }
    int Strictness() const override { return 1; }
    void Run(CheckHost& host) const override
    {
        host::GlStateSnapshot state;
        PlayLayer(
            host, [&] { state = host::CaptureGlState(); },
            [&](const std::string& request) {
                const std::vector<std::string> changes = ContractChanges(state, host::CaptureGlState());
                if (!changes.empty())
                    host.Fail(request, changes.front() + (changes.size() > 1 ? " (and " +
                        std::to_string(changes.size() - 1) + " more)" : ""));
            });
    }
};

class GlErrorCheck final : public Check {
public:
    const char* Name() const override { return "gl-errors"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override { return "no request leaves a GL error behind"; }
    int Strictness() const override { return 1; }
    void Run(CheckHost& host) const override
    {
        PlayLayer(
            host, [&] { host.ExpectNoGlError("the host's own work"); },
            [&](const std::string& request) { host.ExpectNoGlError(request); });
    }
};

} // namespace

std::vector<std::unique_ptr<Check>> GlContractChecks()
{
    std::vector<std::unique_ptr<Check>> checks;
    checks.push_back(std::make_unique<GlStateCheck>());
    checks.push_back(std::make_unique<GlErrorCheck>());
    return checks;
}

} // namespace fx::fxhost
