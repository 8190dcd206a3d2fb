// Motion mode on the synthetic performer: the effect shows where the figure
// moves, the input where it stands still.
#include "tests/effect/LookFixture.h"

#include "tools/imageio/SyntheticPerformer.h"

#include <cmath>

namespace fx::test {
namespace {

TEST_F(LookTest, MotionModeShowsTheEffectWhereThePerformerMoves)
{
    constexpr int kFrames = 24;
    constexpr double kFps = 24.0;
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < kFrames; ++i)
        frames.push_back(imageio::SyntheticPerformer(kWidth, kHeight, 2.0 + i / kFps, 7));

    const Picture everywhere = RenderSequence(instance, frames, 2.0); // "No Motion"
    FFInstanceID revealing = Host().InstantiateGl(Viewport(kWidth, kHeight));
    ASSERT_NE(revealing, nullptr);
    Set({ { "Motion_Mode", 1.0f } }, revealing); // "Motion"
    const Picture out = RenderSequence(revealing, frames, 2.0);
    EXPECT_EQ(Host().DeinstantiateGl(revealing), FF_SUCCESS);
    const std::vector<std::uint8_t>& last = frames.back();

    // Opaque pixels of the figure that changed in the last frames, and ones
    // that stayed the same over all of them.
    double movingError = 0.0, stillError = 0.0, stillErrorWithoutMotionMode = 0.0;
    int moving = 0, still = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
            if (last[i + 3] < 250)
                continue;
            int recentChange = 0, anyChange = 0;
            for (int f = 1; f < kFrames; ++f) {
                int change = 0;
                for (int c = 0; c < 4; ++c)
                    change = std::max(change, std::abs(frames[f][i + c] - frames[f - 1][i + c]));
                anyChange = std::max(anyChange, change);
                if (f >= kFrames - 3)
                    recentChange = std::max(recentChange, change);
            }
            double error = 0.0, errorEverywhere = 0.0;
            for (int c = 0; c < 4; ++c) {
                error += std::fabs(out.rgba[i + c] - last[i + c] / 255.0f);
                errorEverywhere += std::fabs(everywhere.rgba[i + c] - last[i + c] / 255.0f);
            }
            if (recentChange > 60) {
                movingError += error;
                ++moving;
            } else if (anyChange <= 2) {
                stillError += error;
                stillErrorWithoutMotionMode += errorEverywhere;
                ++still;
            }
        }
    }
    ASSERT_GT(moving, 20) << "the performer should move";
    ASSERT_GT(still, 20) << "parts of the performer should stand still";
    // The key's flicker is smoothed by the stabiliser, so still parts match the
    // input to within a few levels.
    EXPECT_LT(stillError / still, 0.06) << "still parts show the input";
    EXPECT_GT(movingError / moving, 5.0 * stillError / still);
    EXPECT_GT(stillErrorWithoutMotionMode / still, 0.2) << "without motion mode the effect covers still parts too";
    EXPECT_GT(movingError / moving, 0.2) << "moving parts show the effect";
}

} // namespace
} // namespace fx::test
