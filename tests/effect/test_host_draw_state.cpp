// What a host leaves switched on applies to what the plug-in writes into the
// host's framebuffer, once per pixel, and never to the plug-in's own targets:
// blending, a scissor box, a depth test that fails. Each case runs an
// instance in that state beside one in the default state, frame for frame on
// the host clock, and holds its picture against the default one put through
// the host's setting on the CPU.
#include "tests/plugin/PluginFixture.h"

#include "host/GlStateSnapshot.h"
#include "host/GlTestKit.h"
#include "host/HostFramebuffer.h"
#include "tools/imageio/SyntheticPerformer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace fx::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 20;

enum class HostSetting { Blending, ScissorToViewport, FailingDepthTest };

// The colour the host's framebuffer holds before each frame, in 8 bits.
constexpr std::array<std::uint8_t, 4> kBackdrop = { 64, 128, 191, 255 };

struct StateCase {
    const char* name;
    HostSetting setting;
    std::map<std::string, float> parameters;
};

void PrintTo(const StateCase& c, std::ostream* out)
{
    *out << c.name;
}

void Apply(HostSetting setting)
{
    switch (setting) {
    case HostSetting::Blending:
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case HostSetting::ScissorToViewport:
        // Smaller than the plug-in's analysis targets, which are 480 wide.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, kWidth, kHeight);
        break;
    case HostSetting::FailingDepthTest:
        // The depth buffer holds 1, what is drawn lies at 0.5: no pixel passes,
        // and nothing may reach the framebuffer by another way than drawing.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        break;
    }
}

void UndoAll()
{
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}

// What the host's framebuffer holds after the default picture `plain` was
// written once over the backdrop with the setting on.
int Expected(HostSetting setting, const std::uint8_t* plain, int channel)
{
    switch (setting) {
    case HostSetting::Blending: {
        const double a = plain[3] / 255.0;
        return static_cast<int>(std::lround(plain[channel] + kBackdrop[static_cast<std::size_t>(channel)] * (1.0 - a)));
    }
    case HostSetting::ScissorToViewport:
        break;
    case HostSetting::FailingDepthTest:
        return kBackdrop[static_cast<std::size_t>(channel)];
    }
    return plain[channel];
}

class HostDrawState : public GlPluginTest, public ::testing::WithParamInterface<StateCase> {
protected:
    static void SetUpTestSuite()
    {
        // The effect's clock follows the host's, so both instances see the same frames.
        setenv("FX_DEMO_CLOCK", "1", 1);
        GlPluginTest::SetUpTestSuite();
    }
};

