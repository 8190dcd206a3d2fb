// Sizes and time: the viewports and clocks of real hosts, from 1x1 to 8K,
// resized every frame, and a host clock that stands, jumps, runs backwards
// or counts in milliseconds. The plug-in must answer every frame without a
// crash or a GL error, and draw only finite numbers.
#include "tools/fxhost/validate/Check.h"
#include "tools/fxhost/validate/CheckHost.h"
#include "tools/fxhost/validate/FrameChecks.h"

namespace fx::fxhost {
namespace {

constexpr const char* kGroup = "sizes-and-time";

class SmallSizesCheck final : public Check {
public:
    const char* Name() const override { return "sizes"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override { return "1x1, 2x2 and odd sizes are drawn without a GL error or a number that is not finite"; }
    int Strictness() const override { return 3; }
    void Run(CheckHost& host) const override
    {
        const FrameSize sizes[] = {{1, 1}, {2, 2}, {3, 7}, {17, 5}, {33, 19}, {101, 57}, {1, 64}, {64, 1}};
        host.Context();
        for (const FrameSize size : sizes) {
            const host::GlFramebuffer output = host::GlFramebuffer::Create(size.width, size.height, GL_RGBA16F);
            host.At("instantiating at " + SizeText(size));
            ScopedInstance instance(host, size);
            for (int frame = 0; frame < 2; ++frame) {
                host.At("frame " + std::to_string(frame + 1) + " at " + SizeText(size));
                RenderValidFrame(host, instance, output, frame, frame / 24.0);
            }
            instance.Remove();
        }
    }
};

class HugeSizeCheck final : public Check {
public:
    const char* Name() const override { return "huge-size"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override { return "an 8K viewport (7680x4320), by instance and by resize, draws without a crash or a GL error"; }
    int Strictness() const override { return 6; }
    void Run(CheckHost& host) const override
    {
        const FrameSize huge{7680, 4320};
        if (!Fits(huge, host.Settings().largest)) {
            host.Note("8K is above --max-size " + SizeText(host.Settings().largest) + ": left out");
            return;
        }
        host.Context();
        const host::GlFramebuffer output = host::GlFramebuffer::Create(huge.width, huge.height);
        if (!output.Valid())
            host.Fail("making the host's framebuffer", "this context cannot make a " + SizeText(huge) + " framebuffer");
        const FrameSize small = host.Settings().size;
        {
            host.At("instantiating at " + SizeText(small) + ", then resizing to " + SizeText(huge));
            ScopedInstance instance(host, small);
            host.Plugin().Resize(instance, ViewportOf(huge));
            host.At("frame 1 at " + SizeText(huge) + " after a resize");
            host.Process(instance, output.Fbo(), ViewportOf(huge), host.InputTextures(huge, 0), 0.0);
            host.ExpectNoGlError(RequestText(FF_PROCESS_OPENGL));
            instance.Remove();
        }
        host.At("instantiating at " + SizeText(huge));
        ScopedInstance instance(host, huge);
        host.At("frame 1 at " + SizeText(huge));
        host.Process(instance, output.Fbo(), ViewportOf(huge), host.InputTextures(huge, 0), 0.0);
        host.ExpectNoGlError(RequestText(FF_PROCESS_OPENGL));
        instance.Remove();
    }
};

class ResizeEveryFrameCheck final : public Check {
public:
    const char* Name() const override { return "resize-every-frame"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override { return "a viewport resized before every frame draws without a GL error or a number that is not finite"; }
    int Strictness() const override { return 3; }
    void Run(CheckHost& host) const override
    {
        const FrameSize base = host.Settings().size;
        std::uniform_int_distribution<int> width(8, base.width * 2), height(8, base.height * 2);
        host.Context();
        ScopedInstance instance(host, base);
        int refused = 0;
        const int frames = host.Scaled(8);
        for (int frame = 0; frame < frames; ++frame) {
            const FrameSize size{width(host.Random()), height(host.Random())};
            host.At("resizing to " + SizeText(size) + " before frame " + std::to_string(frame + 1));
            // RESIZE is news a plug-in may ignore: the next frame's viewport says the same.
            if (host.Plugin().Resize(instance, ViewportOf(size)) != FF_SUCCESS)
                ++refused;
            host.ExpectNoGlError(RequestText(FF_RESIZE));
            const host::GlFramebuffer output = host::GlFramebuffer::Create(size.width, size.height, GL_RGBA16F);
            host.At("frame " + std::to_string(frame + 1) + " at " + SizeText(size));
            RenderValidFrame(host, instance, output, frame, frame / 24.0);
        }
        if (refused > 0)
            host.Note("the plug-in answered FF_FAIL to " + std::to_string(refused) + " of " + std::to_string(frames) +
                " RESIZE requests, and drew the frames after them");
    }
};

class HostTimeCheck final : public Check {
public:
    const char* Name() const override { return "host-time"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "host time standing still, jumping forward, going backwards or counted in milliseconds draws without "
               "a GL error or a number that is not finite";
    }
    int Strictness() const override { return 3; }
    void Run(CheckHost& host) const override
    {
        struct Clock {
            const char* name;
            double seconds[6];
        };
        const Clock clocks[] = {
            {"standing still", {2, 2, 2, 2, 2, 2}},
            {"jumping forward", {0, 1.0 / 24, 3600, 3600 + 1.0 / 24, 86400 * 30, 86400 * 30 + 1.0 / 24}},
            {"going backwards", {10, 9, 5, 0, -1, -100}},
            {"in milliseconds", {0, 41.7, 83.3, 125, 166.7, 208.3}},
        };
        const FrameSize size = host.Settings().size;
        const host::GlFramebuffer output = FloatOutput(host, size);
        for (const Clock& clock : clocks) {
            ScopedInstance instance(host, size);
            for (int frame = 0; frame < 6; ++frame) {
                host.At("the clock " + std::string(clock.name) + ", frame " + std::to_string(frame + 1) + " at " +
                    NumberText(clock.seconds[frame]) + " s");
                RenderValidFrame(host, instance, output, frame, clock.seconds[frame]);
            }
            instance.Remove();
        }
    }
};

} // namespace

std::vector<std::unique_ptr<Check>> SizeAndTimeChecks()
{
    std::vector<std::unique_ptr<Check>> checks;
    checks.push_back(std::make_unique<SmallSizesCheck>());
    checks.push_back(std::make_unique<HugeSizeCheck>());
    checks.push_back(std::make_unique<ResizeEveryFrameCheck>());
    checks.push_back(std::make_unique<HostTimeCheck>());
    return checks;
}

} // namespace fx::fxhost
