/*
 * Joins the textures of two existing targets in one framebuffer, so that a single draw writes
 * both. Initialise drops any earlier framebuffer before it checks its arguments, and the size is
 * recorded only on success.
 */
#include "targets/TwoTargetFramebuffer.h"

#include "ffgl/Guards.h"

namespace fx {

bool TwoTargetFramebuffer::Initialise(const RenderTarget& first, const RenderTarget& second)
{
    Release();
    if (!first.Exists() || !second.Exists() || first.Width() != second.Width() || first.Height() != second.Height())
        return false;
    glGenFramebuffers(1, &framebuffer_);
    if (framebuffer_ == 0)
        return false;
    bool complete = false;
    {
        ffglex::ScopedFBOBinding binding(framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first.Texture(), 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, second.Texture(), 0);
        // The draw buffers belong to this framebuffer, not to the context.
        const GLenum buffers[] = { GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1 };
        // A new framebuffer draws to attachment 0 alone; without this call the second target would
        // receive nothing.
        glDrawBuffers(2, buffers);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Release brings the object back to its empty state, so Exists() is false after a failure.
    if (!complete) {
        Release();
        return false;
    }
    width_ = first.Width();
    height_ = first.Height();
    return true;
}

void TwoTargetFramebuffer::Release()
{
    if (framebuffer_)
        glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
    width_ = 0;
    height_ = 0;
}

} // namespace fx
