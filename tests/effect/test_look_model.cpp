// The plug-in's frame, through plugMain on the host clock, against the CPU
// model of the look for a table of parameter sets.
//
// The marble warps its own domain twice with value noise whose lattice
// values are hashes, and a hash multiplies numbers of about 100 before its
// fract(): one rounding step of that product moves a lattice value by up to
// ~2e-3, and the warps and the white ridges magnify that many times at some
// pixels. The GPU compiler may regroup a hash's arithmetic, so at those
// pixels neither the GPU nor the model has a well-defined value. A pixel is
// therefore judged only when the model gives the same colour (within
// kStable) with the product of every hash moved one single-precision step up
// and one step down; the sparkle roll's threshold is covered the same way.
// That leaves out 5 to 20 % of the pixels, the share of marble among them.
#include "tests/effect/LookFixture.h"
#include "tests/effect/LookModel.h"

#include <cmath>

namespace fx::test {
namespace {

constexpr float kStable = 4.0f / 255.0f;
constexpr float kTolerance = 4.0f / 255.0f;

// A keyed figure with relief: a body and a raised arm, their brightness
// patterned so that the gloss has slopes to catch. With `opaque` the figure
// stands on a dark, opaque background, as a source without alpha does.
std::vector<std::uint8_t> Figure(int width, int height, bool opaque)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    const float px = 1.0f / static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float X = (static_cast<float>(x) + 0.5f) * px;
            const float Y = (static_cast<float>(y) + 0.5f) * px;
            const float body = std::hypot((X - 0.85f) / 0.28f, (Y - 0.45f) / 0.38f) - 1.0f;
            const float t = std::clamp(((X - 1.05f) * 0.4f + (Y - 0.6f) * 0.25f) / (0.4f * 0.4f + 0.25f * 0.25f), 0.0f, 1.0f);
            const float arm = (std::hypot(X - 1.05f - 0.4f * t, Y - 0.6f - 0.25f * t) - 0.06f) / 0.06f;
            const float inside = -std::min(body * 0.3f, arm * 0.06f); // about a distance in picture heights
            const float a = std::clamp(inside / (2.0f * px) + 0.5f, 0.0f, 1.0f);
            const float shade = 0.55f + 0.35f * std::sin(X * 40.0f) * std::sin(Y * 25.0f);
            const float figure[3] = { 0.85f * shade, 0.6f * shade, 0.5f * shade };
            const float ground[3] = { 0.05f, 0.05f, 0.08f };
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const float v = opaque ? figure[c] * a + ground[c] * (1.0f - a) : figure[c] * a;
                p[c] = static_cast<std::uint8_t>(std::lround(v * 255.0f));
            }
            p[3] = static_cast<std::uint8_t>(opaque ? 255 : std::lround(a * 255.0f));
        }
    }
    return pixels;
}

struct ModelCase {
    const char* name;
    look::Parameters parameters;
    bool opaque = false;
    double hostTime = 1.0;
};

const ModelCase kCases[] = {
    { "defaults", {} },
    { "streak along the vertical, fast", { { "Streak", 1.0f }, { "Direction", 90.0f }, { "Speed", 1.5f } }, false, 7.0 },
    { "big round swirls", { { "Scale", 1.0f }, { "Streak", 0.0f }, { "Direction", 200.0f } } },
    { "dissolve low", { { "Dissolve", 0.15f } } },
    { "dissolve high", { { "Dissolve", 0.95f }, { "Direction", 160.0f } } },
    { "particles full", { { "Particles", 1.0f }, { "Dissolve", 0.4f } }, false, 2.5 },
    { "volume and full gloss", { { "Volume_3D", 1.0f }, { "Gloss", 1.0f } } },
    { "half mix", { { "Mix", 0.5f } } },
    { "luma key", { { "Mask_Source", 1.0f }, { "Luma_Key", 0.3f } }, true },
    { "full frame", { { "Scope", 0.0f }, { "Dissolve", 0.3f } }, true },
};

float Difference(const float* a, const float* b, int first, int last)
{
    float worst = 0.0f;
    for (int c = first; c <= last; ++c)
        worst = std::max(worst, std::fabs(a[c] - b[c]));
    return worst;
}

// Each case runs on a fresh instance, so no field history carries over from
// the case before; the fixture's own instance keeps the programs in the cache.
// For a still input the first frame is already the steady state the model
// describes (the warm-up passes the fields through and zeroes the physics),
// and one frame is all the analysis passes need to cost.
TEST_F(LookTest, MostStablePixelsAgreeWithTheModelAndAlphaEverywhere)
{
    const int pixels = kWidth * kHeight;
    for (const ModelCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> input = Figure(kWidth, kHeight, c.opaque);
        FFInstanceID fresh = Host().InstantiateGl(Viewport(kWidth, kHeight));
        ASSERT_NE(fresh, nullptr);
        Set(c.parameters, fresh);
        const Picture gpu = RenderSequence(fresh, { input }, c.hostTime);
        EXPECT_EQ(Host().DeinstantiateGl(fresh), FF_SUCCESS);
        const float time = static_cast<float>(std::fmod(lastTime, 4096.0));

        const look::ModelInput in{ kWidth, kHeight, &input };
        const std::vector<float> model = look::ModelFrame(in, time, c.parameters);
        const std::vector<float> up = look::ModelFrame(in, time, c.parameters, 1);
        const std::vector<float> down = look::ModelFrame(in, time, c.parameters, -1);

        int judged = 0, colourMisses = 0, alphaMisses = 0;
        float worst = 0.0f;
        int worstAt = 0;
        for (int i = 0; i < pixels; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * 4;
            if (Difference(&model[at], &up[at], 0, 3) > kStable || Difference(&model[at], &down[at], 0, 3) > kStable)
                continue;
            ++judged;
            const float colour = Difference(&gpu.rgba[at], &model[at], 0, 2);
            colourMisses += colour > kTolerance ? 1 : 0;
            alphaMisses += Difference(&gpu.rgba[at], &model[at], 3, 3) > kTolerance ? 1 : 0;
            if (colour > worst) {
                worst = colour;
                worstAt = i;
            }
        }
        const float* g = &gpu.rgba[static_cast<std::size_t>(worstAt) * 4];
        const float* m = &model[static_cast<std::size_t>(worstAt) * 4];
        EXPECT_GE(judged, pixels * 3 / 4) << "too few pixels are stable to say much";
        EXPECT_LE(colourMisses, judged / 100)
            << colourMisses << " of " << judged << " judged pixels differ by more than 4/255; worst at ("
            << worstAt % kWidth << ", " << worstAt / kWidth << "): plug-in (" << g[0] << ", " << g[1] << ", "
            << g[2] << ", " << g[3] << "), model (" << m[0] << ", " << m[1] << ", " << m[2] << ", " << m[3] << ")";
        EXPECT_EQ(alphaMisses, 0);
    }
}

} // namespace
} // namespace fx::test
