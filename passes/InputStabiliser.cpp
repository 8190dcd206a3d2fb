#include "passes/InputStabiliser.h"

#include <algorithm>

namespace fx::passes {

Size StabilisedSize(Size inputTexture, Size render, float renderScale)
{
    Size size{ std::max(1, inputTexture.width), std::max(1, inputTexture.height) };
    if (renderScale < 0.999f) {
        size.width = std::min(size.width, render.width);
        size.height = std::min(size.height, render.height);
    }
    return size;
}

void DrawAlphaStabiliser(const PassProgram& pass, const RenderTarget& out, const AlphaStabiliserInputs& in)
{
    DrawPass(pass, out, { { "inputTexture", 0, in.input }, { "prevTex", 1, in.previous } },
        [&](ffglex::FFGLShader& program) {
            program.Set("amin", in.amin);
            program.Set("warm", WarmValue(in.warm));
        });
}

void DrawChannelStabiliser(const PassProgram& pass, const RenderTarget& out, const ChannelStabiliserInputs& in)
{
    DrawPass(pass, out, { { "curTex", 0, in.current }, { "prevTex", 1, in.previous } },
        [&](ffglex::FFGLShader& program) {
            program.Set("amin", in.amin);
            program.Set("warm", WarmValue(in.warm));
        });
}

} // namespace fx::passes
