// Motion mode on the synthetic performer: the effect shows where the figure
// moves, the input where it stands still.
#include "tests/effect/LookFixture.h"

#include "tools/imageio/SyntheticPerformer.h"

#include <algorithm>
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

// The performer with colour brighter than its alpha: the figure at half its
// alpha, the transparent ground tinted.
std::vector<std::vector<std::uint8_t>> OverbrightFrames(int width, int height, int count, double time)
{
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < count; ++i) {
        std::vector<std::uint8_t> pixels = imageio::SyntheticPerformer(width, height, time + i / 30.0, 7);
        for (std::size_t p = 0; p < pixels.size(); p += 4) {
            pixels[p + 3] /= 2;
            if (pixels[p + 3] == 0) {
                pixels[p] = 90;
                pixels[p + 1] = 60;
                pixels[p + 2] = 30;
            }
        }
        frames.push_back(std::move(pixels));
    }
    return frames;
}

// Pixels that are not valid premultiplied colour: not finite, or outside 0 <= rgb <= a <= 1.
int InvalidPixels(const Picture& picture, float& worst)
{
    int invalid = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const float* p = picture.At(x, y);
            float excess = std::max(-p[3], p[3] - 1.0f);
            for (int c = 0; c < 3; ++c)
                excess = std::max({ excess, -p[c], p[c] - p[3] });
            if (!std::isfinite(p[0] + p[1] + p[2] + p[3]))
                excess = 1.0f;
            worst = std::max(worst, excess);
            invalid += excess > 0.0f ? 1 : 0;
        }
    }
    return invalid;
}

// Motion reveal shows the input where the figure stands still, colour
// brighter than its alpha and all; what reaches the host is valid
// premultiplied colour all the same, at every scale, without debris and with
// every material, where pieces show and where none does.
TEST_F(LookTest, OutputIsValidPremultipliedColourWhateverTheInputHolds)
{
    constexpr int kFramesPerMaterial = 3;
    // Render_Scale options: 1 Full, 2 75%, 3 50%; Material options 0 (None) .. 11 (Digital).
    for (const float scale : { 1.0f, 2.0f, 3.0f }) {
        FFInstanceID target = Host().InstantiateGl(Viewport(kWidth, kHeight));
        ASSERT_NE(target, nullptr);
        Set({ { "Render_Scale", scale }, { "Motion_Mode", 1.0f }, { "Motion", 1.0f }, { "Debris", 1.0f } }, target);
        double time = 2.0;
        for (int material = 0; material <= 11; ++material) {
            Set({ { "Material", static_cast<float>(material) } }, target);
            const Picture out = RenderSequence(target, OverbrightFrames(kWidth, kHeight, kFramesPerMaterial, time), time);
            time += kFramesPerMaterial / 30.0;
            float worst = 0.0f;
            const int invalid = InvalidPixels(out, worst);
            EXPECT_EQ(invalid, 0) << "Render_Scale " << scale << ", Material " << material << ": worst " << worst;
        }
        EXPECT_EQ(Host().DeinstantiateGl(target), FF_SUCCESS);
    }
}

} // namespace
} // namespace fx::test
