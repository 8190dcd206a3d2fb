// A GL viewport rectangle. Within a frame the frame's record knows the one
// in force, so neither reading nor setting it asks GL.
#pragma once

#include "ffgl/FrameBindings.h"

namespace fx {

using Viewport = ffglex::ViewportRect;

inline Viewport CurrentViewport()
{
    return ffglex::CurrentViewportRect();
}

inline void SetViewport(const Viewport& v)
{
    ffglex::SetViewportRect(v);
}

} // namespace fx
