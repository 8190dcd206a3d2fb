// Binds a pass's input textures to their units and sampler uniforms, and on
// leaving unbinds every unit it used and makes unit 0 active again, as the
// unit and texture guards do one binding at a time.
#pragma once

#include "ffgl/Shader.h"

#include <initializer_list>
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
    std::vector<GLuint> units_;
};

} // namespace fx
