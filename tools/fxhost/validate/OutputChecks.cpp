// Output: what a plug-in writes is where the host said, premultiplied,
// finite, the same for the same inputs, time and settings, and read from
// its inputs within their pictures only.
#include "tools/fxhost/media/PremultipliedCheck.h"
#include "tools/fxhost/parameters/ParameterKinds.h"
#include "tools/fxhost/validate/Check.h"
#include "tools/fxhost/validate/CheckHost.h"
#include "tools/fxhost/validate/FrameChecks.h"

#include "tools/imageio/ImageDifference.h"

#include <algorithm>
#include <cstdlib>

namespace fx::fxhost {
namespace {

constexpr const char* kGroup = "output";

// Frames count from 0 in the loops and from 1 in messages: frame 0 is reported as "frame 1".
std::string FrameAt(int frame, FrameSize size) { return "frame " + std::to_string(frame + 1) + " at " + SizeText(size); }

// Paints the whole framebuffer in a known colour, has the plug-in draw into an offset viewport,
// then counts the pixels around it that changed. What is drawn inside is not judged. At 160x90, a
// plug-in that draws its picture at (0, 0) instead of (12, 12) covers 14400 pixels, of which 148 *
// 78 = 11544 fall inside, so 2856 are reported.
class ViewportCheck final : public Check {
public:
    const char* Name() const override { return "output-viewport"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "output is written only inside the viewport: an offset viewport in a larger framebuffer keeps its "
               "margin";
    }
    int Strictness() const override { return 3; }
    void Run(CheckHost& host) const override
    {
        constexpr int kMargin = 12;
        const FrameSize size = host.Settings().size;
        host.Context();
        // The extra 5 and 3 make the margins unequal: 12 on the left and bottom, 17 on the right
        // and 15 on top. For 160x90 the framebuffer is 189x117.
        const host::GlFramebuffer output =
            host::GlFramebuffer::Create(size.width + 2 * kMargin + 5, size.height + 2 * kMargin + 3);
        // The instance is told the same offset that Process gets below, so the plug-in knows of it
        // from the start.
        ScopedInstance instance(host, size, kMargin, kMargin);
        // The host's own picture around the viewport: a colour no plug-in draws by chance.
        const std::uint8_t margin[4] = {0, 64, 0, 128};
        for (int frame = 0; frame < host.Scaled(2); ++frame) {
            host.At(FrameAt(frame, size) + ", viewport at (" + std::to_string(kMargin) + ", " +
                std::to_string(kMargin) + ") of a " + std::to_string(output.Width()) + "x" +
                std::to_string(output.Height()) + " framebuffer");
            // Has to match the bytes in margin: 64 / 255 and 128 / 255 come back as exactly 64 and
            // 128, which lets the comparison below do without a tolerance. It is repeated for each
            // frame so that one frame's stray pixels are not counted again in the next. A plug-in
            // that calls glClear without a scissor is caught too, as glClear takes no notice of
            // the viewport.
            output.Clear(0.0f, 64.0f / 255.0f, 0.0f, 128.0f / 255.0f);
            host.Process(instance, output.Fbo(), ViewportOf(size, kMargin, kMargin), host.InputTextures(size, frame),
                frame / 24.0);
            const std::vector<std::uint8_t> pixels = output.ReadRgba8();
            std::size_t touched = 0;
            for (int y = 0; y < output.Height(); ++y)
                for (int x = 0; x < output.Width(); ++x) {
                    // Half-open on both axes: with a width of 160, x from 12 to 171 is inside and
                    // 172 is already margin.
                    const bool inside =
                        x >= kMargin && x < kMargin + size.width && y >= kMargin && y < kMargin + size.height;
                    // The row length is the framebuffer's width, not the viewport's. The cast
                    // makes the product std::size_t before it can overflow an int.
                    const std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * output.Width() + x) * 4];
                    if (!inside && (pixel[0] != margin[0] || pixel[1] != margin[1] || pixel[2] != margin[2] ||
                                       pixel[3] != margin[3]))
                        ++touched;
                }
            if (touched > 0)
                host.Fail(RequestText(FF_PROCESS_OPENGL),
                    std::to_string(touched) + " pixels outside the viewport were written");
        }
    }
};

