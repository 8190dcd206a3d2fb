// Two triangles covering the viewport: one static buffer of six vertices,
// each (u, v, x, y, z). Attribute 0 is the position, attribute 1 the uv, with
// uv (0, 0) at the bottom-left corner.
#pragma once

#include <GL/glew.h>

namespace ffglex {

class FFGLScreenQuad {
public:
    FFGLScreenQuad() = default;
    ~FFGLScreenQuad() = default;
    FFGLScreenQuad(const FFGLScreenQuad&) = delete;
    FFGLScreenQuad& operator=(const FFGLScreenQuad&) = delete;

    bool Initialise();
    void Draw() const;
    void Release();
    bool IsReady() const { return vertexArray_ != 0; }

private:
    GLuint vertexArray_ = 0;
    GLuint buffer_ = 0;
};

} // namespace ffglex
