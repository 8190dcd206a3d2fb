/*
 * Moves small float pictures between the CPU and GL so that pass tests can compare a drawn result
 * with a reference. A test fills a FloatImage, sends it over with Upload or MakeInput, draws with
 * a program from Build, and gets a FloatImage back from Read. Pictures are stored row by row, and
 * row 0 is texture row 0 in both directions. The fixture keeps the quad and the compiled programs
 * until TearDown, so programs must not be used after that.
 */
#include "tests/passes/PassTestKit.h"

#include "FrameworkShaders.h"

#include <algorithm>
#include <cmath>

namespace fx::test {

FloatImage::FloatImage(int width, int height, Rgba fill)
    : width_(width), height_(height), texels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill)
{
}

// No range check: x and y must lie inside the picture. At width 8, (2, 1) is texel 10.
std::size_t FloatImage::Index(int x, int y) const
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
}

// Repeats the border texel, as clamp-to-edge sampling does; the picture must not be empty.
const Rgba& FloatImage::Clamped(int x, int y) const
{
    return At(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
}

FloatImage Quantised8(const FloatImage& image)
{
    FloatImage out(image.Width(), image.Height());
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            for (int c = 0; c < 4; ++c)
                out.At(x, y)[c] = std::round(std::clamp(image.At(x, y)[c], 0.0f, 1.0f) * 255.0f) / 255.0f;
    return out;
}

TestTarget::TestTarget(int width, int height, GLenum format)
{
    // A constructor cannot use a fatal assertion, so the test carries on after a failure here.
    EXPECT_TRUE(target.Initialise(width, height, format)) << width << " x " << height;
}

void Upload(const RenderTarget& target, const FloatImage& image)
{
    // A failed assertion leaves only this function, not the calling test.
    ASSERT_EQ(image.Width(), target.Width());
    ASSERT_EQ(image.Height(), target.Height());
    glBindTexture(GL_TEXTURE_2D, target.Texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.Width(), image.Height(), GL_RGBA, GL_FLOAT, image.Texels().data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

FloatImage ReadFramebuffer(GLuint fbo, int x, int y, int width, int height)
{
    const std::vector<float> pixels = host::ReadPixelsRgbaFloat(fbo, x, y, width, height);
    FloatImage image(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            for (int c = 0; c < 4; ++c)
                image.At(i, j)[c] = pixels[(static_cast<std::size_t>(j) * static_cast<std::size_t>(width) +
                                               static_cast<std::size_t>(i)) * 4 + static_cast<std::size_t>(c)];
    return image;
}

FloatImage Read(const RenderTarget& target)
{
    return ReadFramebuffer(target.Framebuffer(), 0, 0, target.Width(), target.Height());
}

host::GlTexture MakeInput(const FloatImage& picture, int hardwareWidth, int hardwareHeight, host::Rgba8 padding)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(picture.Texels().size() * 4);
    for (const Rgba& texel : picture.Texels())
        for (float channel : texel)
            bytes.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)));
    return host::GlTexture::CreateRgba8(picture.Width(), picture.Height(), bytes, hardwareWidth, hardwareHeight, padding);
}

void PassGlTest::SetUp()
{
    // The base goes first because the quad needs its GL context.
    InProcessGlTest::SetUp();
    ASSERT_TRUE(quad_.Initialise());
}

void PassGlTest::TearDown()
{
    for (ffglex::FFGLShader& program : programs_)
        program.FreeGLResources();
    programs_.clear();
    quad_.Release();
}

PassProgram PassGlTest::Build(const char* fragmentText)
{
    ffglex::FFGLShader& program = programs_.emplace_back();
    EXPECT_TRUE(program.Compile(glsl::passthrough_vs, fragmentText));
    return { program, quad_ };
}

} // namespace fx::test
