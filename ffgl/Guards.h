// Scoped GL bindings. Each guard changes one binding and undoes it when it
// goes out of scope, so no pass can leave state behind for the next one or
// for the host.
#pragma once

#include "ffgl/FrameBindings.h"

#include <GL/glew.h>

namespace ffglex {

// Binds a framebuffer; restores the draw and read bindings it found. Within
// a frame it finds them in the frame's record, and makes no call for a
// binding the record shows in place.
class ScopedFBOBinding {
public:
    explicit ScopedFBOBinding(GLuint framebuffer, GLenum target = GL_FRAMEBUFFER);
    ~ScopedFBOBinding();
    ScopedFBOBinding(const ScopedFBOBinding&) = delete;
    ScopedFBOBinding& operator=(const ScopedFBOBinding&) = delete;

private:
    BoundState* record_;
    GLint previousDraw_ = 0;
    GLint previousRead_ = 0;
};

// Makes a program current; leaves no program current afterwards (within a
// frame, at the frame's end: the frame's passes each make their own current).
class ScopedShaderBinding {
public:
    explicit ScopedShaderBinding(GLuint program);
    ~ScopedShaderBinding();
    ScopedShaderBinding(const ScopedShaderBinding&) = delete;
    ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;
};

// Activates a texture unit; unit 0 is active again afterwards.
class ScopedSamplerActivation {
public:
    explicit ScopedSamplerActivation(GLuint unit);
    ~ScopedSamplerActivation();
    ScopedSamplerActivation(const ScopedSamplerActivation&) = delete;
    ScopedSamplerActivation& operator=(const ScopedSamplerActivation&) = delete;
};

// Binds a texture on the active unit; the target is unbound afterwards.
class ScopedTextureBinding {
public:
    ScopedTextureBinding(GLenum target, GLuint texture);
    ~ScopedTextureBinding();
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

private:
    GLenum target_;
};

// Binds a vertex array; none is bound afterwards (within a frame, at the
// frame's end).
class ScopedVAOBinding {
public:
    explicit ScopedVAOBinding(GLuint vertexArray);
    ~ScopedVAOBinding();
    ScopedVAOBinding(const ScopedVAOBinding&) = delete;
    ScopedVAOBinding& operator=(const ScopedVAOBinding&) = delete;
};

class ScopedBufferBinding {
public:
    ScopedBufferBinding(GLenum target, GLuint buffer);
    ~ScopedBufferBinding();
    ScopedBufferBinding(const ScopedBufferBinding&) = delete;
    ScopedBufferBinding& operator=(const ScopedBufferBinding&) = delete;

private:
    GLenum target_;
};

// Sets the viewport; restores the one it found (within a frame, the one
// the frame's record holds).
class ScopedViewport {
public:
    ScopedViewport(GLint x, GLint y, GLsizei width, GLsizei height);
    ~ScopedViewport();
    ScopedViewport(const ScopedViewport&) = delete;
    ScopedViewport& operator=(const ScopedViewport&) = delete;

private:
    ViewportRect previous_;
};

// Blending of the first `buffers` draw buffers (at most 4): on or off, and
// the functions and equations of each, taken as they were and put back.
// Within a frame each buffer's is read once, by the first such guard.
class ScopedBlendState {
public:
    static constexpr GLuint kMaxBuffers = 4;

    explicit ScopedBlendState(GLuint buffers);
    ~ScopedBlendState();
    ScopedBlendState(const ScopedBlendState&) = delete;
    ScopedBlendState& operator=(const ScopedBlendState&) = delete;

private:
    using Buffer = BoundState::Blending;
    Buffer previous_[kMaxBuffers];
    GLuint buffers_ = 0;
};

} // namespace ffglex
