#include "host/GlTestKit.h"

#include <cstddef>
#include <utility>

namespace fx::host {
namespace {

GLint GetInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The binding and pixel-store state the helpers below change, put back on
// scope exit.
class SavedTextureUpload {
public:
    SavedTextureUpload()
        : texture_(GetInt(GL_TEXTURE_BINDING_2D)), unpackBuffer_(GetInt(GL_PIXEL_UNPACK_BUFFER_BINDING)),
          alignment_(GetInt(GL_UNPACK_ALIGNMENT)), rowLength_(GetInt(GL_UNPACK_ROW_LENGTH))
    {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    ~SavedTextureUpload()
    {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength_);
    }
    SavedTextureUpload(const SavedTextureUpload&) = delete;
    SavedTextureUpload& operator=(const SavedTextureUpload&) = delete;

private:
    GLint texture_, unpackBuffer_, alignment_, rowLength_;
};

class SavedReadBack {
public:
    explicit SavedReadBack(GLuint fbo)
        : readFbo_(GetInt(GL_READ_FRAMEBUFFER_BINDING)), packBuffer_(GetInt(GL_PIXEL_PACK_BUFFER_BINDING)),
          alignment_(GetInt(GL_PACK_ALIGNMENT)), rowLength_(GetInt(GL_PACK_ROW_LENGTH))
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    ~SavedReadBack()
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo_));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
        glPixelStorei(GL_PACK_ALIGNMENT, alignment_);
        glPixelStorei(GL_PACK_ROW_LENGTH, rowLength_);
    }
    SavedReadBack(const SavedReadBack&) = delete;
    SavedReadBack& operator=(const SavedReadBack&) = delete;

private:
    GLint readFbo_, packBuffer_, alignment_, rowLength_;
};

