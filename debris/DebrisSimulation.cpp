#include "debris/DebrisSimulation.h"

namespace fx::debris {

std::array<TextureInput, 8> SimulationTextures(const SimulationInputs& in)
{
    // The program's sampler for the motion field must see a texture even when
    // motion analysis is off; it does not read it then.
    const GLuint motion = in.motion != 0 ? in.motion : in.field;
    return { { { "fxTex", 0, in.colour }, { "s0Tex", 1, in.s0 }, { "s1Tex", 2, in.s1 }, { "s2Tex", 3, in.s2 },
        { "physTex", 4, in.physics }, { "fieldTex", 5, in.field }, { "motionTex", 6, motion },
        { "s3Tex", 7, in.s3 } } };
}

void DrawSimulationStage(const PassProgram& pass, const RenderTarget& out, const SimulationInputs& in,
    const MaterialPreset& row, float collide, float ground, int stage)
{
    DrawPass(pass, out, SimulationTextures(in),
        [&](ffglex::FFGLShader& program) {
            program.Set("useMotion", in.useMotion ? 1.0f : 0.0f);
            program.Set("dt", in.dt);
            program.Set("amount", in.amount);
            program.Set("inertia", in.inertia);
            program.Set("seed", in.seed);
            program.Set("stage", static_cast<float>(stage));
            program.Set("aspect", in.aspect);
            SetSimulationUniforms(program, row, collide, ground);
        });
}

float DebrisSeed(uint32_t frameCount)
{
    return static_cast<float>(frameCount % 9973u) * 0.61803f + 1.0f;
}

} // namespace fx::debris
