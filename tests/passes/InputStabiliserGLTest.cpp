// The two stabiliser programs on small synthetic pictures, compared with the
// stabiliser rule evaluated on the CPU.
#include "FrameworkShaders.h"
#include "passes/InputStabiliser.h"
#include "passes/TimeRates.h"
#include "tests/passes/PassTestKit.h"
#include "tests/passes/Reference.h"

#include <cmath>

namespace fx::test {
namespace {

using passes::AlphaStabiliserInputs;
using passes::ChannelStabiliserInputs;

// Adds nothing to its base and exists to give these tests their own suite name; context, quad and
// Build come from PassGlTest.
class InputStabiliserGLTest : public PassGlTest {};

// The case table is written in straight colour but the textures hold premultiplied colour: (1,
// 0.5, 0) at alpha 0.25 becomes (0.25, 0.125, 0, 0.25).
Rgba Premultiplied(Rgba straight)
{
    return { straight[0] * straight[3], straight[1] * straight[3], straight[2] * straight[3], straight[3] };
}

// CPU reference for one texel, with c the current and p the previous premultiplied value. Alpha is
// settled first, then a straight colour is chosen and multiplied by that alpha, so the colour
// never fades on its own.
Rgba AlphaStabilised(const Rgba& c, const Rgba& p, float amin, bool warm)
{
    // The smoothstep reaches 1 at a change of 0.45, so adding amin can pass 1; the clamp keeps the
    // mix from overshooting the current alpha.
    const float k = ref::Clamp01(amin + ref::Smoothstep(0.1f, 0.45f, std::fabs(c[3] - p[3])));
    const float a = warm ? ref::Mix(p[3], c[3], k) : c[3];
    Rgba colour = { 0.0f, 0.0f, 0.0f, 0.0f };
    // The current colour counts only above alpha 0.02, which 5/255 (0.0196) just misses and 0.1
    // clears. Below that the previous colour is used if it has alpha to divide by, otherwise
    // black. Both limits also keep the divisions away from zero.
    if (c[3] > 0.02f)
        colour = { c[0] / c[3], c[1] / c[3], c[2] / c[3], 0.0f };
    else if (p[3] > 1e-3f)
        colour = { p[0] / p[3], p[1] / p[3], p[2] / p[3], 0.0f };
    return { colour[0] * a, colour[1] * a, colour[2] * a, a };
}

struct AlphaCase {
    const char* what;
    Rgba previous; // straight colour, alpha
    Rgba current;
};

// The test addresses rows 0, 1, 4 and 6 by index for its extra checks, so new cases belong at the
// end.
const AlphaCase kAlphaCases[] = {
    { "real change 0.9 to 0.3", { 0.2f, 0.6f, 1.0f, 0.9f }, { 0.2f, 0.6f, 1.0f, 0.3f } },
    { "flicker up 0.90 to 0.95", { 0.8f, 0.4f, 0.2f, 0.90f }, { 0.8f, 0.4f, 0.2f, 0.95f } },
    { "flicker down 0.95 to 0.90", { 0.8f, 0.4f, 0.2f, 0.95f }, { 0.8f, 0.4f, 0.2f, 0.90f } },
    { "in-between change 0.5 to 0.75", { 0.5f, 0.5f, 0.5f, 0.5f }, { 0.1f, 0.9f, 0.3f, 0.75f } },
    { "dropped by the key", { 1.0f, 0.5f, 0.0f, 0.25f }, { 0.0f, 0.0f, 0.0f, 0.0f } },
    { "nearly dropped", { 0.0f, 1.0f, 1.0f, 0.6f }, { 1.0f, 1.0f, 1.0f, 5.0f / 255.0f } },
    { "transparent in both", { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } },
    { "appearing", { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.3f, 0.9f, 0.1f, 0.6f } },
    { "faint with no colour to keep", { 0.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 3.0f / 255.0f } },
    { "faint but still keyed keeps its own colour", { 1.0f, 0.0f, 0.0f, 0.8f }, { 0.2f, 1.0f, 0.4f, 0.1f } },
};
constexpr int kAlphaCaseCount = static_cast<int>(sizeof(kAlphaCases) / sizeof(kAlphaCases[0]));

TEST_F(InputStabiliserGLTest, AlphaStabiliserSmoothsFlickerTakesOverRealChangesAndKeepsDroppedColour)
{
    // Each case is one texel of a single-row picture, so one draw covers the whole table.
    FloatImage previous(kAlphaCaseCount, 1);
    FloatImage current(kAlphaCaseCount, 1);
    for (int i = 0; i < kAlphaCaseCount; ++i) {
        previous.At(i, 0) = Premultiplied(kAlphaCases[i].previous);
        current.At(i, 0) = Premultiplied(kAlphaCases[i].current);
    }
    // What the 8-bit textures hold is what the rule works on.
    previous = Quantised8(previous);
    current = Quantised8(current);
    host::GlTexture input = MakeInput(current);
    ASSERT_TRUE(input.Valid());
    TestTarget remembered(kAlphaCaseCount, 1, GL_RGBA8);
    TestTarget out(kAlphaCaseCount, 1, GL_RGBA8);
    Upload(remembered.target, previous);
    const PassProgram pass = Build(glsl::alpha_stabiliser_fs);

    struct Run {
        float edgeSmooth, dt;
        bool warm;
    };
    // The same strength at two frame times checks the time conversion, 1.0 checks the strongest
    // smoothing, and the last run checks warm-up. The remembered texture is not drawn to, so each
    // run starts from the same past.
    for (const Run run : { Run{ 0.8f, 1.0f / 60.0f, true }, Run{ 0.8f, 1.0f / 30.0f, true },
             Run{ 1.0f, 1.0f / 60.0f, true }, Run{ 0.8f, 1.0f / 60.0f, false } }) {
        AlphaStabiliserInputs in;
        in.input = input.Handle();
        in.previous = remembered.target.Texture();
        in.amin = passes::StabiliserAmin(run.edgeSmooth, run.dt);
        in.warm = run.warm;
        passes::DrawAlphaStabiliser(pass, out.target, in);
        const FloatImage result = Read(out.target);

        // Worked out apart from in.amin, so an error in StabiliserAmin shows up as a mismatch with
        // the drawn result.
        const float amin = static_cast<float>(1.0 - ref::PerFrame(0.9 * run.edgeSmooth, run.dt));
        for (int i = 0; i < kAlphaCaseCount; ++i) {
            const Rgba expected = AlphaStabilised(current.At(i, 0), previous.At(i, 0), amin, run.warm);
            // The tolerance is one 8-bit step plus a little room for float error.
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(result.At(i, 0)[c], expected[c], 1.01f / 255.0f)
                    << kAlphaCases[i].what << ", channel " << c << ", Edge_Smooth " << run.edgeSmooth << ", dt "
                    << run.dt << (run.warm ? "" : ", warming up");
        }
        if (run.warm) {
            // The alpha change of 0.6 lies past the ramp's end at 0.45, so k is 1 whatever amin
            // is.
            EXPECT_NEAR(result.At(0, 0)[3], 0.3f, 1.01f / 255.0f) << "a real change is taken over at once";
            // A change of 0.05 lies below the ramp's start at 0.1, so k is amin alone and the
            // result must fall strictly between old and new alpha.
            EXPECT_GT(result.At(1, 0)[3], 0.90f + 0.5f / 255.0f) << "flicker is smoothed, not frozen";
            EXPECT_LT(result.At(1, 0)[3], 0.95f - 4.0f / 255.0f) << "flicker is smoothed";
            // Orange (1, 0.5, 0) fading out, not black.
            EXPECT_GT(result.At(4, 0)[0], 0.02f) << "a dropped pixel keeps its colour while it fades";
            EXPECT_NEAR(result.At(4, 0)[1], 0.5f * result.At(4, 0)[0], 1.01f / 255.0f);
        } else {
            EXPECT_NEAR(result.At(1, 0)[3], 0.95f, 1.01f / 255.0f) << "warming up passes the alpha through";
        }
        EXPECT_EQ(result.At(6, 0), (Rgba{ 0.0f, 0.0f, 0.0f, 0.0f })) << "transparent stays transparent black";
    }
    input.Reset();
}

TEST_F(InputStabiliserGLTest, ChannelStabiliserBlendsEachChannelByItsOwnChange)
{
    // One texel per row of deltas; the four channels of a texel change by
    // different amounts: below 0.06, inside the ramp, and 0.35 or more.
    const Rgba deltas[] = {
        { 0.0f, 0.03f, -0.05f, 0.06f },
        { 0.1f, -0.2f, 0.3f, -0.34f },
        { 0.35f, -0.4f, 0.45f, -0.5f },
    };
    const int count = static_cast<int>(sizeof(deltas) / sizeof(deltas[0]));
    // A base of 0.5 leaves room for the largest deltas: -0.5 lands on 0 and 0.45 on 0.95.
    FloatImage previous(count, 1, { 0.5f, 0.5f, 0.5f, 0.5f });
    FloatImage current(count, 1);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            current.At(i, 0)[c] = 0.5f + deltas[i][c];
    // Half-float targets avoid 8-bit rounding, which would be larger than the 1e-3 tolerance used
    // below.
    TestTarget cur(count, 1, GL_RGBA16F);
    TestTarget prev(count, 1, GL_RGBA16F);
    TestTarget out(count, 1, GL_RGBA16F);
    Upload(cur.target, current);
    Upload(prev.target, previous);
    const PassProgram pass = Build(glsl::channel_stabiliser_fs);

    for (const float dt : { 1.0f / 60.0f, 1.0f / 30.0f }) {
        for (const bool warm : { true, false }) {
            ChannelStabiliserInputs in;
            in.current = cur.target.Texture();
            in.previous = prev.target.Texture();
            in.amin = passes::FieldAmin(0.8f, dt);
            in.warm = warm;
            passes::DrawChannelStabiliser(pass, out.target, in);
            const FloatImage result = Read(out.target);

            // 0.72 is 0.9 times the strength 0.8 handed to FieldAmin.
            const float amin = static_cast<float>(1.0 - ref::PerFrame(0.72, dt));
            for (int i = 0; i < count; ++i) {
                for (int c = 0; c < 4; ++c) {
                    const float p = previous.At(i, 0)[c];
                    const float n = current.At(i, 0)[c];
                    // Each channel gets its own k. A change of 0.2 is 0.48 of the way up the ramp,
                    // which smoothstep turns into about 0.47 before amin is added.
                    const float k = ref::Clamp01(amin + ref::Smoothstep(0.06f, 0.35f, std::fabs(n - p)));
                    const float expected = warm ? ref::Mix(p, n, k) : n;
                    EXPECT_NEAR(result.At(i, 0)[c], expected, 1e-3f)
                        << "texel " << i << " channel " << c << " dt " << dt << (warm ? "" : " warming up");
                }
            }
            if (warm) {
                EXPECT_NEAR(result.At(2, 0)[0], 0.85f, 1e-3f) << "a jump of 0.35 is taken over";
                // The change of 0.03 stays under the ramp, so this bound holds as long as amin is
                // below 0.6 at both frame times.
                EXPECT_LT(result.At(0, 0)[1], 0.5f + 0.03f * 0.6f) << "a small change is smoothed";
            }
        }
    }
}

} // namespace
} // namespace fx::test