// Looks at the 8-bit pixels of a few frames in a row. A pixel such as (200, 0, 0, 128) breaks the
// rule, its red being 72 above its alpha, while (128, 0, 0, 128) is full red at half cover and
// passes.
class PremultipliedCheck final : public Check {
public:
    const char* Name() const override { return "output-premultiplied"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override { return "output colour is premultiplied: no channel above alpha beyond rounding"; }
    int Strictness() const override { return 1; }
    void Run(CheckHost& host) const override
    {
        const FrameSize size = host.Settings().size;
        host.Context();
        const host::GlFramebuffer output = host::GlFramebuffer::Create(size.width, size.height);
        ScopedInstance instance(host, size);
        for (int frame = 0; frame < host.Scaled(3); ++frame) {
            host.At(FrameAt(frame, size));
            const UnpremultipliedPixels found = FindUnpremultiplied(host.Render(instance, output, frame, frame / 24.0));
            if (found.count > 0)
                host.Fail(RequestText(FF_PROCESS_OPENGL), DescribeUnpremultiplied(found));
        }
    }
};

// Needs a framebuffer of its own kind: in an 8-bit one, values are stored as 0 to 255 and a NaN or
// infinity could no longer be told from an ordinary colour. The frame is therefore cleared,
// processed and read back as floats here, where the other checks can use host.Render and its
// bytes.
class FiniteCheck final : public Check {
public:
    const char* Name() const override { return "output-finite"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override { return "no NaN or infinity in a float framebuffer"; }
    int Strictness() const override { return 3; }
    void Run(CheckHost& host) const override
    {
        const FrameSize size = host.Settings().size;
        host.Context();
        const host::GlFramebuffer output = host::GlFramebuffer::Create(size.width, size.height, GL_RGBA32F);
        ScopedInstance instance(host, size);
        for (int frame = 0; frame < host.Scaled(3); ++frame) {
            host.At(FrameAt(frame, size) + " in an RGBA32F framebuffer");
            const std::vector<host::GlTexture> inputs = host.InputTextures(size, frame);
            // A new framebuffer's contents are undefined, so without this a pixel the plug-in
            // never wrote could hold NaN and be blamed on it.
            output.Clear(0, 0, 0, 0);
            host.Process(instance, output.Fbo(), ViewportOf(size), inputs, frame / 24.0);
            const std::vector<float> pixels = output.ReadRgbaFloat();
            // Four floats make a pixel: at 160x90 there are 57600 values, reported as 14400
            // pixels.
            if (const std::size_t bad = NonFinitePixels(pixels); bad > 0)
                host.Fail(RequestText(FF_PROCESS_OPENGL), std::to_string(bad) + " of " +
                    std::to_string(pixels.size() / 4) + " pixels hold NaN or infinity");
        }
    }
};

// Plays three instances one after another: the first gives the reference, the second disturbs
// whatever the plug-in shares between instances, the third must repeat the first. Since the first
// and third go through the same frames in the same order, a plug-in whose picture depends on its
// earlier frames can still pass. What fails is state that outlives an instance, or randomness not
// derived from the inputs, time and settings.
class RepeatableCheck final : public Check {
public:
    const char* Name() const override { return "output-repeatable"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "the same inputs, time and settings give the same picture, whatever another instance did before";
    }
    int Strictness() const override { return 3; }
    void Run(CheckHost& host) const override
    {
        const FrameSize size = host.Settings().size;
        host.Context();
        const host::GlFramebuffer output = host::GlFramebuffer::Create(size.width, size.height);
        const int frames = host.Scaled(3);
        // Declared outside the blocks because the pictures must outlive the instance that drew
        // them. Entry n is frame n, which the third instance relies on when it looks up
        // first[frame].
        std::vector<std::vector<std::uint8_t>> first;
        {
            ScopedInstance instance(host, size);
            for (int frame = 0; frame < frames; ++frame) {
                host.At("first instance, " + FrameAt(frame, size));
                first.push_back(host.Render(instance, output, frame, frame / 24.0));
            }
            // Gone before the second instance is made, so no two instances are alive at once in
            // this check.
            instance.Remove();
        }
        {
            // Another layer, set otherwise, comes and goes in between.
            ScopedInstance other(host, size);
            for (const ParameterDescription& parameter : host.Survey().parameters)
                if (TakesNumber(parameter) && parameter.range) {
                    // A share of the way from the minimum to the maximum: with a range of 2 to 10,
                    // a share of 0.25 gives 4, which HostValue then fits to the parameter's type.
                    // Parameters without a range are left as they are.
                    const float share = std::uniform_real_distribution<float>(0.0f, 1.0f)(host.Random());
                    const RangeStruct range = *parameter.range;
                    host.Plugin().SetParameter(other, parameter.index,
                        HostValue(parameter.type, range.min + share * (range.max - range.min)));
                }
            for (int frame = 0; frame < frames; ++frame) {
                host.At("a second instance with other settings, " + FrameAt(frame, size));
                // Time starts at 7 here instead of 0, so a clock or time-based cache kept outside
                // the instance is disturbed as well. The picture itself is not looked at.
                host.Render(other, output, frame, 7.0 + frame / 24.0);
            }
            other.Remove();
        }
        ScopedInstance again(host, size);
        for (int frame = 0; frame < frames; ++frame) {
            host.At("a third instance like the first, " + FrameAt(frame, size));
            const std::vector<std::uint8_t> pixels = host.Render(again, output, frame, frame / 24.0);
            // The tolerance is 0: a single channel that is off by one step fails the frame.
            const imageio::ImageDifference difference =
                imageio::CompareImages({size.width, size.height, pixels}, {size.width, size.height, first[frame]}, 0);
            if (difference.pixelsOver > 0)
                host.Fail(RequestText(FF_PROCESS_OPENGL), std::to_string(difference.pixelsOver) +
                    " pixels differ from the first instance's same frame (by up to " +
                    std::to_string(difference.largest) + ")");
        }
    }
};

// Draws each frame twice with inputs that differ only in their padding and compares the two
// results. The pictures are never compared with an expected one, so the check works for any effect
// without knowing what it draws.
class InputSizeCheck final : public Check {
public:
    const char* Name() const override { return "output-input-size"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "inputs whose picture is smaller than their texture are read within the picture only";
    }
    int Strictness() const override { return 4; }
    void Run(CheckHost& host) const override
    {
        // Without inputs no padding could reach the output, and a pass would say nothing.
        if (host.Inputs().count == 0) {
            host.Note("the plug-in takes no input");
            return;
        }
        const FrameSize size = host.Settings().size;
        host.Context();
        const host::GlFramebuffer output = host::GlFramebuffer::Create(size.width, size.height);
        // For 160x90 the textures are 384x244, and the picture ends at 160 / 384 of the width,
        // about 0.417. With linear filtering a sample exactly there is half texel 159 and half
        // padding, enough to move red by about 127 between the two runs.
        const int hardwareWidth = size.width * 2 + 64, hardwareHeight = size.height * 2 + 64;
        // The same picture in two larger allocations, their padding opaque
        // magenta in one and transparent black in the other. Both textures have one
        // size, so the plug-in samples both alike: what differs between the
        // two pictures came from beyond the picture's edge.
        const host::Rgba8 paddings[] = {{255, 0, 255, 255}, {0, 0, 0, 0}};
        const char* const paddingNames[] = {"opaque magenta", "transparent black"};
        for (int frame = 0; frame < host.Scaled(2); ++frame) {
            // Made once per frame and copied into both paddings, so the pixels inside the picture
            // are identical in the two runs.
            const std::vector<host::GlTexture> exact = host.InputTextures(size, frame);
            std::vector<std::vector<std::uint8_t>> pictures;
            for (int padding = 0; padding < 2; ++padding) {
                std::vector<host::GlTexture> padded;
                for (const host::GlTexture& input : exact)
                    padded.push_back(host::GlTexture::CreateRgba8(size.width, size.height, ReadTexture(input, size),
                        hardwareWidth, hardwareHeight, paddings[padding]));
                host.At(FrameAt(frame, size) + ", inputs in " + std::to_string(hardwareWidth) + "x" +
                    std::to_string(hardwareHeight) + " textures padded with " + paddingNames[padding]);
                // A new instance for each padding, so that both start from the same state. With
                // one instance, an effect that remembers earlier frames would differ in the second
                // run without having read any padding.
                ScopedInstance instance(host, size);
                output.Clear(0, 0, 0, 0);
                host.Process(instance, output.Fbo(), ViewportOf(size), padded, frame / 24.0);
                pictures.push_back(output.ReadRgba8());
                instance.Remove();
            }
            // Up to 2 steps per channel are let through. DifferingArea uses the same limit, and
            // the two must be changed together, or the message could name an area that does not
            // fit the count.
            const imageio::ImageDifference difference = imageio::CompareImages(
                {size.width, size.height, pictures[1]}, {size.width, size.height, pictures[0]}, 2);
            if (difference.pixelsOver > 0)
                host.Fail(RequestText(FF_PROCESS_OPENGL), std::to_string(difference.pixelsOver) +
                    " pixels differ between the same inputs padded with opaque magenta and with transparent black (by up to " +
                    std::to_string(difference.largest) + ", " + DifferingArea(pictures[0], pictures[1], size) +
                    "): the plug-in reads outside the pictures");
        }
    }

private:
    // "within x 150 .. 159, y 0 .. 89": where two pictures differ by more than 2.
    static std::string DifferingArea(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
        FrameSize size)
    {
        // Starts inside out, so the first differing pixel sets all four bounds. If only column 159
        // differs, left and right both end at 159. With no difference the bounds would stay
        // reversed; the caller asks only after pixels were found to differ.
        int left = size.width, right = -1, bottom = size.height, top = -1;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                for (int channel = 0; channel < 4; ++channel) {
                    const std::size_t at = (static_cast<std::size_t>(y) * size.width + x) * 4 + channel;
                    // The bytes are promoted to int before the subtraction, so 3 - 200 is -197 and
                    // counts as 197 instead of wrapping.
                    if (std::abs(a[at] - b[at]) > 2) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        bottom = std::min(bottom, y);
                        top = std::max(top, y);
                    }
                }
        return "within x " + std::to_string(left) + " .. " + std::to_string(right) + ", y " + std::to_string(bottom) +
            " .. " + std::to_string(top) + " counted from the bottom left";
    }

    // Copies a texture's picture back to memory through a temporary framebuffer, as glReadPixels
    // reads from a framebuffer and not from a texture. The texture stays the caller's: deleting
    // the framebuffer only drops the attachment.
    static std::vector<std::uint8_t> ReadTexture(const host::GlTexture& texture, FrameSize size)
    {
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.Handle(), 0);
        std::vector<std::uint8_t> pixels = host::ReadPixelsRgba8(fbo, 0, 0, size.width, size.height);
        // Put back before the deletion, since deleting a framebuffer that is still bound would
        // leave binding 0 instead of the caller's.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &fbo);
        return pixels;
    }
};

} // namespace

// The check classes are local to this source file, so this list is the way to reach them; a new
// check must be added here to be run. The caller owns the returned objects.
std::vector<std::unique_ptr<Check>> OutputChecks()
{
    std::vector<std::unique_ptr<Check>> checks;
    checks.push_back(std::make_unique<ViewportCheck>());
    checks.push_back(std::make_unique<PremultipliedCheck>());
    checks.push_back(std::make_unique<FiniteCheck>());
    checks.push_back(std::make_unique<RepeatableCheck>());
    checks.push_back(std::make_unique<InputSizeCheck>());
    return checks;
}

} // namespace fx::fxhost
