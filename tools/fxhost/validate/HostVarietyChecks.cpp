// Host variety: the framebuffers real hosts hand over, and hosts that give
// each layer a context of its own.
#include "tools/fxhost/validate/Check.h"
#include "tools/fxhost/validate/CheckHost.h"

#include "tools/imageio/ImageDifference.h"

#include "host/HostFramebuffer.h"

namespace fx::fxhost {
namespace {

constexpr const char* kGroup = "host-variety";

// Colour only: a framebuffer without alpha reads 255 there, and 2-bit alpha
// cannot hold what RGBA8 holds.
imageio::RgbaImage ColourOnly(FrameSize size, std::vector<std::uint8_t> pixels)
{
    for (std::size_t alpha = 3; alpha < pixels.size(); alpha += 4)
        pixels[alpha] = 255;
    return {size.width, size.height, std::move(pixels)};
}

// Renders the same frames once per kind of framebuffer. The first kind's pictures become the
// reference, and those of the later kinds are compared with them.
class FramebufferKindsCheck final : public Check {
public:
    const char* Name() const override { return "framebuffer-kinds"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "the framebuffers of real hosts (RGB8, RGBA16F, sRGB, RGB10_A2, 4x multisampled, with depth-stencil) "
               "get the RGBA8 host's picture within a small tolerance";
    }
    int Strictness() const override { return 5; }
    void Run(CheckHost& host) const override
    {
        // At most 1 pixel in 2000 more than 2 of 255 off, none more than 16,
        // as formats and resolves round.
        constexpr double kShareOver = 0.0005;
        constexpr int kLargest = 16;
        const FrameSize size = host.Settings().size;
        host.Context();
        const std::vector<host::FramebufferKind>& kinds = host::CommonHostFramebufferKinds();
        const int frames = host.Scaled(2);
        std::vector<imageio::RgbaImage> reference;
        int compared = 0;
        for (const host::FramebufferKind& kind : kinds) {
            const host::HostFramebuffer output = host::HostFramebuffer::Create(size.width, size.height, kind);
            // A format this context cannot offer says nothing about the plug-in, so it earns a
            // note and not a failure.
            if (!output.Valid()) {
                host.Note(kind.name + ": not available in this context, left out");
                continue;
            }
            // A new instance for each kind starts from frame 0 with no history, as the reference
            // did. An instance kept across kinds could carry feedback or timing from one into the
            // next.
            ScopedInstance instance(host, size);
            for (int frame = 0; frame < frames; ++frame) {
                host.At("frame " + std::to_string(frame + 1) + " at " + SizeText(size) + " into a " + kind.name +
                    " framebuffer");
                const std::vector<host::GlTexture> inputs = host.InputTextures(size, frame);
                // Clearing before each frame gives pixels the plug-in leaves untouched the same
                // start in every kind.
                output.Clear(0, 0, 0, 0);
                host.Process(instance, output.Fbo(), ViewportOf(size), inputs, frame / 24.0);
                const imageio::RgbaImage picture = ColourOnly(size, output.ReadThroughRgba8());
                // The first kind is recognised by its address in the list. It stores one picture
                // per frame and skips the comparison; later kinds look theirs up by frame number.
                if (&kind == &kinds.front()) {
                    reference.push_back(picture);
                    continue;
                }
                const imageio::ImageDifference difference = imageio::CompareImages(picture, reference[frame], 2);
                // The share makes the tolerance follow the picture size. At 1280 x 720 there are
                // 921600 pixels, so 460 may be over and 461 fail. A single pixel further off than
                // kLargest fails whatever the share.
                const double share = static_cast<double>(difference.pixelsOver) / (size.width * size.height);
                if (share > kShareOver || difference.largest > kLargest)
                    host.Fail(RequestText(FF_PROCESS_OPENGL), std::to_string(difference.pixelsOver) +
                        " pixels differ from the RGBA8 framebuffer's picture by more than 2 (by up to " +
                        std::to_string(difference.largest) + ")");
            }
            // The instance ends while the framebuffer it drew into still exists; output goes at
            // the end of this pass.
            instance.Remove();
            // The reference kind is counted as well, kinds that were left out are not.
            ++compared;
        }
        host.Note(std::to_string(compared) + " kinds of framebuffer compared");
    }
};

// A context of its own, with the objects a frame needs made in it.
struct LayerContext {
    // Declared first and so destroyed last, after the framebuffer that was made in it.
    std::unique_ptr<host::GlContext> context;
    host::GlFramebuffer output;
    // Null means there is nothing to de-instantiate; the clean-up after a failure goes by this.
    FFInstanceID instance = nullptr;
};

// Records the frames of one instance alone, then lets two instances in two further contexts draw
// the same frames alternately and demands identical pixels. A plug-in that keeps GL object names
// in globals shared by its instances tends to show up here.
class TwoContextsCheck final : public Check {
public:
    const char* Name() const override { return "two-contexts"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "two contexts that share nothing, an instance in each, rendering in turn, draw what one alone draws";
    }
    int Strictness() const override { return 5; }
    void Run(CheckHost& host) const override
    {
        const FrameSize size = host.Settings().size;
        const int frames = host.Scaled(3);
        // One read-back per frame, the reference for both layers.
        std::vector<std::vector<std::uint8_t>> alone;
        {
            // This block has the lone instance and its framebuffer gone before the other contexts
            // are made.
            host.Context();
            const host::GlFramebuffer output = host::GlFramebuffer::Create(size.width, size.height);
            ScopedInstance instance(host, size);
            for (int frame = 0; frame < frames; ++frame) {
                host.At("one context alone, frame " + std::to_string(frame + 1) + " at " + SizeText(size));
                alone.push_back(host.Render(instance, output, frame, frame / 24.0));
            }
            instance.Remove();
        }
        // Declared outside the try so that the handler can reach whatever had been made by then.
        LayerContext layers[2];
        try {
            for (int layer = 0; layer < 2; ++layer) {
                std::string error;
                // The framebuffer and the instance are made next with no MakeCurrent between, so
                // the new context has to be current when this returns.
                layers[layer].context = host::CreateHeadlessGlContext(error);
                if (!layers[layer].context)
                    host.Fail("making a second context", "no OpenGL 4.1 context: " + error);
                layers[layer].output = host::GlFramebuffer::Create(size.width, size.height);
                host.At("context " + std::to_string(layer + 1) + " of 2, instantiating");
                layers[layer].instance = host.Plugin().InstantiateGl(ViewportOf(size));
                if (!layers[layer].instance)
                    host.Fail(RequestText(FF_INSTANTIATE_GL), "the plug-in refused to instantiate in a second context");
            }
            // Frames outside, layers inside: both contexts draw frame 0, then both draw frame 1.
            // Running one layer to its end first would not test the switching.
            for (int frame = 0; frame < frames; ++frame)
                for (int layer = 0; layer < 2; ++layer) {
                    // GL calls go to whichever context is current, so each turn has to begin with
                    // the switch.
                    layers[layer].context->MakeCurrent();
                    host.At("context " + std::to_string(layer + 1) + " of 2, frame " + std::to_string(frame + 1) +
                        " at " + SizeText(size));
                    const std::vector<std::uint8_t> pixels =
                        host.Render(layers[layer].instance, layers[layer].output, frame, frame / 24.0);
                    host.ExpectNoGlError(RequestText(FF_PROCESS_OPENGL));
                    // The tolerance is 0 because format, size, inputs and time are the same as in
                    // the lone run, leaving no rounding to excuse.
                    const imageio::ImageDifference difference = imageio::CompareImages(
                        {size.width, size.height, pixels}, {size.width, size.height, alone[frame]}, 0);
                    if (difference.pixelsOver > 0)
                        host.Fail(RequestText(FF_PROCESS_OPENGL), std::to_string(difference.pixelsOver) +
                            " pixels differ from the lone context's same frame (by up to " +
                            std::to_string(difference.largest) + ")");
                }
            for (int layer = 0; layer < 2; ++layer) {
                layers[layer].context->MakeCurrent();
                host.At("context " + std::to_string(layer + 1) + " of 2, de-instantiating");
                // The field is cleared before the call, so if de-instantiating throws, the handler
                // below does not end the same instance a second time.
                const FFInstanceID instance = layers[layer].instance;
                layers[layer].instance = nullptr;
                layers[layer].output.Reset();
                host.Deinstantiate(instance);
            }
        } catch (...) {
            // Undoes only what exists: a layer never reached has no context, and one whose
            // instantiation failed has no instance. The result of DeinstantiateGl is ignored, so
            // the failure already under way stays the one reported.
            for (LayerContext& layer : layers)
                if (layer.context) {
                    layer.context->MakeCurrent();
                    if (layer.instance)
                        host.Plugin().DeinstantiateGl(layer.instance);
                    layer.output.Reset();
                }
            // The host's own context is made current again before the exception travels on to code
            // that expects it.
            host.Context();
            throw;
        }
        // The contexts go only now, when both framebuffers and both instances have been released
        // in them.
        for (LayerContext& layer : layers)
            layer.context.reset();
        host.Context();
    }
};

} // namespace

std::vector<std::unique_ptr<Check>> HostVarietyChecks()
{
    std::vector<std::unique_ptr<Check>> checks;
    checks.push_back(std::make_unique<FramebufferKindsCheck>());
    checks.push_back(std::make_unique<TwoContextsCheck>());
    return checks;
}

} // namespace fx::fxhost
