// The motion field and the motion reveal on small synthetic inputs: the
// motion threshold and its diffusing trail, the warm-up of the motion pair,
// and the reveal's 3 x 3 rule with its trail, each compared with the
// formulas evaluated on the CPU.
#include "FrameworkShaders.h"
#include "targets/FieldSet.h"
#include "passes/MotionAnalysis.h"
#include "passes/TimeRates.h"
#include "tests/passes/PassTestKit.h"
#include "tests/passes/Reference.h"

#include <cmath>
#include <random>

namespace fx::test {
namespace {

class MotionAnalysisGLTest : public PassGlTest {};

// Opaque, so premultiplied and straight colour are the same.
Rgba Grey(float v)
{
    return { v, v, v, 1.0f };
}

// Luma of the premultiplied colour, the mean of the four picture texels
// under field texel (x, y) when the picture is twice the field size.
float FieldLuma(const FloatImage& picture, int x, int y)
{
    float sum = 0.0f;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const Rgba& c = picture.At(2 * x + dx, 2 * y + dy);
            sum += ref::Luma(c[0], c[1], c[2]);
        }
    return sum * 0.25f;
}

// CPU reference for one field texel: r is the trail, g the raw motion, b the luma that the next
// frame compares with, and a is 1. From the previous field only r and b are read.
Rgba MotionTexel(const FloatImage& picture, const FloatImage& previous, int x, int y, float sens, float decay, bool warm)
{
    const float lc = FieldLuma(picture, x, y);
    const Rgba& p = previous.At(x, y);
    // Higher sensitivity lowers the threshold: 0.14 at 0, 0.012 at 1, and about 0.063 at 0.6.
    const float thr = ref::Mix(0.14f, 0.012f, sens);
    // Full response comes at 0.05 for threshold 0.012 and at 0.37 for 0.14. Warm-up zeroes the raw
    // motion but leaves the old trail to decay.
    const float raw = ref::Smoothstep(thr, thr * 2.5f + 0.02f, std::fabs(lc - p[2])) * (warm ? 1.0f : 0.0f);
    // The mean of the four direct neighbours; clamping repeats the border texel, so the trail does
    // not darken at the edges.
    const float nb = 0.25f * (previous.Clamped(x + 1, y)[0] + previous.Clamped(x - 1, y)[0] +
                                 previous.Clamped(x, y + 1)[0] + previous.Clamped(x, y - 1)[0]);
    // New motion raises the trail at once, while without it the trail moves halfway to its
    // neighbours' mean and then shrinks by decay. The maximum keeps the trail from ever lying
    // below the raw motion.
    return { std::max(raw, ref::Mix(p[0], nb, 0.5f) * decay), raw, lc, 1.0f };
}

TEST_F(MotionAnalysisGLTest, MotionFieldRespondsAboveTheSensitivityThresholdAndKeepsAFadingTrail)
{
    const int w = 8, h = 4;
    // Luma changes per field texel, spanning both ramps: 0.012 ... 0.05 at
    // sensitivity 1 and 0.14 ... 0.37 at sensitivity 0.
    const float changes[] = { 0.0f,  0.011f, 0.02f, 0.03f, -0.04f, 0.06f, 0.1f,  -0.13f,
                              0.15f, 0.2f,   0.25f, -0.3f, 0.36f,  0.4f,  0.07f, 0.005f };
    // The fixed seed makes the picture and trail the same on each run.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    FloatImage picture(2 * w, 2 * h);
    for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x)
            picture.At(x, y) = Grey(0.45f + 0.1f * unit(random));
    // Quantising comes before the history is built, because the history's luma is derived from
    // this picture and must match what the shader samples. Otherwise the planned changes would
    // shift by the rounding.
    picture = Quantised8(picture);
    FloatImage history(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            history.At(x, y) = { unit(random), 0.0f, FieldLuma(picture, x, y) - changes[(y * w + x) % 16], 1.0f };

    host::GlTexture input = MakeInput(picture);
    TestTarget previous(w, h, GL_RGBA16F);
    TestTarget out(w, h, GL_RGBA16F);
    Upload(previous.target, history);
    // The reference reads the history back, so it starts from the same half-float values as the
    // shader.
    const FloatImage stored = Read(previous.target);
    const PassProgram pass = Build(glsl::motion_field_fs);

    struct Run {
        float sens, motionDecay, dt;
        bool warm;
    };
    // The runs cover both ends of the sensitivity, a value between them, a decay of 0 that leaves
    // no trail, and a warm-up run.
    const Run runs[] = {
        { 1.0f, 0.9f, 1.0f / 60.0f, true }, { 0.0f, 0.9f, 1.0f / 30.0f, true }, { 0.6f, 0.92f, 1.0f / 60.0f, true },
        { 1.0f, 0.0f, 1.0f / 60.0f, true }, { 1.0f, 0.9f, 1.0f / 60.0f, false },
    };
    for (const Run& run : runs) {
        passes::MotionFieldInputs in;
        in.input = { input.Handle(), 1.0f, 1.0f };
        in.previous = previous.target.Texture();
        in.sens = run.sens;
        in.decay = passes::TrailDecay(run.motionDecay, run.dt);
        in.warm = run.warm;
        passes::DrawMotionField(pass, out.target, in);
        const FloatImage result = Read(out.target);

        // Computed apart from TrailDecay, so that the conversion to the frame time is tested
        // together with the shader.
        const float decay = static_cast<float>(ref::PerFrame(run.motionDecay, run.dt));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Rgba expected = MotionTexel(picture, stored, x, y, run.sens, decay, run.warm);
                for (int ch = 0; ch < 4; ++ch)
                    EXPECT_NEAR(result.At(x, y)[ch], expected[ch], 2e-3f)
                        << "sens " << run.sens << " decay " << run.motionDecay << " dt " << run.dt
                        << (run.warm ? "" : " warming up") << " at " << x << ", " << y << " channel " << ch;
            }
        }
        // The texel index y * 8 + x picks the change: (1, 0) has 0.011 and (5, 0) has 0.06.
        if (run.sens == 1.0f && run.warm) {
            EXPECT_EQ(result.At(1, 0)[1], 0.0f) << "0.011 is below the threshold 0.012";
            EXPECT_NEAR(result.At(5, 0)[1], 1.0f, 1e-3f) << "0.06 is past full response at 0.05";
        }
        // Here (7, 0) has -0.13, (5, 1) is entry 13 with 0.4, and (2, 1) is entry 10 with 0.25.
        // The last is inside the ramp from 0.14 to 0.37 and gives about 0.47.
        if (run.sens == 0.0f) {
            EXPECT_EQ(result.At(7, 0)[1], 0.0f) << "0.13 is below the threshold 0.14";
            EXPECT_NEAR(result.At(5, 1)[1], 1.0f, 1e-3f) << "0.4 is past full response at 0.37";
            EXPECT_GT(result.At(2, 1)[1], 0.05f);
            EXPECT_LT(result.At(2, 1)[1], 0.95f);
        }
        // Texel (0, 0) has no luma change, so only its random old trail could make r nonzero.
        if (run.motionDecay == 0.0f) {
            EXPECT_EQ(result.At(0, 0)[0], 0.0f) << "no trail survives a decay of 0";
        }
    }
    input.Reset();
}

