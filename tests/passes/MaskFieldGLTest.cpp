// The mask field's passes on small synthetic inputs: the mask pass in its
// three modes, both blur kernels with their border behaviour, and a whole
// frame of the field with its temporal step and warm-up, each compared with
// the formulas evaluated on the CPU.
#include "FrameworkShaders.h"
#include "targets/FieldSet.h"
#include "passes/MaskField.h"
#include "passes/TimeRates.h"
#include "tests/passes/PassTestKit.h"
#include "tests/passes/Reference.h"

#include <cmath>
#include <random>

namespace fx::test {
namespace {

using passes::BlurAxis;
using passes::MaskSettings;

constexpr float kHalfFloatTolerance = 2e-3f;

class MaskFieldGLTest : public PassGlTest {
protected:
    passes::MaskFieldPrograms Programs()
    {
        return { Build(glsl::mask_fs), Build(glsl::blur_fs), Build(glsl::channel_stabiliser_fs) };
    }
};

// Field texel (x, y) of the mask pass's reference: the four picture texels
// its taps hit when the picture is twice the field size.
Rgba MaskTexel(const FloatImage& picture, int x, int y, int mode, float lumaKey)
{
    float mask = 0.0f;
    float luma = 0.0f;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const Rgba& c = picture.At(2 * x + dx, 2 * y + dy);
            const float a = c[3];
            const float yv = a > 1e-4f ? ref::Luma(c[0] / a, c[1] / a, c[2] / a) : 0.0f;
            if (mode == 1)
                mask += ref::Smoothstep(lumaKey - 0.04f, lumaKey + 0.04f, yv) * (a >= 1e-4f ? 1.0f : 0.0f);
            else if (mode == 2)
                mask += 1.0f;
            else
                mask += a;
            luma += yv * a;
        }
    }
    return { mask * 0.25f, 0.0f, 0.0f, luma * 0.25f };
}

// A picture with transparent, faint and opaque pixels whose straight luma
// lies below, inside and above the luma key's ramp at 0.12.
FloatImage KeyedPicture(int width, int height)
{
    std::mt19937 random(7);
    const float alphas[] = { 0.0f, 0.1f, 0.5f, 1.0f, 0.8f };
    const float greys[] = { 20.0f / 255.0f, 31.0f / 255.0f, 41.0f / 255.0f, 0.6f, 0.12f };
    FloatImage picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float a = alphas[random() % 5];
            const float grey = greys[random() % 5];
            const float tint = static_cast<float>(random() % 40) / 1000.0f;
            picture.At(x, y) = { (grey + tint) * a, grey * a, (grey - tint) * a, a };
        }
    }
    // One field texel whose four taps are all transparent.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            picture.At(x, y) = { 0.0f, 0.0f, 0.0f, 0.0f };
    return Quantised8(picture);
}

TEST_F(MaskFieldGLTest, MaskPassAppliesEachModeToFourTapsInsideThePicture)
{
    // A 8 x 6 picture in a 16 x 12 allocation padded with opaque white: a
    // pass that ignored maxUV would read the padding.
    const int fieldW = 4, fieldH = 3;
    const FloatImage picture = KeyedPicture(2 * fieldW, 2 * fieldH);
    host::GlTexture input = MakeInput(picture, 16, 12, { 255, 255, 255, 255 });
    ASSERT_TRUE(input.Valid());
    TestTarget out(fieldW, fieldH, GL_RGBA16F);
    const PassProgram pass = Build(glsl::mask_fs);

    struct Case {
        const char* what;
        MaskSettings settings;
        int mode;
    };
    const Case cases[] = {
        { "alpha", passes::MaskSettingsFor(0.0f, 1.0f, 0.12f), 0 },
        { "luma key 0.12", passes::MaskSettingsFor(1.0f, 1.0f, 0.12f), 1 },
        { "luma key 0 (transparent never counts)", passes::MaskSettingsFor(1.0f, 1.0f, 0.0f), 1 },
        { "full frame", passes::MaskSettingsFor(1.0f, 0.0f, 0.12f), 2 },
    };
    for (const Case& c : cases) {
        passes::DrawMask(pass, out.target, { input.Handle(), 0.5f, 0.5f }, c.settings);
        const FloatImage result = Read(out.target);
        for (int y = 0; y < fieldH; ++y) {
            for (int x = 0; x < fieldW; ++x) {
                const Rgba expected = MaskTexel(picture, x, y, c.mode, c.settings.lumaKey);
                for (int ch = 0; ch < 4; ++ch)
                    EXPECT_NEAR(result.At(x, y)[ch], expected[ch], kHalfFloatTolerance)
                        << c.what << " at " << x << ", " << y << " channel " << ch;
            }
        }
        if (c.mode == 2)
            EXPECT_EQ(result.At(0, 0)[0], 1.0f) << "full frame counts even transparent input";
        else
            EXPECT_EQ(result.At(0, 0)[0], 0.0f) << c.what << ": a transparent texel is never covered";
        EXPECT_EQ(result.At(0, 0)[3], 0.0f) << "transparent input has no luma";
    }
    input.Reset();
}

