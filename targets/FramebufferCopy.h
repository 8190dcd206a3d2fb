// Copies without a program: a blit of a framebuffer rectangle into a render
// target, or of a render target into the framebuffer bound for drawing.
// Bindings are put back.
#pragma once

#include "targets/HostDrawState.h"
#include "targets/RenderTarget.h"
#include "targets/Viewport.h"

namespace fx {

// The rectangle `from` of `readFramebuffer` into the whole of `to`, of the
// rectangle's size: texel for texel, converted to the target's format.
void CopyIntoTarget(GLuint readFramebuffer, const Viewport& from, const RenderTarget& to);

// Whether a blit into the framebuffer bound for drawing writes exactly what
// drawing a texture's texels there would: a framebuffer object that is not
// multisampled, one colour draw buffer of a normalised or float format,
// no sRGB encoding, every colour channel written, and the host's drawing
// landing as it is (no blending, logic op, depth or stencil test, as `host`
// read them when the frame began). A blit ignores those settings and may
// encode sRGB otherwise, and a multisampled destination takes it only from a
// source of its own format.
bool BlitWritesLikeDrawing(const HostDrawState& host);

// All of `from` over `to` (of the target's size) of the framebuffer bound
// for drawing, texel for texel.
void BlitTargetInto(const RenderTarget& from, const Viewport& to);

} // namespace fx
