#include "debris/DebrisDrawing.h"

namespace fx::debris {

void DrawAtlas(const PassProgram& pass, const RenderTarget& out, GLuint colour, GLuint previousAtlas,
    const PieceState& state, float aspect)
{
    DrawPass(pass, out,
        { { "fxTex", 0, colour }, { "prevAtlas", 1, previousAtlas }, { "s0Tex", 2, state.s0 }, { "s2Tex", 3, state.s2 } },
        [&](ffglex::FFGLShader& program) { program.Set("aspect", aspect); });
}

void DrawDebris(const PassProgram& pass, const DrawInputs& in, const MaterialPreset& row)
{
    if (!pass.Ready())
        return;
    ffglex::ScopedShaderBinding program(pass.program.GetGLID());
    ScopedTextureInputs textures(pass.program,
        { { "fxTex", 0, in.colour }, { "atlasTex", 1, in.atlas }, { "s0Tex", 2, in.state.s0 },
            { "s1Tex", 3, in.state.s1 }, { "s2Tex", 4, in.state.s2 }, { "s3Tex", 5, in.state.s3 } });
    pass.program.Set("lastDt", in.lastDt);
    pass.program.Set("aspect", in.aspect);
    pass.program.Set("ptime", in.ptime);
    SetDrawUniforms(pass.program, row);
    pass.quad.Draw();
}

} // namespace fx::debris
