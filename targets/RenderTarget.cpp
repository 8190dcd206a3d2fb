/*
 * Makes, clears and deletes a texture together with the framebuffer that draws into it. Initialise
 * builds both and records size and format once the framebuffer is complete; each later failure
 * goes through Release. Release tests each name by itself, so it also copes with a half-made
 * target and with a second call.
 */
#include "targets/RenderTarget.h"

#include "ffgl/Guards.h"

namespace fx {
namespace {
// Beyond what any GL implementation allocates; keeps hostile sizes from
// reaching the driver.
constexpr int kMaxSide = 16384;
} // namespace

bool RenderTarget::Initialise(int width, int height, GLenum internalFormat)
{
    if (framebuffer_ || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    glGenTextures(1, &texture_);
    glGenFramebuffers(1, &framebuffer_);
    if (!texture_ || !framebuffer_) {
        Release();
        return false;
    }
    {
        ffglex::ScopedTextureBinding binding(GL_TEXTURE_2D, texture_);
        // No pixels are uploaded, but GL still checks the type against the format: bytes for
        // RGBA8, floats for formats such as RGBA16F.
        const GLenum type = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, type, nullptr);
        // GL's default minifying filter reads mipmaps; with level 0 alone the texture would be
        // incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    bool complete = false;
    {
        ffglex::ScopedFBOBinding binding(framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) {
        Release();
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = internalFormat;
    return true;
}

void RenderTarget::Release()
{
    if (framebuffer_)
        glDeleteFramebuffers(1, &framebuffer_);
    if (texture_)
        glDeleteTextures(1, &texture_);
    framebuffer_ = 0;
    texture_ = 0;
    width_ = 0;
    height_ = 0;
}

void RenderTarget::Clear() const
{
    if (!framebuffer_)
        return;
    // glClear obeys the scissor test, so a scissor box must be off here for the whole texture to
    // be cleared.
    ffglex::ScopedFBOBinding binding(framebuffer_);
    ffglex::ScopedViewport viewport(0, 0, width_, height_);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace fx
