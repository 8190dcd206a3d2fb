// The debris on the moving synthetic performer, through plugMain.
#include "tests/effect/LookFixture.h"

#include "tools/imageio/SyntheticPerformer.h"

#include <cmath>
#include <cstdio>

namespace fx::test {
namespace {

std::vector<std::vector<std::uint8_t>> PerformerFrames(int width, int height, int count)
{
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(imageio::SyntheticPerformer(width, height, 2.0 + i / 30.0, 7));
    return frames;
}

TEST_F(LookTest, AutoMaterialIsViscousInThisEffect)
{
    const auto frames = PerformerFrames(kWidth, kHeight, 20);
    FFInstanceID viscous = Host().InstantiateGl(Viewport(kWidth, kHeight));
    ASSERT_NE(viscous, nullptr);
    ASSERT_EQ(Host().SetParameter(instance, ParameterIndex("Material"), 1.0f), FF_SUCCESS); // "Auto"
    ASSERT_EQ(Host().SetParameter(viscous, ParameterIndex("Material"), 6.0f), FF_SUCCESS);  // "Viscous"
    for (FFInstanceID target : { instance, viscous })
        ASSERT_EQ(Host().SetParameter(target, ParameterIndex("Debris"), 1.0f), FF_SUCCESS);

    const Picture autoPicture = RenderSequence(instance, frames, 2.0);
    const Picture viscousPicture = RenderSequence(viscous, frames, 2.0);
    EXPECT_EQ(Host().DeinstantiateGl(viscous), FF_SUCCESS);
    EXPECT_EQ(autoPicture.rgba, viscousPicture.rgba);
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

// Motion reveal shows the raw input where the figure stands still, so the
// effect output holds colour brighter than its alpha there; whatever debris
// draws is valid premultiplied colour, at every scale and with every material,
// where pieces show and where none does.
TEST_F(LookTest, DebrisOutputIsValidPremultipliedColourWhateverTheInputHolds)
{
    constexpr int kFramesPerMaterial = 3;
    // Render_Scale options: 1 Full, 2 75%, 3 50%; Material options 1 (Auto) .. 11 (Digital).
    for (const float scale : { 1.0f, 2.0f, 3.0f }) {
        FFInstanceID target = Host().InstantiateGl(Viewport(kWidth, kHeight));
        ASSERT_NE(target, nullptr);
        Set({ { "Render_Scale", scale }, { "Motion_Mode", 1.0f }, { "Motion", 1.0f }, { "Debris", 1.0f } }, target);
        double time = 2.0;
        for (int material = 1; material <= 11; ++material) {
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
