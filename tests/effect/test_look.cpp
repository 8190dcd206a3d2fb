// The liquid dissolve's look, through the plug-in as a host drives it.
#include "tests/effect/LookFixture.h"

#include <cmath>
#include <limits>

namespace fx::test {
namespace {

float MaxAbsDifference(const Picture& a, const Picture& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        worst = std::max(worst, std::fabs(a.rgba[i] - b.rgba[i]));
    return worst;
}

TEST_F(LookTest, TransparentInputGivesTransparentOutput)
{
    const Picture out = Render(TransparentFrame(kWidth, kHeight));
    EXPECT_EQ(Share(out, [](const float* p) { return p[0] + p[1] + p[2] + p[3] > 1e-6f; }), 0.0);
}

TEST_F(LookTest, MixZeroGivesTheInput)
{
    Set({ { "Mix", 0.0f } });
    const auto input = DiscFigure(kWidth, kHeight);
    const Picture out = Render(input);
    float worst = 0.0f;
    for (size_t i = 0; i < input.size(); ++i)
        worst = std::max(worst, std::fabs(out.rgba[i] - static_cast<float>(input[i]) / 255.0f));
    EXPECT_LT(worst, 1.5f / 255.0f);
}

TEST_F(LookTest, DissolveMovesTheFrontAcrossTheBody)
{
    const auto input = DiscFigure(kWidth, kHeight);
    const auto inBody = [&](auto predicate) {
        return [predicate](const float* p) { return p[3] > 0.9f && predicate(p); };
    };
    Set({ { "Dissolve", 0.0f }, { "Particles", 0.0f } });
    const Picture none = Render(input);
    Set({ { "Dissolve", 1.0f } });
    const Picture all = Render(input);
    const double bodyShare = Share(none, [](const float* p) { return p[3] > 0.9f; });
    ASSERT_GT(bodyShare, 0.15);
    const double darkAtZero = Share(none, inBody(IsDark)) / bodyShare;
    const double liquidAtOne = Share(all, inBody(IsLiquid)) / bodyShare;
    EXPECT_GT(darkAtZero, 0.6) << "Dissolve 0 leaves most of the body dark";
    EXPECT_GT(liquidAtOne, 0.85) << "Dissolve 1 turns nearly all of it to liquid";
}

TEST_F(LookTest, OppositeDirectionsPutTheLiquidOnOppositeSides)
{
    Set({ { "Scope", 0.0f }, { "Dissolve", 0.35f }, { "Particles", 0.0f } }); // full frame: all body
    const auto input = DiscFigure(kWidth, kHeight);
    Set({ { "Direction", 0.0f } });
    const Picture right = Render(input);
    Set({ { "Direction", 180.0f } });
    const Picture left = Render(input);
    const int third = kWidth / 3;
    EXPECT_GT(Share(right, IsLiquid, 2 * third, kWidth), Share(right, IsLiquid, 0, third) + 0.3);
    EXPECT_GT(Share(left, IsLiquid, 0, third), Share(left, IsLiquid, 2 * third, kWidth) + 0.3);
}

TEST_F(LookTest, FullFrameScopeCoversTheFrameWithTheBody)
{
    Set({ { "Scope", 0.0f } });
    const Picture out = Render(TransparentFrame(kWidth, kHeight));
    EXPECT_GT(Share(out, [](const float* p) { return p[3] > 0.99f; }), 0.99);
}

// Sparkles re-roll six times a second on unscaled time, so at Speed 0 any
// change between two times is a sparkle.
TEST_F(LookTest, SpeedZeroHoldsTheLiquidAndOnlySparklesChange)
{
    const auto input = DiscFigure(kWidth, kHeight);
    Set({ { "Speed", 0.0f }, { "Particles", 0.0f } });
    const Picture a = Render(input, 1.0);
    const Picture b = Render(input, 7.3);
    EXPECT_LT(MaxAbsDifference(a, b), 1e-4f) << "Particles 0 lights no sparkle, and nothing else moves";

    Set({ { "Particles", 1.0f } });
    const Picture c = Render(input, 1.0);
    const Picture d = Render(input, 7.3);
    EXPECT_GT(MaxAbsDifference(c, d), 0.1f) << "sparkles re-roll on unscaled time";
}

// The main program reads the inertia-displaced coordinate: once the body has
// moved, the picture lags behind it in proportion to Inertia. A still body
// has no displacement, so Inertia changes nothing there.
TEST_F(LookTest, TheLookRidesTheBodyWithInertia)
{
    std::vector<std::vector<std::uint8_t>> moving, resting;
    for (int i = 0; i < 16; ++i) {
        moving.push_back(DiscFigure(kWidth, kHeight, 0.3f + 0.025f * static_cast<float>(std::min(i, 12)), 0.3f));
        resting.push_back(DiscFigure(kWidth, kHeight, 0.5f, 0.3f));
    }
    // Two fresh instances see the same frames, one with Inertia 0, one with 2.
    const auto rideDifference = [&](const std::vector<std::vector<std::uint8_t>>& inputs) {
        FFInstanceID fixedInstance = Host().InstantiateGl(Viewport(kWidth, kHeight));
        FFInstanceID ridingInstance = Host().InstantiateGl(Viewport(kWidth, kHeight));
        EXPECT_TRUE(fixedInstance && ridingInstance);
        Set({ { "Inertia", 0.0f } }, fixedInstance);
        Set({ { "Inertia", 2.0f } }, ridingInstance);
        const Picture fixed = RenderSequence(fixedInstance, inputs, 3.0);
        const Picture riding = RenderSequence(ridingInstance, inputs, 3.0);
        Host().DeinstantiateGl(fixedInstance);
        Host().DeinstantiateGl(ridingInstance);
        return MaxAbsDifference(fixed, riding);
    };
    const float restingDifference = rideDifference(resting);
    const float movingDifference = rideDifference(moving);
    EXPECT_LT(restingDifference, 1e-4f) << "a still body does not ride";
    EXPECT_GT(movingDifference, 0.2f) << "a body that moved and stopped carries the look past it";
}

TEST_F(LookTest, EveryPixelIsValidPremultipliedColourUnderExtremeParameters)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::map<std::string, float>> settings = {
        { { "Dissolve", 5.0f }, { "Direction", -720.0f }, { "Streak", 3.0f }, { "Scale", 1000.0f } },
        { { "Dissolve", nan }, { "Scale", 0.0f }, { "Speed", inf }, { "Gloss", -4.0f } },
        { { "Particles", inf }, { "Volume_3D", nan }, { "Mix", 2.0f }, { "Direction", inf } },
        { { "Mix", -1.0f }, { "Volume_3D", 1.0f }, { "Inertia", nan }, { "Luma_Key", inf } },
        { { "Scale", -inf }, { "Streak", nan }, { "Motion_Mode", 1.0f }, { "Motion", nan }, { "Edge_Smooth", inf } },
    };
    const auto input = DiscFigure(kWidth, kHeight);
    for (size_t i = 0; i < settings.size(); ++i) {
        Set(settings[i]);
        const Picture out = Render(input);
        const double bad = Share(out, [](const float* p) {
            for (int c = 0; c < 4; ++c)
                if (!std::isfinite(p[c]) || p[c] < 0.0f)
                    return true;
            return p[3] > 1.0f + 1e-5f || p[0] > p[3] + 1e-5f || p[1] > p[3] + 1e-5f || p[2] > p[3] + 1e-5f;
        });
        EXPECT_EQ(bad, 0.0) << "setting " << i;
    }
}

} // namespace
} // namespace fx::test
