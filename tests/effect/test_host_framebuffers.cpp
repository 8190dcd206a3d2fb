// The same picture whatever framebuffer the host hands over: without alpha,
// 10-bit, half float, sRGB, multisampled, with a depth-stencil attachment.
// Each kind gets its own instance, all fed the same frames of the dancer on
// the host clock, and every picture is held against the RGBA8 host's.
#include "tests/plugin/PluginFixture.h"

#include "host/GlStateSnapshot.h"
#include "host/GlTestKit.h"
#include "host/HostFramebuffer.h"
#include "tools/imageio/ImageDifference.h"
#include "tools/imageio/SyntheticPerformer.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace fx::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

struct Setting {
    const char* name;
    std::map<std::string, float> parameters;
    int frames;
};

// A picture as the host's colour shows it: alpha left out, as a framebuffer
// without alpha reads it (opaque).
imageio::RgbaImage ColourOnly(std::vector<std::uint8_t> pixels)
{
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(kWidth) * kHeight * 4) << "a whole picture read back";
    for (std::size_t alpha = 3; alpha < pixels.size(); alpha += 4)
        pixels[alpha] = 255;
    return { kWidth, kHeight, std::move(pixels) };
}

void PrintTo(const Setting& setting, std::ostream* out)
{
    *out << setting.name;
}

class HostFramebufferKinds : public GlPluginTest, public ::testing::WithParamInterface<Setting> {
protected:
    static void SetUpTestSuite()
    {
        // The effect's clock follows the host's, so every instance sees the same frames.
        setenv("FX_DEMO_CLOCK", "1", 1);
        GlPluginTest::SetUpTestSuite();
    }
};

TEST_P(HostFramebufferKinds, DrawTheRgba8HostsPicture)
{
    const Setting& setting = GetParam();
    const std::vector<host::FramebufferKind>& kinds = host::CommonHostFramebufferKinds();
    std::vector<host::HostFramebuffer> outputs;
    std::vector<FFInstanceID> instances;
    for (const host::FramebufferKind& kind : kinds) {
        outputs.push_back(host::HostFramebuffer::Create(kWidth, kHeight, kind));
        ASSERT_TRUE(outputs.back().Valid()) << kind.name;
        instances.push_back(Host().InstantiateGl(Viewport(kWidth, kHeight)));
        ASSERT_NE(instances.back(), nullptr) << kind.name;
        ASSERT_NO_FATAL_FAILURE(SetParameters(instances.back(), setting.parameters));
    }

    for (int frame = 0; frame < setting.frames; ++frame) {
        const double time = 1.0 + frame / 30.0;
        const auto input = host::GlTexture::CreateRgba8(kWidth, kHeight,
            imageio::SyntheticPerformer(kWidth, kHeight, time, 3));
        ASSERT_TRUE(input.Valid());
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            outputs[k].Bind();
            outputs[k].Clear(0.0f, 0.0f, 0.0f, 0.0f);
            ASSERT_EQ(Host().SetTime(instances[k], time), FF_SUCCESS);
            const host::GlStateSnapshot before = host::CaptureGlState();
            ASSERT_EQ(Host().ProcessOpenGl(instances[k], input.Describe(), outputs[k].Fbo()), FF_SUCCESS)
                << kinds[k].name << " frame " << frame;
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << kinds[k].name << " frame " << frame;
            for (const std::string& change : host::DescribeGlStateChanges(before, host::CaptureGlState())) {
                // Clearing an offscreen target leaves the clear colour at transparent black.
                if (change.rfind("GL_COLOR_CLEAR_VALUE", 0) != 0)
                    ADD_FAILURE() << kinds[k].name << " frame " << frame << ": " << change;
            }
        }
    }

    const imageio::RgbaImage reference = ColourOnly(outputs[0].ReadThroughRgba8());
    for (std::size_t k = 1; k < kinds.size(); ++k) {
        const imageio::ImageDifference difference =
            imageio::CompareImages(ColourOnly(outputs[k].ReadThroughRgba8()), reference, 2);
        const double shareOver2 = static_cast<double>(difference.pixelsOver) / (kWidth * kHeight);
        std::printf("  %-20s %7.3f %% of the pixels over 2/255, largest %d/255\n", kinds[k].name.c_str(),
            100.0 * shareOver2, difference.largest);
        EXPECT_LE(shareOver2, 0.0005) << kinds[k].name << ": largest " << difference.largest << "/255";
        EXPECT_LE(difference.largest, 16) << kinds[k].name;
    }
    for (FFInstanceID instance : instances)
        EXPECT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS);
}

// Render_Scale options: 1 Full, 3 50%. Material: 3 Solid, 7 Gas Fire.
INSTANTIATE_TEST_SUITE_P(Settings, HostFramebufferKinds,
    ::testing::Values(Setting{ "NoDebris", { { "Material", 0.0f } }, 8 },
        Setting{ "SolidAtFullScale", { { "Material", 3.0f }, { "Debris", 1.0f }, { "Render_Scale", 1.0f } }, 20 },
        Setting{ "GasFireAtHalfScale", { { "Material", 7.0f }, { "Debris", 1.0f }, { "Render_Scale", 3.0f } }, 20 }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace fx::test
