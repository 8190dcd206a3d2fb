// A host's input texture may be larger than its picture (a pool of
// power-of-two or reused textures); what lies beyond the picture must never
// reach the output, at any pass that reads the input.
#include "tests/effect/LookFixture.h"

#include "tools/imageio/SyntheticPerformer.h"

namespace fx::test {
namespace {

class PaddedInputTest : public LookTest {
protected:
    // The same frames through a new instance, the picture in textures padded
    // with `padding`; the last output as RGBA8.
    std::vector<std::uint8_t> RenderPadded(const std::vector<std::vector<std::uint8_t>>& frames, int width,
        int height, const std::map<std::string, float>& settings, host::Rgba8 padding)
    {
        const host::HostPlugin& plugin = Host();
        FFInstanceID padded =
            plugin.InstantiateGl({ 0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height) });
        EXPECT_NE(padded, nullptr);
        Set(settings, padded);
        auto output = host::GlFramebuffer::Create(width, height);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            auto input = host::GlTexture::CreateRgba8(width, height, frames[f], width * 2 + 37, height + 51, padding);
            plugin.SetTime(padded, 2.0 + static_cast<double>(f) / 24.0);
            output.Bind();
            glViewport(0, 0, width, height);
            EXPECT_EQ(plugin.ProcessOpenGl(padded, input.Describe(), output.Fbo()), FF_SUCCESS);
        }
        EXPECT_EQ(plugin.DeinstantiateGl(padded), FF_SUCCESS);
        return output.ReadRgba8();
    }
};

TEST_F(PaddedInputTest, NothingBeyondTheInputsPictureReachesTheOutput)
{
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 4; ++i) {
        // The figure large enough to touch every edge of the picture.
        std::vector<std::uint8_t> frame = imageio::SyntheticPerformer(kWidth, kHeight, 2.0 + i / 24.0, 7);
        const std::vector<std::uint8_t> disc = DiscFigure(kWidth, kHeight, 0.5f, 0.9f);
        for (std::size_t p = 0; p < frame.size(); p += 4)
            if (frame[p + 3] < disc[p + 3])
                std::copy(disc.begin() + p, disc.begin() + p + 4, frame.begin() + p);
        frames.push_back(frame);
    }
    const std::map<std::string, float> settings[] = { {}, { { "Motion_Mode", 1.0f } }, { { "Mask_Source", 1.0f } } };
    for (const auto& setting : settings) {
        const auto magenta = RenderPadded(frames, kWidth, kHeight, setting, { 255, 0, 255, 255 });
        const auto clear = RenderPadded(frames, kWidth, kHeight, setting, { 0, 0, 0, 0 });
        ASSERT_EQ(magenta.size(), clear.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < magenta.size(); ++i)
            differing += magenta[i] != clear[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "with " << setting.size() << " setting(s) changed";
    }
}

} // namespace
} // namespace fx::test
