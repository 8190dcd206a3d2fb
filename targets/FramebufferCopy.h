// A copy without a program: a blit of a framebuffer rectangle into a render
// target. Bindings are put back.
#pragma once

#include "targets/RenderTarget.h"
#include "targets/Viewport.h"

namespace fx {

// The rectangle `from` of `readFramebuffer` into the whole of `to`, of the
// rectangle's size: texel for texel, converted to the target's format.
void CopyIntoTarget(GLuint readFramebuffer, const Viewport& from, const RenderTarget& to);

} // namespace fx
