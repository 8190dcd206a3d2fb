/*
 * Keeps a per-thread pointer to the record of the frame being drawn. A ScopedFrameBindings points
 * it at its own state_ and clears it on destruction; in between, viewport reads and changes go
 * through that record, and without one they go to GL.
 */
#include "ffgl/FrameBindings.h"

namespace ffglex {
namespace {

// One record per thread: a GL context is current on one thread at a time.
thread_local BoundState* frameRecord = nullptr;

ViewportRect QueriedViewport()
{
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return { v[0], v[1], v[2], v[3] };
}

} // namespace

BoundState* FrameBindings()
{
    return frameRecord;
}

ScopedFrameBindings::ScopedFrameBindings(GLuint hostFramebuffer)
{
    if (frameRecord)
        return;
    state_.drawFramebuffer = hostFramebuffer;
    state_.readFramebuffer = hostFramebuffer;
    state_.viewport = QueriedViewport();
    frameRecord = &state_;
    owner_ = true;
}

ScopedFrameBindings::~ScopedFrameBindings()
{
    if (!owner_)
        return;
    // Zero means nothing is bound and kUnknownObject that no bind was recorded in this frame, so
    // neither needs a call.
    if (state_.program != 0 && state_.program != BoundState::kUnknownObject)
        glUseProgram(0);
    if (state_.vertexArray != 0 && state_.vertexArray != BoundState::kUnknownObject)
        glBindVertexArray(0);
    frameRecord = nullptr;
}

void NoteBlending(GLuint buffer, bool enabled)
{
    if (frameRecord && buffer < BoundState::kRecordedBlendBuffers)
        frameRecord->blending[buffer].enabled = enabled ? GL_TRUE : GL_FALSE;
}

ViewportRect CurrentViewportRect()
{
    return frameRecord ? frameRecord->viewport : QueriedViewport();
}

void SetViewportRect(const ViewportRect& viewport)
{
    if (frameRecord) {
        // An equal rectangle costs no GL call, which holds only while viewport changes within a
        // frame come through here.
        if (frameRecord->viewport == viewport)
            return;
        frameRecord->viewport = viewport;
    }
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

} // namespace ffglex
