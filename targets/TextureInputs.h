// Binds a pass's input textures to their units and sampler uniforms, and on
// leaving unbinds every unit it used and makes unit 0 active again, as the
// unit and texture guards would one binding at a time, but switching the
// active unit only where the next binding needs another one. Between its
// calls unit 0 is active, so code around it may bind on unit 0 as ever.
// Within a frame the frame's record tells which unit is active.
#pragma once

#include "ffgl/FrameBindings.h"
#include "ffgl/Shader.h"

#include <initializer_list>
#include <iterator>
#include <vector>

namespace fx {

struct TextureInput {
    const char* sampler;
    GLuint unit;
    GLuint texture; // 0 leaves the sampler unbound
};

class ScopedTextureInputs {
public:
    ScopedTextureInputs(ffglex::FFGLShader& program, std::initializer_list<TextureInput> inputs);
    ~ScopedTextureInputs();
    ScopedTextureInputs(const ScopedTextureInputs&) = delete;
    ScopedTextureInputs& operator=(const ScopedTextureInputs&) = delete;

    void Add(ffglex::FFGLShader& program, const TextureInput& input);

private:
    void Bind(ffglex::FFGLShader& program, const TextureInput& input);
    void Activate(GLuint unit);

    std::vector<GLuint> units_;
    // The active unit: the frame's record of it, or, outside a frame, what
    // this object set (unknown at first).
    GLint ownActive_ = ffglex::BoundState::kUnknownUnit;
    GLint* active_ = &ownActive_;
};

} // namespace fx
