/*
 * Uploads two triangles once and draws them with whichever program is bound. Draw does nothing
 * until Initialise has succeeded. Release must be called while the context is current, because the
 * destructor makes no GL call.
 */
#include "ffgl/ScreenQuad.h"

#include "ffgl/Guards.h"

namespace ffglex {
namespace {
// u, v, x, y, z
constexpr GLfloat kVertices[] = {
    0.0f, 1.0f, -1.0f, 1.0f, 0.0f,
    1.0f, 1.0f, 1.0f, 1.0f, 0.0f,
    0.0f, 0.0f, -1.0f, -1.0f, 0.0f,
    0.0f, 0.0f, -1.0f, -1.0f, 0.0f,
    1.0f, 1.0f, 1.0f, 1.0f, 0.0f,
    1.0f, 0.0f, 1.0f, -1.0f, 0.0f,
};
// Five floats of 4 bytes make 20 bytes per vertex; the position starts after u and v, at byte 8.
constexpr GLsizei kStride = 5 * sizeof(GLfloat);
} // namespace

bool FFGLScreenQuad::Initialise()
{
    Release();
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &buffer_);
    // One name may exist without the other, so Release tests each separately.
    if (!vertexArray_ || !buffer_) {
        Release();
        return false;
    }
    ScopedVAOBinding vaoBinding(vertexArray_);
    ScopedBufferBinding bufferBinding(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, nullptr);
    return true;
}

void FFGLScreenQuad::Draw() const
{
    if (!vertexArray_)
        return;
    ScopedVAOBinding vaoBinding(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void FFGLScreenQuad::Release()
{
    if (buffer_)
        glDeleteBuffers(1, &buffer_);
    if (vertexArray_)
        glDeleteVertexArrays(1, &vertexArray_);
    buffer_ = 0;
    vertexArray_ = 0;
}

} // namespace ffglex
