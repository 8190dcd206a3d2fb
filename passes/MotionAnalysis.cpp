#include "passes/MotionAnalysis.h"

namespace fx::passes {

float RevealThreshold(float motionSens)
{
    return 0.14f - 0.11f * motionSens;
}

void DrawMotionField(const PassProgram& pass, const RenderTarget& out, const MotionFieldInputs& in)
{
    DrawPass(pass, out, { { "inputTexture", 0, in.input.texture }, { "prevTex", 1, in.previous } },
        [&](ffglex::FFGLShader& program) {
            program.Set("maxUV", in.input.maxU, in.input.maxV);
            program.Set("fieldTexel", 1.0f / static_cast<float>(out.Width()), 1.0f / static_cast<float>(out.Height()));
            program.Set("sens", in.sens);
            program.Set("decay", in.decay);
            program.Set("warm", WarmValue(in.warm));
        });
}

void StepMotionField(const PassProgram& pass, TargetPair& motion, int& warmUp, MotionFieldInputs in)
{
    if (!motion.Exists())
        return;
    in.previous = motion.Newest().Texture();
    in.warm = TakeWarmUp(warmUp);
    DrawMotionField(pass, motion.Older(), in);
    motion.Flip();
}

void DrawReveal(const PassProgram& pass, const RenderTarget& out, const RevealInputs& in)
{
    DrawPass(pass, out,
        { { "curTex", 0, in.current }, { "prevTex", 1, in.previous }, { "histTex", 2, in.history } },
        [&](ffglex::FFGLShader& program) {
            program.Set("texel", 1.0f / static_cast<float>(out.Width()), 1.0f / static_cast<float>(out.Height()));
            program.Set("thr", in.thr);
            program.Set("decay", in.decay);
            program.Set("warm", WarmValue(in.warm));
        });
}

} // namespace fx::passes