TEST_P(HostDrawState, AppliesOnceToTheHostsFramebufferAndNeverToTheOwnTargets)
{
    const StateCase& c = GetParam();
    const host::FramebufferKind withDepth{ "RGBA8 with depth and stencil", GL_RGBA8, 0, true };
    auto plainOutput = host::HostFramebuffer::Create(kWidth, kHeight, withDepth);
    auto hostOutput = host::HostFramebuffer::Create(kWidth, kHeight, withDepth);
    ASSERT_TRUE(plainOutput.Valid() && hostOutput.Valid());
    FFInstanceID plain = Host().InstantiateGl(Viewport(kWidth, kHeight));
    FFInstanceID withSetting = Host().InstantiateGl(Viewport(kWidth, kHeight));
    ASSERT_TRUE(plain && withSetting);
    for (FFInstanceID instance : { plain, withSetting })
        ASSERT_NO_FATAL_FAILURE(SetParameters(instance, c.parameters));

    for (int frame = 0; frame < kFrames; ++frame) {
        const double time = 1.0 + frame / 30.0;
        const auto input = host::GlTexture::CreateRgba8(kWidth, kHeight,
            imageio::SyntheticPerformer(kWidth, kHeight, time, 3));
        ASSERT_TRUE(input.Valid());

        plainOutput.Bind();
        plainOutput.Clear(0.0f, 0.0f, 0.0f, 0.0f);
        ASSERT_EQ(Host().SetTime(plain, time), FF_SUCCESS);
        ASSERT_EQ(Host().ProcessOpenGl(plain, input.Describe(), plainOutput.Fbo()), FF_SUCCESS);

        hostOutput.Bind();
        hostOutput.Clear(kBackdrop[0] / 255.0f, kBackdrop[1] / 255.0f, kBackdrop[2] / 255.0f, kBackdrop[3] / 255.0f);
        Apply(c.setting);
        ASSERT_EQ(Host().SetTime(withSetting, time), FF_SUCCESS);
        const host::GlStateSnapshot before = host::CaptureGlState();
        ASSERT_EQ(Host().ProcessOpenGl(withSetting, input.Describe(), hostOutput.Fbo()), FF_SUCCESS);
        for (const std::string& change : host::DescribeGlStateChanges(before, host::CaptureGlState())) {
            // Clearing an offscreen target leaves the clear colour at transparent black.
            if (change.rfind("GL_COLOR_CLEAR_VALUE", 0) != 0)
                ADD_FAILURE() << "frame " << frame << ": " << change;
        }
        UndoAll();
    }

    const std::vector<std::uint8_t> want = plainOutput.ReadThroughRgba8();
    const std::vector<std::uint8_t> got = hostOutput.ReadThroughRgba8();
    ASSERT_EQ(want.size(), got.size());
    std::size_t over = 0;
    int largest = 0;
    for (std::size_t p = 0; p < want.size(); p += 4) {
        int worst = 0;
        for (int channel = 0; channel < 4; ++channel)
            worst = std::max(worst, std::abs(got[p + static_cast<std::size_t>(channel)] - Expected(c.setting, &want[p], channel)));
        largest = std::max(largest, worst);
        over += worst > 2 ? 1 : 0;
    }
    const double share = static_cast<double>(over) / (kWidth * kHeight);
    std::printf("  %-24s %7.3f %% of the pixels over 2/255, largest %d/255\n", c.name, 100.0 * share, largest);
    if (c.setting == HostSetting::Blending)
        EXPECT_LE(share, 0.001) << "largest " << largest << "/255";
    else
        EXPECT_EQ(largest, 0) << "written once, bit for bit, and the own targets untouched by the setting";
    for (FFInstanceID instance : { plain, withSetting })
        EXPECT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS);
}

// Render_Scale options: 1 Full, 3 50%. Material: 3 Solid, 8 Light.
const std::map<std::string, float> kNone = { { "Material", 0.0f }, { "Render_Scale", 1.0f } };
const std::map<std::string, float> kSolidFull = { { "Material", 3.0f }, { "Debris", 1.0f }, { "Render_Scale", 1.0f } };
const std::map<std::string, float> kSolidHalf = { { "Material", 3.0f }, { "Debris", 1.0f }, { "Render_Scale", 3.0f } };
const std::map<std::string, float> kLightFull = { { "Material", 8.0f }, { "Debris", 1.0f }, { "Render_Scale", 1.0f } };
const std::map<std::string, float> kNoneHalf = { { "Material", 0.0f }, { "Render_Scale", 3.0f } };

INSTANTIATE_TEST_SUITE_P(Cases, HostDrawState,
    ::testing::Values(StateCase{ "BlendingNone", HostSetting::Blending, kNone },
        StateCase{ "BlendingNoneAtHalfScale", HostSetting::Blending, kNoneHalf },
        StateCase{ "BlendingSolid", HostSetting::Blending, kSolidFull },
        StateCase{ "BlendingLight", HostSetting::Blending, kLightFull },
        StateCase{ "BlendingSolidAtHalfScale", HostSetting::Blending, kSolidHalf },
        StateCase{ "ScissorSolidAtHalfScale", HostSetting::ScissorToViewport, kSolidHalf },
        StateCase{ "FailingDepthTestSolid", HostSetting::FailingDepthTest, kSolidFull }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace fx::test
