/*
 * Draws small input pictures, feeds them through a plug-in instance as textures and reads the
 * result back as floats. SetUp creates the instance that Set and Render use, and TearDown releases
 * it. Render is a shortcut that repeats one input and hands over to RenderSequence, where host
 * time is set before each frame. The instance lives through the whole test, so earlier frames and
 * parameters can influence later ones.
 */
#include "tests/effect/LookFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace fx::test {

std::vector<std::uint8_t> DiscFigure(int width, int height, float centreX, float radius)
{
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Both axes are divided by the height, so the disc stays round on a wide picture;
            // centreX is a share of the width and is converted to the same unit.
            const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(height);
            const float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            const float cx = centreX * static_cast<float>(width) / static_cast<float>(height);
            const float d = std::hypot(px - cx, py - 0.5f);
            // The edge fades over 0.02 picture heights inside the radius: with radius 0.35, alpha
            // is 1 at distance 0.33, 0.5 at 0.34 and 0 at 0.35. Colour is multiplied by it below,
            // giving premultiplied pixels.
            const float a = std::clamp((radius - d) / 0.02f, 0.0f, 1.0f);
            const float colour[3] = { 0.8f, 0.55f, 0.45f + 0.2f * py };
            std::uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::lround(colour[c] * a * 255.0f));
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    }
    return pixels;
}

std::vector<std::uint8_t> TransparentFrame(int width, int height)
{
    return std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4, 0);
}

void LookTest::SetUp()
{
    // The plug-in reads the switch at its first frame in this process; from
    // then on its clock is the host time these tests set.
    setenv("FX_DEMO_CLOCK", "1", 1);
    GlPluginTest::SetUp();
    instance = Host().InstantiateGl(Viewport(kWidth, kHeight));
    ASSERT_NE(instance, nullptr);
}

void LookTest::TearDown()
{
    // TearDown also runs when SetUp failed its assertion, and then there is no instance to
    // release.
    if (instance) {
        EXPECT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS);
    }
}

void LookTest::Set(const std::map<std::string, float>& values, FFInstanceID target)
{
    SetParameters(target ? target : instance, values);
}

Picture LookTest::Render(const std::vector<std::uint8_t>& input, double time, int frames)
{
    return RenderSequence(instance, std::vector<std::vector<std::uint8_t>>(static_cast<size_t>(frames), input), time);
}

Picture LookTest::RenderSequence(FFInstanceID target, const std::vector<std::vector<std::uint8_t>>& inputs, double time)
{
    auto output = host::GlFramebuffer::Create(kWidth, kHeight, GL_RGBA32F);
    EXPECT_TRUE(output.Valid());
    for (size_t i = 0; i < inputs.size(); ++i) {
        auto texture = host::GlTexture::CreateRgba8(kWidth, kHeight, inputs[i]);
        EXPECT_TRUE(texture.Valid());
        // Four frames from time 1.0 end at 1.1, which stays in lastTime for tests that continue
        // from there.
        lastTime = time + static_cast<double>(i) / 30.0;
        EXPECT_EQ(Host().SetTime(target, lastTime), FF_SUCCESS);
        output.Bind();
        // One framebuffer serves the whole sequence, so it is cleared to keep the previous frame
        // out of this one.
        output.Clear(0, 0, 0, 0);
        EXPECT_EQ(Host().ProcessOpenGl(target, texture.Describe(), output.Fbo()), FF_SUCCESS);
    }
    return { kWidth, kHeight, output.ReadRgbaFloat() };
}

} // namespace fx::test
