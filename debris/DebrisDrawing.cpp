#include "debris/DebrisDrawing.h"

namespace fx::debris {

Size TileGridSize(Size output)
{
    if (output.Empty())
        return {};
    return { (output.width + kTileSize - 1) / kTileSize, (output.height + kTileSize - 1) / kTileSize };
}

void DrawAtlas(const PassProgram& pass, const RenderTarget& out, GLuint colour, GLuint previousAtlas,
    const PieceState& state, float aspect)
{
    DrawPass(pass, out,
        { { "fxTex", 0, colour }, { "prevAtlas", 1, previousAtlas }, { "s0Tex", 2, state.s0 },
          { "s2Tex", 3, state.s2 } },
        [&](ffglex::FFGLShader& program) { program.Set("aspect", aspect); });
}

void DrawBins(const PassProgram& pass, const RenderTarget& out, const PieceState& state, Size output, float lastDt,
    float aspect, const MaterialPreset& row)
{
    DrawPass(pass, out,
        { { "s0Tex", 0, state.s0 }, { "s1Tex", 1, state.s1 }, { "s2Tex", 2, state.s2 }, { "s3Tex", 3, state.s3 } },
        [&](ffglex::FFGLShader& program) {
            program.Set("aspect", aspect);
            program.Set("lastDt", lastDt);
            program.Set("mStretch", row.mStretch);
            program.Set("mExpand", row.mExpand);
            program.Set("mFlutA", row.mFlutA);
            program.Set("mFlutW", row.mFlutW);
            program.Set("mQuant", row.mQuant);
            program.Set("mShape", static_cast<int>(row.mShape));
            program.Set("viewSize", static_cast<float>(output.width), static_cast<float>(output.height));
            program.Set("tileSize", static_cast<float>(kTileSize));
        });
}

void DrawDebris(const PassProgram& pass, const DrawInputs& in, const MaterialPreset& row)
{
    if (!pass.Ready())
        return;
    ffglex::ScopedShaderBinding program(pass.program.GetGLID());
    ScopedTextureInputs textures(pass.program,
        { { "fxTex", 0, in.colour }, { "atlasTex", 1, in.atlas }, { "s0Tex", 2, in.state.s0 },
          { "s1Tex", 3, in.state.s1 }, { "s2Tex", 4, in.state.s2 }, { "s3Tex", 5, in.state.s3 },
          { "tileMask", 6, in.tiles } });
    pass.program.Set("viewOrigin", static_cast<float>(in.viewport.x), static_cast<float>(in.viewport.y));
    pass.program.Set("tileSize", static_cast<float>(kTileSize));
    pass.program.Set("lastDt", in.lastDt);
    pass.program.Set("aspect", in.aspect);
    pass.program.Set("ptime", in.ptime);
    SetDrawUniforms(pass.program, row);
    pass.quad.Draw();
}

} // namespace fx::debris
