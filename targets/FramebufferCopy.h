// Copies without a program: one blit of a rectangle of a framebuffer into the
// whole of a render target of the rectangle's size, texel for texel,
// converted to the target's format. Bindings are put back.
#pragma once

#include "targets/RenderTarget.h"
#include "targets/Viewport.h"

namespace fx {

void CopyIntoTarget(GLuint readFramebuffer, const Viewport& from, const RenderTarget& to);

} // namespace fx
