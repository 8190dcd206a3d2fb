// The harness's GL side: the context a plug-in gets, the objects a host
// hands it, and the tools tests use to judge what the plug-in left behind.
#include "host/GlContext.h"
#include "host/GlMemoryCensus.h"
#include "host/GlObjectCensus.h"
#include "host/GlStateSnapshot.h"
#include "host/GlTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace fx::host;

class HostGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        context = CreateHeadlessGlContext(error);
        ASSERT_NE(context, nullptr) << error;
        ASSERT_TRUE(context->IsCurrent());
    }

    std::unique_ptr<GlContext> context;
};

TEST_F(HostGlTest, ContextIsCoreProfileAtLeastVersion41)
{
    GLint major = 0;
    GLint minor = 0;
    GLint profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(major > 4 || (major == 4 && minor >= 1)) << DescribeCurrentGlContext();
    EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << DescribeCurrentGlContext();
    EXPECT_EQ(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0);
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

TEST_F(HostGlTest, ClearedFramebufferReadsBackInEveryFormat)
{
    GlFramebuffer target = GlFramebuffer::Create(8, 4);
    ASSERT_TRUE(target.Valid());
    target.Clear(1.0f, 0.5f, 0.0f, 1.0f);
    const auto bytes = target.ReadRgba8();
    ASSERT_EQ(bytes.size(), 8u * 4u * 4u);
    const Rgba8 corner = PixelAt(bytes, 8, 7, 3);
    EXPECT_EQ(corner[0], 255);
    EXPECT_NEAR(corner[1], 128, 1);
    EXPECT_EQ(corner[2], 0);
    EXPECT_EQ(corner[3], 255);

    GlFramebuffer floats = GlFramebuffer::Create(3, 2, GL_RGBA32F);
    ASSERT_TRUE(floats.Valid());
    floats.Clear(-0.25f, 2.5f, 0.125f, 0.75f); // outside 0..1 survives in a float target
    const auto values = floats.ReadRgbaFloat();
    ASSERT_EQ(values.size(), 3u * 2u * 4u);
    EXPECT_FLOAT_EQ(values[20], -0.25f);
    EXPECT_FLOAT_EQ(values[21], 2.5f);
    EXPECT_FLOAT_EQ(values[22], 0.125f);
    EXPECT_FLOAT_EQ(values[23], 0.75f);
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

TEST_F(HostGlTest, InputTextureHoldsPictureBottomLeftAndPaddingAround)
{
    // 2 x 2 picture, bottom row red/green, top row blue/white, in 4 x 3 hardware.
    const std::vector<std::uint8_t> picture = {
        255, 0, 0, 255, 0, 255, 0, 255, //
        0, 0, 255, 255, 255, 255, 255, 255,
    };
    const Rgba8 magenta = {255, 0, 255, 255};
    GlTexture texture = GlTexture::CreateRgba8(2, 2, picture, 4, 3, magenta);
    ASSERT_TRUE(texture.Valid());
    const FFGLTextureStruct description = texture.Describe();
    EXPECT_EQ(description.Width, 2u);
    EXPECT_EQ(description.HardwareWidth, 4u);
    EXPECT_EQ(description.HardwareHeight, 3u);
    EXPECT_EQ(description.Handle, texture.Handle());

    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.Handle(), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const auto pixels = ReadPixelsRgba8(fbo, 0, 0, 4, 3);
    glDeleteFramebuffers(1, &fbo);

    EXPECT_EQ(PixelAt(pixels, 4, 0, 0), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(pixels, 4, 1, 0), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(pixels, 4, 0, 1), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(pixels, 4, 1, 1), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(pixels, 4, 2, 0), magenta);
    EXPECT_EQ(PixelAt(pixels, 4, 3, 2), magenta);
    EXPECT_EQ(PixelAt(pixels, 4, 0, 2), magenta);

    EXPECT_FALSE(GlTexture::CreateRgba8(2, 2, picture, 1, 1).Valid()) << "hardware smaller than the picture";
    EXPECT_FALSE(GlTexture::CreateRgba8(3, 2, picture).Valid()) << "too few pixels";
}

TEST_F(HostGlTest, TwoContextsKeepTheirObjectsApart)
{
    GlTexture first = GlTexture::CreateRgba8(1, 1, SolidPixels(1, 1, {1, 2, 3, 4}));
    ASSERT_TRUE(first.Valid());
    const GLuint handle = first.Handle();

    std::string error;
    auto second = CreateHeadlessGlContext(error);
    ASSERT_NE(second, nullptr) << error;
    EXPECT_TRUE(second->IsCurrent());
    EXPECT_FALSE(context->IsCurrent());
    EXPECT_NE(second->NativeHandle(), context->NativeHandle());
    EXPECT_EQ(glIsTexture(handle), GL_FALSE) << "the second context must not share names";

    ASSERT_TRUE(context->MakeCurrent());
    EXPECT_EQ(glIsTexture(handle), GL_TRUE);

    ReleaseCurrentGlContext();
    EXPECT_FALSE(context->IsCurrent());
    ASSERT_TRUE(context->MakeCurrent()); // the texture is deleted in its own context
}

TEST_F(HostGlTest, CensusSeesObjectsComeAndGo)
{
    const GlObjectCensus before = TakeGlObjectCensus();
    {
        GlFramebuffer target = GlFramebuffer::Create(4, 4);
        GlTexture input = GlTexture::CreateRgba8(1, 1, SolidPixels(1, 1, {0, 0, 0, 0}));
        const GLuint program = glCreateProgram();
        GLuint vertexArray = 0;
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glBindVertexArray(0);

        const GlObjectCensus during = TakeGlObjectCensus();
        EXPECT_EQ(during.textures, before.textures + 2);
        EXPECT_EQ(during.framebuffers, before.framebuffers + 1);
        EXPECT_EQ(during.programs, before.programs + 1);
        EXPECT_EQ(during.vertexArrays, before.vertexArrays + 1);
        EXPECT_EQ(CountLivePrograms(), during.programs);
        EXPECT_NE(during, before);
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vertexArray);
    }
    EXPECT_EQ(TakeGlObjectCensus(), before) << TakeGlObjectCensus().ToString() << " vs " << before.ToString();
}

// A plug-in's vertex buffers can outweigh its textures: the memory census
// counts their data stores beside the textures, by size.
TEST_F(HostGlTest, MemoryCensusCountsBuffersBesideTextures)
{
    const GlMemoryCensus before = TakeGlMemoryCensus();
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    for (const GLuint buffer : buffers) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, 1 << 20, nullptr, GL_STATIC_DRAW);
    }
    GlTexture texture = GlTexture::CreateRgba8(4, 4, SolidPixels(4, 4, {0, 0, 0, 0}));
    glBindBuffer(GL_COPY_READ_BUFFER, buffers[0]);

    const GlMemoryCensus added = MemoryAddedSince(before, TakeGlMemoryCensus());
    EXPECT_EQ(added.bytes, 2u * (1u << 20) + 4u * 4u * 4u) << added.ToString();
    ASSERT_EQ(added.groups.size(), 2u) << added.ToString();
    EXPECT_TRUE(added.groups[0].buffer);
    EXPECT_EQ(added.groups[0].count, 2);
    EXPECT_EQ(KindName(added.groups[0]), "buffer");
    EXPECT_EQ(added.ToString().substr(0, 30), "2 x 1048576-byte buffer 2.0 MB");
    GLint bound = 0;
    glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(buffers[0])) << "the census puts the binding back";

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    glDeleteBuffers(2, buffers);
}

TEST_F(HostGlTest, StateSnapshotNamesWhatChangedAndHarnessHelpersChangeNothing)
{
    const GlStateSnapshot start = CaptureGlState();
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR}) << "capturing must be a clean read";

    {
        GlFramebuffer target = GlFramebuffer::Create(4, 4);
        GlTexture input = GlTexture::CreateRgba8(2, 2, SolidPixels(2, 2, {9, 9, 9, 9}), 4, 4);
        target.Clear(0.0f, 0.0f, 0.0f, 0.0f);
        target.ReadRgba8();
        target.ReadRgbaFloat();
    }
    EXPECT_TRUE(DescribeGlStateChanges(start, CaptureGlState()).empty()) << "harness disturbed GL state";

    GlTexture texture = GlTexture::CreateRgba8(1, 1, SolidPixels(1, 1, {0, 0, 0, 0}));
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, texture.Handle());
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    const auto changes = DescribeGlStateChanges(start, CaptureGlState());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], "GL_TEXTURE_BINDING_2D[unit 3]: 0 -> " + std::to_string(texture.Handle()));
    EXPECT_EQ(changes[1], "GL_BLEND: 0 -> 1");

    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0) << "capturing walks the units but must put the active one back";
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
}

} // namespace
