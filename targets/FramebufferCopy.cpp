#include "targets/FramebufferCopy.h"

#include "ffgl/Guards.h"

namespace fx {

void CopyIntoTarget(GLuint readFramebuffer, const Viewport& from, const RenderTarget& to)
{
    if (!to.Exists())
        return;
    ffglex::ScopedFBOBinding read(readFramebuffer, GL_READ_FRAMEBUFFER);
    ffglex::ScopedFBOBinding draw(to.Framebuffer(), GL_DRAW_FRAMEBUFFER);
    glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, 0, 0, to.Width(), to.Height(),
        GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

namespace {

GLint DrawFramebufferInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLint AttachmentParameter(GLenum attachment, GLenum name)
{
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, name, &value);
    return value;
}

bool OnlyDrawBufferZero()
{
    const GLint buffers = DrawFramebufferInteger(GL_MAX_DRAW_BUFFERS);
    for (GLint k = 1; k < buffers; ++k)
        if (DrawFramebufferInteger(GL_DRAW_BUFFER0 + k) != GL_NONE)
            return false;
    return true;
}

} // namespace

bool BlitWritesLikeDrawing(const HostDrawState& host)
{
    // The plug-in switches the host's blending off for its own targets: what
    // the host set is what the frame read at its start.
    if (!host.DrawingLandsAsItIs())
        return false;
    // Within a frame the frame's record knows what is bound for drawing.
    const ffglex::BoundState* frame = ffglex::FrameBindings();
    const GLuint drawFramebuffer =
        frame ? frame->drawFramebuffer : static_cast<GLuint>(DrawFramebufferInteger(GL_DRAW_FRAMEBUFFER_BINDING));
    if (drawFramebuffer == 0 || DrawFramebufferInteger(GL_SAMPLE_BUFFERS) != 0)
        return false;
    const GLint buffer = DrawFramebufferInteger(GL_DRAW_BUFFER0);
    if (buffer < GL_COLOR_ATTACHMENT0 || buffer > GL_COLOR_ATTACHMENT15 || !OnlyDrawBufferZero())
        return false;
    const GLenum attachment = static_cast<GLenum>(buffer);
    if (AttachmentParameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE)
        return false;
    const GLint type = AttachmentParameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE);
    if (type != GL_UNSIGNED_NORMALIZED && type != GL_FLOAT)
        return false;
    if (AttachmentParameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING) == GL_SRGB &&
        glIsEnabled(GL_FRAMEBUFFER_SRGB))
        return false;
    GLboolean mask[4] = { GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE };
    glGetBooleani_v(GL_COLOR_WRITEMASK, 0, mask);
    return mask[0] && mask[1] && mask[2] && mask[3];
}

void BlitTargetInto(const RenderTarget& from, const Viewport& to)
{
    if (!from.Exists())
        return;
    ffglex::ScopedFBOBinding read(from.Framebuffer(), GL_READ_FRAMEBUFFER);
    glBlitFramebuffer(0, 0, from.Width(), from.Height(), to.x, to.y, to.x + to.width, to.y + to.height,
        GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

} // namespace fx
