/*
 * Sets up the plug-in base with one required input and the standard header and vertex text, which
 * InitGL later compiles.
 */
#include "ffgl/QuickstartEffect.h"

#include "FFGLShaders.h"

namespace ffglqs {

const char* EffectFragmentHeader()
{
    return glsl::effect_fragment_header;
}

const char* EffectVertexShader()
{
    return glsl::effect_vertex;
}

Effect::Effect()
{
    SetFragmentHeader(EffectFragmentHeader());
    SetVertexShader(EffectVertexShader());
    SetMinInputs(1);
    SetMaxInputs(1);
}

Effect::~Effect() = default;

} // namespace ffglqs
