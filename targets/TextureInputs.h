// Binds a pass's input textures to their units and sampler uniforms, and on
// leaving unbinds every unit it used and makes unit 0 active again, as the
// unit and texture guards would one binding at a time, but switching the
// active unit only where the next binding needs another one. Between its
// calls unit 0 is active, so code around it may bind on unit 0 as ever.
// Within a frame the frame's record tells which unit is active and what each
// unit holds: an input that enclosing inputs bound already is left to them,
// so passes in a row that read the same textures can share one binding.
#pragma once

#include "ffgl/FrameBindings.h"
#include "ffgl/Shader.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace fx {

struct TextureInput {
    const char* sampler;
    GLuint unit;
    GLuint texture; // 0 leaves the sampler unbound
};

// A run of inputs, from a braced list or an array, not owned.
class TextureInputSpan {
public:
    // A braced list lives to the end of the call it is written in: so long
    // may the span be used.
    TextureInputSpan(std::initializer_list<TextureInput> inputs)
    {
        begin_ = inputs.begin();
        end_ = inputs.end();
    }
    template <std::size_t N>
    TextureInputSpan(const std::array<TextureInput, N>& inputs) : begin_(inputs.data()), end_(inputs.data() + N)
    {
    }
    const TextureInput* begin() const { return begin_; }
    const TextureInput* end() const { return end_; }

private:
    const TextureInput* begin_ = nullptr;
    const TextureInput* end_ = nullptr;
};

class ScopedTextureInputs {
public:
    ScopedTextureInputs(ffglex::FFGLShader& program, TextureInputSpan inputs);
    // Binds for the passes that follow within the scope, each of which names
    // the same inputs for its own program's samplers.
    explicit ScopedTextureInputs(TextureInputSpan inputs);
    ~ScopedTextureInputs();
    ScopedTextureInputs(const ScopedTextureInputs&) = delete;
    ScopedTextureInputs& operator=(const ScopedTextureInputs&) = delete;

    void Add(ffglex::FFGLShader& program, const TextureInput& input);

private:
    ScopedTextureInputs(ffglex::FFGLShader* program, TextureInputSpan inputs);
    void Bind(ffglex::FFGLShader* program, const TextureInput& input);
    void Activate(GLuint unit);
    GLuint* Recorded(GLuint unit) const;

    ffglex::BoundState* frame_ = nullptr;
    std::vector<GLuint> units_;
    // The active unit: the frame's record of it, or, outside a frame, what
    // this object set (unknown at first).
    GLint ownActive_ = ffglex::BoundState::kUnknownUnit;
    GLint* active_ = &ownActive_;
};

} // namespace fx