// One direction of the blur on the CPU, clamping taps to the edge.
float BlurAt(const FloatImage& src, int x, int y, int channel, bool vertical, int stride, int reach, float twoSigma2)
{
    float sum = 0.0f;
    float weights = 0.0f;
    for (int i = -reach; i <= reach; ++i) {
        const float w = std::exp(-static_cast<float>(i * i) / twoSigma2);
        const int step = i * stride;
        sum += w * src.Clamped(vertical ? x : x + step, vertical ? y + step : y)[channel];
        weights += w;
    }
    return sum / weights;
}

Rgba BlurTexel(const FloatImage& src, int x, int y, bool vertical)
{
    const Rgba& c = src.At(x, y);
    const int smallChannel = vertical ? 1 : 0;
    const int wideChannel = vertical ? 2 : 0;
    return { c[0], BlurAt(src, x, y, smallChannel, vertical, 1, 4, 8.0f),
        BlurAt(src, x, y, wideChannel, vertical, 3, 7, 32.0f), c[3] };
}

void ExpectBlurred(const FloatImage& result, const FloatImage& src, bool vertical, const char* what)
{
    for (int y = 0; y < src.Height(); ++y) {
        for (int x = 0; x < src.Width(); ++x) {
            const Rgba expected = BlurTexel(src, x, y, vertical);
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_NEAR(result.At(x, y)[ch], expected[ch], kHalfFloatTolerance)
                    << what << (vertical ? " vertical" : " horizontal") << " at " << x << ", " << y << " channel " << ch;
        }
    }
}