TEST_F(MotionAnalysisGLTest, MotionPairShowsNoRawMotionForTwoFramesAfterItsCreation)
{
    FieldSet fields;
    FrameStep step;
    ASSERT_TRUE(fields.Ensure({ 8, 4 }, true, false, step));
    const PassProgram pass = Build(glsl::motion_field_fs);
    // The picture flips between dark and bright every frame.
    for (int frame = 0; frame < 4; ++frame) {
        // The jump of 0.6 is far past full response, which at sensitivity 0.5 comes at 0.21, so
        // only warm-up can hold the raw motion at 0.
        const FloatImage picture(16, 8, Grey(frame % 2 == 0 ? 0.2f : 0.8f));
        host::GlTexture input = MakeInput(picture);
        passes::MotionFieldInputs in;
        in.input = { input.Handle(), 1.0f, 1.0f };
        in.sens = 0.5f;
        in.decay = 0.9f;
        // The previous texture and the warm flag are not set above; the pair and its warm-up state
        // are passed here instead.
        passes::StepMotionField(pass, fields.motion, fields.motionWarm, in);
        const FloatImage result = Read(fields.motion.Newest());
        // Frame 1 already differs from frame 0 by 0.6 and must still show nothing; frame 2 is the
        // first to respond.
        if (frame < 2) {
            EXPECT_EQ(result.At(3, 2)[1], 0.0f) << "frame " << frame;
            EXPECT_EQ(result.At(3, 2)[0], 0.0f) << "the cleared trail stays empty, frame " << frame;
        } else {
            EXPECT_NEAR(result.At(3, 2)[1], 1.0f, 1e-3f) << "frame " << frame;
            EXPECT_NEAR(result.At(3, 2)[0], 1.0f, 1e-3f) << "frame " << frame;
        }
        // Checked during warm-up as well, since frame 2 can only measure its change if frame 1
        // stored its luma.
        EXPECT_NEAR(result.At(3, 2)[2], frame % 2 == 0 ? 0.2f : 0.8f, 3e-3f) << "the luma the next frame compares with";
        input.Reset();
    }
    fields.Release();
}

