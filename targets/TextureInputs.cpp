#include "targets/TextureInputs.h"

namespace fx {

ScopedTextureInputs::ScopedTextureInputs(ffglex::FFGLShader& program, TextureInputSpan inputs)
    : ScopedTextureInputs(&program, inputs)
{
}

ScopedTextureInputs::ScopedTextureInputs(TextureInputSpan inputs)
    : ScopedTextureInputs(nullptr, inputs)
{
}

ScopedTextureInputs::ScopedTextureInputs(ffglex::FFGLShader* program, TextureInputSpan inputs)
    : frame_(ffglex::FrameBindings())
{
    if (frame_)
        active_ = &frame_->activeTextureUnit;
    // From the last to the first, so that unit 0, which most passes read
    // first, is bound last and is left active without another call.
    for (const TextureInput* input = inputs.end(); input != inputs.begin();)
        Bind(program, *--input);
    Activate(0);
}

void ScopedTextureInputs::Add(ffglex::FFGLShader& program, const TextureInput& input)
{
    Bind(&program, input);
    Activate(0);
}

GLuint* ScopedTextureInputs::Recorded(GLuint unit) const
{
    return frame_ && unit < ffglex::BoundState::kRecordedUnits ? &frame_->unitTextures[unit] : nullptr;
}

void ScopedTextureInputs::Bind(ffglex::FFGLShader* program, const TextureInput& input)
{
    if (!input.texture)
        return;
    if (program)
        program->SetSampler(input.sampler, static_cast<int>(input.unit));
    GLuint* recorded = Recorded(input.unit);
    // Bound by enclosing inputs, which unbind it when they end.
    if (recorded && *recorded == input.texture)
        return;
    Activate(input.unit);
    glBindTexture(GL_TEXTURE_2D, input.texture);
    if (recorded)
        *recorded = input.texture;
    units_.push_back(input.unit);
}

void ScopedTextureInputs::Activate(GLuint unit)
{
    if (static_cast<GLint>(unit) == *active_)
        return;
    glActiveTexture(GL_TEXTURE0 + unit);
    *active_ = static_cast<GLint>(unit);
}

ScopedTextureInputs::~ScopedTextureInputs()
{
    // Unit 0 is active: unbind it first, then the others in turn.
    for (auto unit = units_.rbegin(); unit != units_.rend(); ++unit) {
        Activate(*unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (GLuint* recorded = Recorded(*unit))
            *recorded = 0;
    }
    Activate(0);
}

} // namespace fx
