#include "targets/TextureInputs.h"

namespace fx {

ScopedTextureInputs::ScopedTextureInputs(ffglex::FFGLShader& program, std::initializer_list<TextureInput> inputs)
{
    if (ffglex::BoundState* frame = ffglex::FrameBindings())
        active_ = &frame->activeTextureUnit;
    // From the last to the first, so that unit 0, which most passes read
    // first, is bound last and is left active without another call.
    for (auto input = std::rbegin(inputs); input != std::rend(inputs); ++input)
        Bind(program, *input);
    Activate(0);
}

void ScopedTextureInputs::Add(ffglex::FFGLShader& program, const TextureInput& input)
{
    Bind(program, input);
    Activate(0);
}

void ScopedTextureInputs::Bind(ffglex::FFGLShader& program, const TextureInput& input)
{
    if (!input.texture)
        return;
    Activate(input.unit);
    glBindTexture(GL_TEXTURE_2D, input.texture);
    program.SetSampler(input.sampler, static_cast<int>(input.unit));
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
    }
    Activate(0);
}

} // namespace fx