std::size_t PixelCount(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

void SetSamplingForInput()
{
    // What hosts commonly give: linear, clamped, one level. Plug-ins must
    // not rely on the wrap mode, but clamping keeps edge texels honest.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

} // namespace

std::vector<std::uint8_t> SolidPixels(int width, int height, Rgba8 colour)
{
    std::vector<std::uint8_t> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    pixels.reserve(PixelCount(width, height) * 4);
    for (std::size_t i = 0; i < PixelCount(width, height); ++i)
        pixels.insert(pixels.end(), colour.begin(), colour.end());
    return pixels;
}

Rgba8 PixelAt(const std::vector<std::uint8_t>& pixels, int width, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    if (x < 0 || y < 0 || x >= width || at + 4 > pixels.size())
        return {0, 0, 0, 0};
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// --- GlTexture ---

GlTexture GlTexture::CreateRgba8(int width, int height, const std::vector<std::uint8_t>& pixels, int hardwareWidth,
    int hardwareHeight, Rgba8 padding)
{
    GlTexture texture;
    if (hardwareWidth == 0)
        hardwareWidth = width;
    if (hardwareHeight == 0)
        hardwareHeight = height;
    if (width <= 0 || height <= 0 || hardwareWidth < width || hardwareHeight < height ||
        pixels.size() != PixelCount(width, height) * 4)
        return texture;

    const SavedTextureUpload saved;
    glGenTextures(1, &texture.handle_);
    glBindTexture(GL_TEXTURE_2D, texture.handle_);
    const std::vector<std::uint8_t> background = SolidPixels(hardwareWidth, hardwareHeight, padding);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, hardwareWidth, hardwareHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
        background.data());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    SetSamplingForInput();
    texture.width_ = width;
    texture.height_ = height;
    texture.hardwareWidth_ = hardwareWidth;
    texture.hardwareHeight_ = hardwareHeight;
    return texture;
}

GlTexture::~GlTexture() { Reset(); }

GlTexture::GlTexture(GlTexture&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), width_(other.width_), height_(other.height_),
      hardwareWidth_(other.hardwareWidth_), hardwareHeight_(other.hardwareHeight_)
{
}

GlTexture& GlTexture::operator=(GlTexture&& other) noexcept
{
    if (this != &other) {
        Reset();
        handle_ = std::exchange(other.handle_, 0);
        width_ = other.width_;
        height_ = other.height_;
        hardwareWidth_ = other.hardwareWidth_;
        hardwareHeight_ = other.hardwareHeight_;
    }
    return *this;
}

FFGLTextureStruct GlTexture::Describe() const
{
    return {static_cast<FFUInt32>(width_), static_cast<FFUInt32>(height_), static_cast<FFUInt32>(hardwareWidth_),
        static_cast<FFUInt32>(hardwareHeight_), handle_};
}

void GlTexture::Reset()
{
    if (handle_)
        glDeleteTextures(1, &handle_);
    handle_ = 0;
}

// --- GlFramebuffer ---

GlFramebuffer GlFramebuffer::Create(int width, int height, GLenum internalFormat)
{
    GlFramebuffer target;
    if (width <= 0 || height <= 0)
        return target;
    const bool isFloat = internalFormat == GL_RGBA16F || internalFormat == GL_RGBA32F;
    {
        const SavedTextureUpload saved;
        glGenTextures(1, &target.texture_);
        glBindTexture(GL_TEXTURE_2D, target.texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA,
            isFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        SetSamplingForInput();
    }
    const GLint previousDraw = GetInt(GL_DRAW_FRAMEBUFFER_BINDING);
    glGenFramebuffers(1, &target.fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    target.width_ = width;
    target.height_ = height;
    if (status != GL_FRAMEBUFFER_COMPLETE)
        target.Reset();
    return target;
}

GlFramebuffer::~GlFramebuffer() { Reset(); }

GlFramebuffer::GlFramebuffer(GlFramebuffer&& other) noexcept
    : fbo_(std::exchange(other.fbo_, 0)), texture_(std::exchange(other.texture_, 0)), width_(other.width_),
      height_(other.height_)
{
}

GlFramebuffer& GlFramebuffer::operator=(GlFramebuffer&& other) noexcept
{
    if (this != &other) {
        Reset();
        fbo_ = std::exchange(other.fbo_, 0);
        texture_ = std::exchange(other.texture_, 0);
        width_ = other.width_;
        height_ = other.height_;
    }
    return *this;
}

FFGLTextureStruct GlFramebuffer::DescribeColor() const
{
    const auto w = static_cast<FFUInt32>(width_);
    const auto h = static_cast<FFUInt32>(height_);
    return {w, h, w, h, texture_};
}

void GlFramebuffer::Bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

void GlFramebuffer::Clear(float r, float g, float b, float a) const
{
    const GLint previousDraw = GetInt(GL_DRAW_FRAMEBUFFER_BINDING);
    GLfloat previousColour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previousColour);
    GLboolean previousMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, previousMask);
    const GLboolean previousScissor = glIsEnabled(GL_SCISSOR_TEST);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);

    glClearColor(previousColour[0], previousColour[1], previousColour[2], previousColour[3]);
    glColorMask(previousMask[0], previousMask[1], previousMask[2], previousMask[3]);
    if (previousScissor)
        glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
}

std::vector<std::uint8_t> GlFramebuffer::ReadRgba8() const { return ReadPixelsRgba8(fbo_, 0, 0, width_, height_); }

std::vector<float> GlFramebuffer::ReadRgbaFloat() const { return ReadPixelsRgbaFloat(fbo_, 0, 0, width_, height_); }

void GlFramebuffer::Reset()
{
    if (fbo_)
        glDeleteFramebuffers(1, &fbo_);
    if (texture_)
        glDeleteTextures(1, &texture_);
    fbo_ = 0;
    texture_ = 0;
}

// --- Read-back ---

std::vector<std::uint8_t> ReadPixelsRgba8(GLuint fbo, int x, int y, int width, int height)
{
    std::vector<std::uint8_t> pixels(width > 0 && height > 0 ? PixelCount(width, height) * 4 : 0);
    if (pixels.empty())
        return pixels;
    const SavedReadBack saved(fbo);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<float> ReadPixelsRgbaFloat(GLuint fbo, int x, int y, int width, int height)
{
    std::vector<float> pixels(width > 0 && height > 0 ? PixelCount(width, height) * 4 : 0);
    if (pixels.empty())
        return pixels;
    const SavedReadBack saved(fbo);
    glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

} // namespace fx::host