// The reveal's rule on the CPU, on 8-bit pictures.
FloatImage RevealReference(const FloatImage& cur, const FloatImage& prev, const FloatImage& hist, float thr, float decay,
    bool warm)
{
    const int w = cur.Width(), h = cur.Height();
    // A pixel counts as changed or not, with no ramp. Alpha is weighted by 0.8, so at the
    // threshold 0.074 used below it must change by 0.0925 where luma needs only 0.074.
    auto changed = [&](int x, int y) {
        const Rgba& c = cur.Clamped(x, y);
        const Rgba& r = prev.Clamped(x, y);
        const float d = std::max(std::fabs(ref::Luma(c[0], c[1], c[2]) - ref::Luma(r[0], r[1], r[2])),
            0.8f * std::fabs(c[3] - r[3]));
        return d >= thr ? 1.0f : 0.0f;
    };
    FloatImage out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The count includes the centre and runs from 0 to 9. Clamping counts border pixels
            // repeatedly: a lone changed corner pixel counts four times at its own position.
            float n = 0.0f;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    n += changed(x + i, y + j);
            // Two changed pixels give 0, three about 0.10, four about 0.65, and five or more give
            // 1.
            const float raw = ref::Smoothstep(2.5f, 5.0f, n) * (warm ? 1.0f : 0.0f);
            // The weights, one half plus four eighths, sum to 1, so an even trail keeps its level
            // and fades by decay alone. The taps sit two texels away.
            const float hb = 0.5f * hist.At(x, y)[0] +
                0.125f * (hist.Clamped(x + 2, y)[0] + hist.Clamped(x - 2, y)[0] + hist.Clamped(x, y + 2)[0] +
                             hist.Clamped(x, y - 2)[0]);
            out.At(x, y) = { std::max(raw, hb * decay), raw, 0.0f, 1.0f };
        }
    }
    return out;
}

