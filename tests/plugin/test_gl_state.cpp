// The GL state a host sees around a frame: everything handed back as found,
// at full scale, at 50 % and with a viewport whose origin is not zero.
#include "tests/plugin/PluginFixture.h"

#include "host/GlStateSnapshot.h"
#include "host/GlTestKit.h"

namespace fx::test {
namespace {

struct StateCase {
    const char* name;
    float renderScale;
    int fboWidth, fboHeight;
    FFGLViewportStruct viewport;
    float material = 0.0f; // "None"; 3 is "Solid"
};

class GlStateHandedBack : public GlPluginTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(GlStateHandedBack, AcrossFrames)
{
    const StateCase& c = GetParam();
    auto input = host::GlTexture::CreateRgba8(48, 27, host::SolidPixels(48, 27, { 180, 90, 40, 255 }), 64, 32);
    auto output = host::GlFramebuffer::Create(c.fboWidth, c.fboHeight);
    ASSERT_TRUE(input.Valid() && output.Valid());
    FFInstanceID instance = Host().InstantiateGl(c.viewport);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(Host().SetParameter(instance, ParameterIndex("Render_Scale"), c.renderScale), FF_SUCCESS);
    ASSERT_EQ(Host().SetParameter(instance, ParameterIndex("Material"), c.material), FF_SUCCESS);
    ASSERT_EQ(Host().SetParameter(instance, ParameterIndex("Debris"), 1.0f), FF_SUCCESS);

    output.Bind();
    output.Clear(0.0f, 1.0f, 0.0f, 1.0f);
    glViewport(static_cast<GLint>(c.viewport.x), static_cast<GLint>(c.viewport.y),
               static_cast<GLsizei>(c.viewport.width), static_cast<GLsizei>(c.viewport.height));
    // A host's own choices that the plug-in must neither rely on nor change.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, c.fboWidth, c.fboHeight);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);

    for (int frame = 0; frame < 3; ++frame) {
        const host::GlStateSnapshot before = host::CaptureGlState();
        ASSERT_EQ(Host().ProcessOpenGl(instance, input.Describe(), output.Fbo()), FF_SUCCESS);
        const host::GlStateSnapshot after = host::CaptureGlState();
        for (const std::string& change : host::DescribeGlStateChanges(before, after)) {
            // Clearing an offscreen target leaves the clear colour at transparent black.
            if (change.rfind("GL_COLOR_CLEAR_VALUE", 0) != 0)
                ADD_FAILURE() << "frame " << frame << ": " << change;
        }
    }
    glDisable(GL_SCISSOR_TEST);

    // Inside the viewport the frame drew; outside it the host's pixels stay.
    const auto pixels = output.ReadRgba8();
    const host::Rgba8 green{ 0, 255, 0, 255 };
    EXPECT_NE(host::PixelAt(pixels, c.fboWidth, static_cast<int>(c.viewport.x + c.viewport.width / 2),
                            static_cast<int>(c.viewport.y + c.viewport.height / 2)),
              green);
    if (c.viewport.x > 0) {
        EXPECT_EQ(host::PixelAt(pixels, c.fboWidth, 0, 0), green);
    }
    EXPECT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Frames, GlStateHandedBack,
                         ::testing::Values(StateCase{ "Full", 1.0f, 64, 36, { 0, 0, 64, 36 } },
                                           StateCase{ "Half", 3.0f, 64, 36, { 0, 0, 64, 36 } },
                                           StateCase{ "OffsetFull", 1.0f, 96, 54, { 16, 9, 64, 36 } },
                                           StateCase{ "OffsetHalf", 3.0f, 96, 54, { 16, 9, 64, 36 } },
                                           StateCase{ "DebrisFull", 1.0f, 64, 36, { 0, 0, 64, 36 }, 3.0f },
                                           StateCase{ "DebrisThreeQuarters", 2.0f, 64, 36, { 0, 0, 64, 36 }, 3.0f },
                                           StateCase{ "DebrisOffsetHalf", 3.0f, 96, 54, { 16, 9, 64, 36 }, 3.0f }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace fx::test
