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

} // namespace fx