TEST_F(MaskFieldGLTest, BlursUseTheirKernelsAndRepeatTheBorderTexels)
{
    // 40 x 30 reaches the wide kernel's 21 texels past every border.
    const int w = 40, h = 30;
    FloatImage noise(w, h);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            noise.At(x, y) = { unit(random), unit(random), unit(random), unit(random) };
    // A region that reaches further than the wide kernel from one border
    // stays full at that border.
    FloatImage filled(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            filled.At(x, y) = { x < 30 ? 1.0f : 0.0f, y < 24 ? 1.0f : 0.0f, y < 24 ? 1.0f : 0.0f, 0.25f };

    TestTarget src(w, h, GL_RGBA16F);
    TestTarget out(w, h, GL_RGBA16F);
    const PassProgram pass = Build(glsl::blur_fs);
    for (const FloatImage* picture : { &noise, &filled }) {
        Upload(src.target, *picture);
        const FloatImage stored = Read(src.target); // as half floats
        for (const bool vertical : { false, true }) {
            passes::DrawBlur(pass, out.target, src.target.Texture(), vertical ? BlurAxis::Vertical : BlurAxis::Horizontal);
            const FloatImage result = Read(out.target);
            ExpectBlurred(result, stored, vertical, picture == &noise ? "noise" : "filled region");
            if (picture == &filled) {
                EXPECT_NEAR(result.At(0, 0)[1], 1.0f, 1e-3f) << "the small blur at the filled border";
                EXPECT_NEAR(result.At(0, 0)[2], 1.0f, 1e-3f) << "the wide blur at the filled border";
                EXPECT_NEAR(result.At(w - 1, h - 1)[1], 0.0f, 1e-3f);
            }
        }
    }
}

TEST_F(MaskFieldGLTest, AFrameBuildsSeparableBlursAndSmoothsAfterTwoFramesOfWarmUp)
{
    const Size field{ 24, 16 };
    FieldSet fields;
    FrameStep step;
    ASSERT_TRUE(fields.Ensure(field, false, false, step));
    const passes::MaskFieldPrograms programs = Programs();

    // A square of alpha 0.8 that moves by a few texels each frame, its
    // alpha changing a little: both the jump and the smoothing show.
    const float alphas[] = { 0.8f, 0.8f, 0.84f, 0.8f };
    const int offsets[] = { 4, 8, 9, 9 };
    const float dt = 1.0f / 30.0f;
    for (int frame = 0; frame < 4; ++frame) {
        FloatImage picture(2 * field.width, 2 * field.height);
        for (int y = 8; y < 24; ++y)
            for (int x = offsets[frame]; x < offsets[frame] + 16; ++x)
                picture.At(x, y) = { 0.5f * alphas[frame], 0.5f * alphas[frame], 0.5f * alphas[frame], alphas[frame] };
        host::GlTexture input = MakeInput(picture);
        const FloatImage previous = Read(fields.field.Newest());
        const GLuint previousTexture = fields.field.Newest().Texture();

        passes::BuildMaskField(programs, fields, { input.Handle(), 1.0f, 1.0f },
            passes::MaskSettingsFor(0.0f, 1.0f, 0.12f), passes::FieldAmin(0.8f, dt));
        ASSERT_NE(fields.field.Newest().Texture(), previousTexture) << "the pair flips every frame";

        // g and b of the raw field are the two-dimensional blurs of its r.
        const FloatImage raw = Read(fields.raw);
        FloatImage across(field.width, field.height);
        for (int y = 0; y < field.height; ++y)
            for (int x = 0; x < field.width; ++x)
                across.At(x, y) = BlurTexel(raw, x, y, false);
        for (int y = 0; y < field.height; ++y) {
            for (int x = 0; x < field.width; ++x) {
                const Rgba expected = BlurTexel(across, x, y, true);
                EXPECT_NEAR(raw.At(x, y)[1], expected[1], 2.0f * kHalfFloatTolerance) << "frame " << frame;
                EXPECT_NEAR(raw.At(x, y)[2], expected[2], 2.0f * kHalfFloatTolerance) << "frame " << frame;
            }
        }
        EXPECT_NEAR(raw.At(8, 8)[0], alphas[frame], kHalfFloatTolerance) << "inside the square, frame " << frame;

        const FloatImage published = Read(fields.field.Newest());
        const bool warm = frame >= 2;
        const float amin = static_cast<float>(1.0 - ref::PerFrame(0.72, dt));
        for (int y = 0; y < field.height; ++y) {
            for (int x = 0; x < field.width; ++x) {
                for (int ch = 0; ch < 4; ++ch) {
                    const float p = previous.At(x, y)[ch];
                    const float c = raw.At(x, y)[ch];
                    const float k = ref::Clamp01(amin + ref::Smoothstep(0.06f, 0.35f, std::fabs(c - p)));
                    const float expected = warm ? ref::Mix(p, c, k) : c;
                    ASSERT_NEAR(published.At(x, y)[ch], expected, kHalfFloatTolerance)
                        << "frame " << frame << " at " << x << ", " << y << " channel " << ch;
                }
            }
        }
        if (frame == 2) {
            // The alpha rose by 0.04: smoothed, not taken over.
            EXPECT_GT(published.At(8, 8)[0], 0.805f);
            EXPECT_LT(published.At(8, 8)[0], 0.835f);
        }
        input.Reset();
    }
    fields.Release();
}

} // namespace
} // namespace fx::test