TEST_F(MotionAnalysisGLTest, RevealCountsChangedNeighbourhoodsNotLonePixels)
{
    const int w = 12, h = 12;
    const FloatImage before(w, h, Grey(0.4f));
    auto withBlock = [&](int x0, int y0, int size, Rgba colour) {
        FloatImage picture = before;
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x)
                picture.At(x, y) = colour;
        return picture;
    };
    const float faint = 77.0f / 255.0f; // whole bytes, so the changes below are exact
    // The colour is black everywhere, so luma never changes and the alpha rule alone decides these
    // cases.
    FloatImage faintBefore(w, h, { 0.0f, 0.0f, 0.0f, faint });
    // The block covers 4 to 6 in both directions, so all nine pixels around (5, 5) change.
    auto alphaBlock = [&](float alpha) {
        FloatImage picture = faintBefore;
        for (int y = 4; y < 7; ++y)
            for (int x = 4; x < 7; ++x)
                picture.At(x, y)[3] = alpha;
        return picture;
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    FloatImage trail(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            trail.At(x, y) = { unit(random), 0.0f, 0.0f, 1.0f };
    const FloatImage noTrail(w, h, { 0.0f, 0.0f, 0.0f, 1.0f });

    struct Case {
        const char* what;
        FloatImage previous, current, history;
        float centre; // raw change expected at (5, 5)
    };
    const float step = 0.4f; // 102 / 255
    // With the threshold at 0.074, luma steps of 20/255 (0.078) and 18/255 (0.071) fall on either
    // side. So do alpha steps of 24/255 and 23/255, which weigh 0.0753 and 0.0722.
    const Case cases[] = {
        { "one changed pixel", before, withBlock(5, 5, 1, Grey(0.9f)), noTrail, 0.0f },
        { "a changed 3 x 3 block", before, withBlock(4, 4, 3, Grey(0.9f)), noTrail, 1.0f },
        { "a luma change of 20/255 counts", before, withBlock(4, 4, 3, Grey(step + 20.0f / 255.0f)), noTrail, 1.0f },
        { "a luma change of 18/255 does not", before, withBlock(4, 4, 3, Grey(step + 18.0f / 255.0f)), noTrail, 0.0f },
        { "an alpha change of 24/255 counts", faintBefore, alphaBlock(faint + 24.0f / 255.0f), noTrail, 1.0f },
        { "an alpha change of 23/255 does not", faintBefore, alphaBlock(faint + 23.0f / 255.0f), noTrail, 0.0f },
        { "a still picture keeps a fading trail", before, before, trail, 0.0f },
    };

    TestTarget cur(w, h, GL_RGBA8);
    TestTarget prev(w, h, GL_RGBA8);
    TestTarget hist(w, h, GL_RGBA8);
    TestTarget out(w, h, GL_RGBA8);
    const PassProgram pass = Build(glsl::reveal_fs);
    for (const Case& c : cases) {
        for (const float dt : { 1.0f / 60.0f, 1.0f / 30.0f }) {
            Upload(prev.target, c.previous);
            Upload(cur.target, c.current);
            Upload(hist.target, c.history);
            passes::RevealInputs in;
            in.current = cur.target.Texture();
            in.previous = prev.target.Texture();
            in.history = hist.target.Texture();
            in.thr = passes::RevealThreshold(0.6f);
            in.decay = passes::TrailDecay(0.92f, dt);
            in.warm = true;
            passes::DrawReveal(pass, out.target, in);
            const FloatImage result = Read(out.target);

            // The reference works on the textures as read back, so both sides start from the same
            // 8-bit values. The threshold is spelled out for the 0.6 given to RevealThreshold.
            const FloatImage expected = RevealReference(Read(cur.target), Read(prev.target), Read(hist.target),
                0.14f - 0.11f * 0.6f, static_cast<float>(ref::PerFrame(0.92, dt)), true);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int ch = 0; ch < 4; ++ch)
                        ASSERT_NEAR(result.At(x, y)[ch], expected.At(x, y)[ch], 1.01f / 255.0f)
                            << c.what << ", dt " << dt << " at " << x << ", " << y << " channel " << ch;
            // Only the raw channel is checked here, so the fading trail case also expects 0.
            EXPECT_NEAR(result.At(5, 5)[1], c.centre, 1.01f / 255.0f) << c.what;
        }
    }
}

} // namespace
} // namespace fx::test
