// A GL viewport rectangle, as glGetIntegerv(GL_VIEWPORT) reports it.
#pragma once

#include <GL/glew.h>

namespace fx {

struct Viewport {
    GLint x = 0, y = 0;
    GLsizei width = 0, height = 0;
};

inline Viewport CurrentViewport()
{
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return { v[0], v[1], v[2], v[3] };
}

inline void SetViewport(const Viewport& v)
{
    glViewport(v.x, v.y, v.width, v.height);
}

} // namespace fx
