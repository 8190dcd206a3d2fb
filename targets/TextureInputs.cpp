#include "targets/TextureInputs.h"

namespace fx {

ScopedTextureInputs::ScopedTextureInputs(ffglex::FFGLShader& program, std::initializer_list<TextureInput> inputs)
{
    for (const TextureInput& input : inputs)
        Add(program, input);
}

void ScopedTextureInputs::Add(ffglex::FFGLShader& program, const TextureInput& input)
{
    if (!input.texture)
        return;
    glActiveTexture(GL_TEXTURE0 + input.unit);
    glBindTexture(GL_TEXTURE_2D, input.texture);
    program.SetSampler(input.sampler, static_cast<int>(input.unit));
    units_.push_back(input.unit);
    glActiveTexture(GL_TEXTURE0);
}

ScopedTextureInputs::~ScopedTextureInputs()
{
    for (auto unit = units_.rbegin(); unit != units_.rend(); ++unit) {
        glActiveTexture(GL_TEXTURE0 + *unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

} // namespace fx
