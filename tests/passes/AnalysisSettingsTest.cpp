// The uniform values the analysis passes get from the parameters and the
// frame step, checked against their definitions (CPU only).
#include "passes/InputStabiliser.h"
#include "passes/MaskField.h"
#include "passes/MotionAnalysis.h"
#include "passes/TimeRates.h"
#include "tests/passes/Reference.h"

#include <gtest/gtest.h>

#include <limits>

namespace fx::test {
namespace {

using namespace fx::passes;

// Checks on the CPU the pure functions that turn parameters and a frame time into pass uniforms.
// The expected numbers are worked out by hand or through ref::PerFrame, so a changed constant or
// clamp fails here. Smoothing and decay are defined per sixtieth of a second and raised to the
// power dt * 60, which keeps them equal across frame rates.
constexpr float k60 = 1.0f / 60.0f;
constexpr float k30 = 1.0f / 30.0f;

TEST(AnalysisSettingsTest, StabiliserSmoothingLastsTheSameTimeAtAnyFrameRate)
{
    // The share kept per sixtieth is 0.9 * 0.8 = 0.72, leaving 0.28; a thirtieth keeps 0.72 * 0.72
    // = 0.5184, leaving 0.4816.
    EXPECT_NEAR(StabiliserAmin(0.8f, k60), 0.28f, 1e-6f);
    EXPECT_NEAR(StabiliserAmin(0.8f, k30), 0.4816f, 1e-6f);
    // Two frames at 60 keep what one frame at 30 keeps.
    const float keep60 = 1.0f - StabiliserAmin(0.5f, k60);
    EXPECT_NEAR(keep60 * keep60, 1.0f - StabiliserAmin(0.5f, k30), 1e-6f);
    for (float dt : { 1.0f / 240.0f, k60, k30, 1.0f / 15.0f }) {
        EXPECT_NEAR(StabiliserAmin(0.7f, dt), 1.0 - ref::PerFrame(0.63, dt), 1e-6) << dt;
        EXPECT_EQ(StabiliserAmin(0.0f, dt), 1.0f) << "no smoothing at Edge_Smooth 0";
    }
    EXPECT_EQ(StabiliserAmin(-0.5f, k60), 1.0f);
    // NaN fails every ordered comparison, so it must be caught explicitly or by a comparison
    // written to reject it; the result is then no smoothing.
    EXPECT_EQ(StabiliserAmin(std::numeric_limits<float>::quiet_NaN(), k60), 1.0f);
}

TEST(AnalysisSettingsTest, MaskFieldFollowsTheInputAtOnceFromEdgeSmooth0001Down)
{
    EXPECT_EQ(FieldAmin(0.0f, k60), 1.0f);
    EXPECT_EQ(FieldAmin(0.001f, k60), 1.0f);
    // Just above the cutoff the usual formula applies again: 0.9 * 0.002 = 0.0018 is kept.
    EXPECT_NEAR(FieldAmin(0.002f, k60), 1.0 - 0.0018, 1e-6);
    EXPECT_NEAR(FieldAmin(0.8f, k60), 0.28f, 1e-6f);
    EXPECT_NEAR(FieldAmin(0.8f, k30), 0.4816f, 1e-6f);
}

TEST(AnalysisSettingsTest, TrailDecayIsTheShareKeptPerSixtiethClampedBelowOne)
{
    struct Case {
        float motionDecay, dt;
        double expected;
    };
    // The clamp to 0..0.999 comes before the power, so 5.0 over a thirtieth gives 0.999 squared,
    // not 0.999.
    const Case cases[] = {
        { 0.9f, k60, 0.9 },           { 0.9f, k30, 0.81 },          { 0.92f, k30, 0.92 * 0.92 },
        { 0.0f, k60, 0.0 },           { 1.0f, k60, 0.999 },         { 5.0f, k30, 0.999 * 0.999 },
        { -0.3f, k60, 0.0 },          { 0.5f, 1.0f / 240.0f, std::sqrt(std::sqrt(0.5)) },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TrailDecay(c.motionDecay, c.dt), c.expected, 1e-6) << c.motionDecay << " at " << c.dt;
}

TEST(AnalysisSettingsTest, RevealThresholdFallsWithSensitivity)
{
    // Linear in the sensitivity: 0.14 - 0.11 * 0.6 = 0.074.
    EXPECT_NEAR(RevealThreshold(0.6f), 0.074f, 1e-6f); // an alpha change of 0.0925
    EXPECT_NEAR(RevealThreshold(0.0f), 0.14f, 1e-6f);
    EXPECT_NEAR(RevealThreshold(1.0f), 0.03f, 1e-6f);
}

TEST(AnalysisSettingsTest, FullFrameScopeOverridesTheMaskSource)
{
    EXPECT_EQ(MaskSettingsFor(1.0f, 0.0f, 0.3f).mode, 2.0f);
    // The second argument switches at 0.5: below it the mode is 2 whatever the first argument
    // says.
    EXPECT_EQ(MaskSettingsFor(0.0f, 0.49f, 0.3f).mode, 2.0f);
    EXPECT_EQ(MaskSettingsFor(1.0f, 1.0f, 0.3f).mode, 1.0f);
    EXPECT_EQ(MaskSettingsFor(0.0f, 0.5f, 0.3f).mode, 0.0f);
    EXPECT_EQ(MaskSettingsFor(0.0f, 1.0f, 0.3f).lumaKey, 0.3f);
}

TEST(AnalysisSettingsTest, StabilisedInputIsCappedAtTheRenderSizeOnlyBelowFullScale)
{
    EXPECT_EQ(StabilisedSize({ 1920, 1080 }, { 960, 540 }, 0.5f), (Size{ 960, 540 }));
    EXPECT_EQ(StabilisedSize({ 1920, 1080 }, { 1920, 1080 }, 1.0f), (Size{ 1920, 1080 }));
    // At full scale the larger input keeps its size; at 0.75 the next case caps it on both axes.
    EXPECT_EQ(StabilisedSize({ 2048, 1024 }, { 1920, 1080 }, 1.0f), (Size{ 2048, 1024 }));
    EXPECT_EQ(StabilisedSize({ 2048, 1024 }, { 1440, 810 }, 0.75f), (Size{ 1440, 810 }));
    // Zero or negative sizes are raised to 1 per axis.
    EXPECT_EQ(StabilisedSize({ 0, -3 }, { 16, 16 }, 1.0f), (Size{ 1, 1 }));
}

} // namespace
} // namespace fx::test
