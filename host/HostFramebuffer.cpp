#include "host/HostFramebuffer.h"

#include <utility>

namespace fx::host {
namespace {

GLint GetInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The bindings the helpers below change, put back when they end.
class SavedBindings {
public:
    SavedBindings()
        : draw_(GetInt(GL_DRAW_FRAMEBUFFER_BINDING)), read_(GetInt(GL_READ_FRAMEBUFFER_BINDING)),
          texture_(GetInt(GL_TEXTURE_BINDING_2D)), renderbuffer_(GetInt(GL_RENDERBUFFER_BINDING)),
          unpackBuffer_(GetInt(GL_PIXEL_UNPACK_BUFFER_BINDING)), srgb_(glIsEnabled(GL_FRAMEBUFFER_SRGB)),
          scissor_(glIsEnabled(GL_SCISSOR_TEST))
    {
        // Storage made without data must not read from a bound buffer.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    ~SavedBindings()
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
        srgb_ ? glEnable(GL_FRAMEBUFFER_SRGB) : glDisable(GL_FRAMEBUFFER_SRGB);
        scissor_ ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    }
    SavedBindings(const SavedBindings&) = delete;
    SavedBindings& operator=(const SavedBindings&) = delete;

private:
    GLint draw_, read_, texture_, renderbuffer_, unpackBuffer_;
    GLboolean srgb_, scissor_;
};

// One level of storage in `format`, bound to GL_TEXTURE_2D. The data's
// format and type only have to be valid: there is no data.
void MakeTexture(GLuint& texture, int width, int height, GLenum format)
{
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

// A single-sample texture framebuffer of `format`, for resolving and reading.
struct TextureFramebuffer {
    GLuint fbo = 0;
    GLuint texture = 0;

    TextureFramebuffer(int width, int height, GLenum format)
    {
        MakeTexture(texture, width, height, format);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    ~TextureFramebuffer()
    {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &texture);
    }
    TextureFramebuffer(const TextureFramebuffer&) = delete;
    TextureFramebuffer& operator=(const TextureFramebuffer&) = delete;
};

void Blit(GLuint from, GLuint to, int width, int height)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

} // namespace

const std::vector<FramebufferKind>& CommonHostFramebufferKinds()
{
    static const std::vector<FramebufferKind> kinds = {
        { "RGBA8", GL_RGBA8, 0, false },
        { "RGB8", GL_RGB8, 0, false },
        { "RGBA16F", GL_RGBA16F, 0, false },
        { "SRGB8_ALPHA8", GL_SRGB8_ALPHA8, 0, false },
        { "RGB10_A2", GL_RGB10_A2, 0, false },
        { "RGBA8_4xMS", GL_RGBA8, 4, false },
        { "RGBA16F_4xMS", GL_RGBA16F, 4, false },
        { "RGBA8_DepthStencil", GL_RGBA8, 0, true },
    };
    return kinds;
}

HostFramebuffer HostFramebuffer::Create(int width, int height, const FramebufferKind& kind)
{
    HostFramebuffer target;
    if (width <= 0 || height <= 0)
        return target;
    const SavedBindings saved;
    target.width_ = width;
    target.height_ = height;
    target.colourFormat_ = kind.colourFormat;
    glGenFramebuffers(1, &target.fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo_);
    if (kind.samples > 0) {
        glGenRenderbuffers(1, &target.colourRenderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, target.colourRenderbuffer_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, kind.samples, kind.colourFormat, width, height);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
            target.colourRenderbuffer_);
    } else {
        MakeTexture(target.colourTexture_, width, height, kind.colourFormat);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colourTexture_, 0);
    }
    if (kind.depthStencil) {
        glGenRenderbuffers(1, &target.depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depthStencil_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, kind.samples, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
            target.depthStencil_);
    }
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        target.Reset();
    return target;
}

HostFramebuffer::~HostFramebuffer() { Reset(); }

HostFramebuffer::HostFramebuffer(HostFramebuffer&& other) noexcept
    : fbo_(std::exchange(other.fbo_, 0)), colourTexture_(std::exchange(other.colourTexture_, 0)),
      colourRenderbuffer_(std::exchange(other.colourRenderbuffer_, 0)),
      depthStencil_(std::exchange(other.depthStencil_, 0)), colourFormat_(other.colourFormat_),
      width_(other.width_), height_(other.height_)
{
}

HostFramebuffer& HostFramebuffer::operator=(HostFramebuffer&& other) noexcept
{
    if (this != &other) {
        Reset();
        fbo_ = std::exchange(other.fbo_, 0);
        colourTexture_ = std::exchange(other.colourTexture_, 0);
        colourRenderbuffer_ = std::exchange(other.colourRenderbuffer_, 0);
        depthStencil_ = std::exchange(other.depthStencil_, 0);
        colourFormat_ = other.colourFormat_;
        width_ = other.width_;
        height_ = other.height_;
    }
    return *this;
}

void HostFramebuffer::Bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

void HostFramebuffer::Clear(float r, float g, float b, float a) const
{
    const SavedBindings saved;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    const GLfloat colour[4] = { r, g, b, a };
    glClearBufferfv(GL_COLOR, 0, colour);
    if (depthStencil_)
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
}

std::vector<std::uint8_t> HostFramebuffer::ReadThroughRgba8() const
{
    std::vector<std::uint8_t> pixels;
    if (!Valid())
        return pixels;
    const SavedBindings saved;
    // Values as stored: no sRGB encoding on the way, nothing cut away.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    GLuint from = fbo_;
    // A multisampled picture is resolved in its own format first: a blit that
    // resolves may not convert.
    TextureFramebuffer resolved(width_, height_, colourFormat_);
    if (colourRenderbuffer_) {
        Blit(fbo_, resolved.fbo, width_, height_);
        from = resolved.fbo;
    }
    TextureFramebuffer rgba8(width_, height_, GL_RGBA8);
    Blit(from, rgba8.fbo, width_, height_);
    pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    const GLint packAlignment = GetInt(GL_PACK_ALIGNMENT);
    const GLint packBuffer = GetInt(GL_PIXEL_PACK_BUFFER_BINDING);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, rgba8.fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    return pixels;
}

void HostFramebuffer::Reset()
{
    if (fbo_)
        glDeleteFramebuffers(1, &fbo_);
    if (colourTexture_)
        glDeleteTextures(1, &colourTexture_);
    if (colourRenderbuffer_)
        glDeleteRenderbuffers(1, &colourRenderbuffer_);
    if (depthStencil_)
        glDeleteRenderbuffers(1, &depthStencil_);
    fbo_ = colourTexture_ = colourRenderbuffer_ = depthStencil_ = 0;
}

} // namespace fx::host
