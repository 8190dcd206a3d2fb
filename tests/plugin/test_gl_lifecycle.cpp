// An instance's whole GL life as a host drives it, repeated: nothing may be
// left behind in the host's context. (Memory is checked by the sanitizer
// build of the same tests.)
#include "tests/plugin/PluginFixture.h"

#include "host/GlObjectCensus.h"
#include "host/GlStateSnapshot.h"
#include "host/GlTestKit.h"

namespace fx::test {
namespace {

class GlLifecycle : public GlPluginTest {};

class GlLifecycleCycles : public GlLifecycle, public ::testing::WithParamInterface<float> {};

// With Material "None" and with "Solid" at full Debris, whose programs and
// targets are made on the first frame.
TEST_P(GlLifecycleCycles, FiftyInstancesComeAndGoWithoutLeavingGlObjects)
{
    auto input = host::GlTexture::CreateRgba8(32, 18, host::SolidPixels(32, 18, { 200, 100, 50, 255 }));
    auto output = host::GlFramebuffer::Create(32, 18);
    ASSERT_TRUE(input.Valid() && output.Valid());
    const host::GlObjectCensus before = host::TakeGlObjectCensus();

    for (int cycle = 0; cycle < 50; ++cycle) {
        FFInstanceID instance = Host().InstantiateGl(Viewport(32, 18));
        ASSERT_NE(instance, nullptr) << "cycle " << cycle;
        ASSERT_EQ(Host().SetParameter(instance, ParameterIndex("Material"), GetParam()), FF_SUCCESS);
        ASSERT_EQ(Host().SetParameter(instance, ParameterIndex("Debris"), 1.0f), FF_SUCCESS);
        output.Bind();
        ASSERT_EQ(Host().ProcessOpenGl(instance, input.Describe(), output.Fbo()), FF_SUCCESS) << "cycle " << cycle;
        ASSERT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS) << "cycle " << cycle;
    }

    const host::GlObjectCensus after = host::TakeGlObjectCensus();
    EXPECT_EQ(after, before) << "before: " << before.ToString() << "\nafter:  " << after.ToString();
}

INSTANTIATE_TEST_SUITE_P(Material, GlLifecycleCycles, ::testing::Values(0.0f, 3.0f),
                         [](const auto& testInfo) { return testInfo.param == 0.0f ? "None" : "Solid"; });

TEST_F(GlLifecycle, AFrameDrawsIntoTheHostFramebufferAndRestoresItsState)
{
    auto input = host::GlTexture::CreateRgba8(32, 18, host::SolidPixels(32, 18, { 200, 100, 50, 255 }));
    auto output = host::GlFramebuffer::Create(32, 18);
    ASSERT_TRUE(input.Valid() && output.Valid());
    FFInstanceID instance = Host().InstantiateGl(Viewport(32, 18));
    ASSERT_NE(instance, nullptr);

    output.Bind();
    output.Clear(0.0f, 1.0f, 0.0f, 1.0f);
    const host::GlStateSnapshot before = host::CaptureGlState();
    EXPECT_EQ(Host().ProcessOpenGl(instance, input.Describe(), output.Fbo()), FF_SUCCESS);
    const host::GlStateSnapshot after = host::CaptureGlState();
    for (const std::string& change : host::DescribeGlStateChanges(before, after))
        ADD_FAILURE() << "GL state changed by the frame: " << change;

    // The frame overwrote the clear colour everywhere.
    const auto pixels = output.ReadRgba8();
    for (int y = 0; y < 18; y += 17)
        for (int x = 0; x < 32; x += 31)
            EXPECT_NE(host::PixelAt(pixels, 32, x, y), (host::Rgba8{ 0, 255, 0, 255 })) << x << "," << y;
    EXPECT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS);
}

} // namespace
} // namespace fx::test
