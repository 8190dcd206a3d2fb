/*
 * Attaches the textures of existing targets to a framebuffer of its own, so that one draw fills
 * them all. Size and count are recorded only once the framebuffer has proved complete, and Release
 * sets everything back to zero.
 */
#include "targets/MultiTargetFramebuffer.h"

#include "ffgl/Guards.h"

namespace fx {

bool MultiTargetFramebuffer::Initialise(std::initializer_list<const RenderTarget*> targets)
{
    // Released before the checks, so a refused call also drops the framebuffer of an earlier one.
    Release();
    const int count = static_cast<int>(targets.size());
    if (count < 1 || count > kMaxTargets)
        return false;
    const RenderTarget& first = **targets.begin();
    for (const RenderTarget* target : targets)
        if (!target || !target->Exists() || target->Width() != first.Width() || target->Height() != first.Height())
            return false;
    glGenFramebuffers(1, &framebuffer_);
    if (framebuffer_ == 0)
        return false;
    bool complete = false;
    {
        ffglex::ScopedFBOBinding binding(framebuffer_);
        GLenum buffers[kMaxTargets] = {};
        int at = 0;
        for (const RenderTarget* target : targets) {
            // Three targets give attachments 0, 1 and 2; the count passed to glDrawBuffers keeps
            // the unused fourth entry from being read.
            buffers[at] = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + at);
            glFramebufferTexture2D(GL_FRAMEBUFFER, buffers[at], GL_TEXTURE_2D, target->Texture(), 0);
            ++at;
        }
        // The draw buffers belong to this framebuffer, not to the context.
        glDrawBuffers(count, buffers);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Deleted only after the scope above has ended its binding.
    if (!complete) {
        Release();
        return false;
    }
    width_ = first.Width();
    height_ = first.Height();
    targets_ = count;
    return true;
}

void MultiTargetFramebuffer::Release()
{
    if (framebuffer_)
        glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
    width_ = 0;
    height_ = 0;
    targets_ = 0;
}

} // namespace fx
