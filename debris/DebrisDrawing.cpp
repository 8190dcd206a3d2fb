#include "debris/DebrisDrawing.h"

#include <algorithm>
#include <cmath>

namespace fx::debris {

void DrawAtlas(const PassProgram& pass, const RenderTarget& out, GLuint colour, GLuint previousAtlas,
    const PieceState& state, float aspect)
{
    DrawPass(pass, out,
        { { "fxTex", 0, colour }, { "prevAtlas", 1, previousAtlas }, { "s0Tex", 2, state.s0 },
          { "s2Tex", 3, state.s2 } },
        [&](ffglex::FFGLShader& program) { program.Set("aspect", aspect); });
}

int ShapeModel(const MaterialPreset& row)
{
    return row.mShape >= 0 && row.mShape <= 7 ? static_cast<int>(row.mShape) : 8;
}

bool PiecesGlow(const MaterialPreset& row)
{
    // The shapes that give light.
    const int shape = ShapeModel(row);
    return shape == 4 || shape == 5 || shape == 6;
}

int FloorBandRows(int height)
{
    return std::clamp(static_cast<int>(std::ceil(0.08 * height)) + 1, 1, std::max(height, 1));
}

bool DebrisLayers::Ensure(Size output, bool glowing)
{
    if (Exists() && GetSize() == output && Glowing() == glowing)
        return true;
    Release();
    if (output.Empty())
        return false;
    const int count = glowing ? 4 : 2;
    for (int layer = 0; layer < count; ++layer) {
        if (!layers_[layer].Initialise(output.width, output.height, GL_RGBA32F)) {
            Release();
            return false;
        }
    }
    const bool framed = glowing ? pieces_.Initialise({ &layers_[0], &layers_[1], &layers_[2], &layers_[3] })
                                : pieces_.Initialise({ &layers_[0], &layers_[1] });
    if (!framed || !band_.Initialise(output.width, FloorBandRows(output.height), GL_R32F)) {
        Release();
        return false;
    }
    return true;
}

void DebrisLayers::Release()
{
    pieces_.Release();
    for (RenderTarget& layer : layers_)
        layer.Release();
    band_.Release();
}

namespace {

void SetPieceUniforms(ffglex::FFGLShader& program, const DrawInputs& in, const MaterialPreset& row, Size view)
{
    program.Set("viewSize", static_cast<float>(view.width), static_cast<float>(view.height));
    program.Set("lastDt", in.lastDt);
    program.Set("aspect", in.aspect);
    program.Set("ptime", in.ptime);
    SetDrawUniforms(program, row);
}

// Front and back source-over, the glows added.
void BlendIntoLayers(GLuint layers)
{
    for (GLuint layer = 0; layer < layers; ++layer) {
        glEnablei(GL_BLEND, layer);
        glBlendEquationSeparatei(layer, GL_FUNC_ADD, GL_FUNC_ADD);
        if (layer < 2)
            glBlendFuncSeparatei(layer, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFuncSeparatei(layer, GL_ONE, GL_ONE, GL_ONE, GL_ONE);
    }
}

// `instances` rectangles of the piece vertex stage: the 96 pieces, and the
// floor band as a 97th.
void DrawRectangles(const PieceProgram& pass, const DrawInputs& in, const MaterialPreset& row, Size view,
    float bandTop, int instances, std::initializer_list<TextureInput> extra = {})
{
    ffglex::ScopedShaderBinding program(pass.program.GetGLID());
    ScopedTextureInputs textures(pass.program,
        { { "fxTex", 0, in.colour }, { "atlasTex", 1, in.atlas }, { "s0Tex", 2, in.state.s0 },
          { "s1Tex", 3, in.state.s1 }, { "s2Tex", 4, in.state.s2 }, { "s3Tex", 5, in.state.s3 } });
    ScopedTextureInputs moreTextures(pass.program, extra);
    SetPieceUniforms(pass.program, in, row, view);
    pass.program.Set("bandTop", bandTop);
    ffglex::ScopedVAOBinding vertexArray(pass.vertexArray);
    // Instances draw in order, so each layer blends the pieces in index order.
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, instances);
}

// The floor band's top edge in uv.
float BandTop(const DebrisLayers& layers)
{
    return static_cast<float>(layers.Band().Height()) / static_cast<float>(layers.GetSize().height);
}

} // namespace

void DrawPieces(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row)
{
    if (!programs.Ready() || !layers.Exists())
        return;
    const Size size = layers.GetSize();
    const GLuint count = layers.Glowing() ? 4 : 2;
    {
        ffglex::ScopedFBOBinding binding(layers.PiecesFramebuffer());
        ffglex::ScopedViewport viewport(0, 0, size.width, size.height);
        // The composite also reads the layers over the whole floor band.
        DrawRectangles(programs.clear, in, row, size, BandTop(layers), kPieceCount + 1);
        ffglex::ScopedBlendState blend(count);
        BlendIntoLayers(count);
        DrawRectangles(programs.pieces, in, row, size, 0.0f, kPieceCount);
    }
    const RenderTarget& band = layers.Band();
    ffglex::ScopedFBOBinding binding(band.Framebuffer());
    ffglex::ScopedViewport viewport(0, 0, band.Width(), band.Height());
    const GLfloat none[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    glClearBufferfv(GL_COLOR, 0, none);
    ffglex::ScopedBlendState blend(1);
    glEnablei(GL_BLEND, 0);
    glBlendEquationSeparatei(0, GL_MAX, GL_MAX);
    DrawRectangles(programs.shadows, in, row, size, 0.0f, kPieceCount);
}

void DrawComposite(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row)
{
    if (!programs.Ready() || !layers.Exists())
        return;
    if (!in.outputHoldsEffect) {
        const PassProgram& plain = programs.plain;
        ffglex::ScopedShaderBinding program(plain.program.GetGLID());
        ScopedTextureInputs textures(plain.program, { { "fxTex", 0, in.colour } });
        plain.quad.Draw();
    }
    const bool glowing = layers.Glowing();
    const Size size = layers.GetSize();
    const PieceProgram& composite = programs.composite;
    ffglex::ScopedShaderBinding program(composite.program.GetGLID());
    composite.program.Set("viewOrigin", static_cast<float>(in.viewport.x), static_cast<float>(in.viewport.y));
    composite.program.Set("bandRows", layers.Band().Height());
    DrawRectangles(composite, in, row, size, BandTop(layers), kPieceCount + 1,
        // Without glows their samplers read the front layer, and the shader reads none of them.
        { { "frontLayer", 6, layers.Texture(0) }, { "backLayer", 7, layers.Texture(1) },
          { "frontGlow", 8, layers.Texture(glowing ? 2 : 0) }, { "backGlow", 9, layers.Texture(glowing ? 3 : 0) },
          { "floorBand", 10, layers.Band().Texture() } });
}

void DrawDebris(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row)
{
    DrawPieces(programs, layers, in, row);
    DrawComposite(programs, layers, in, row);
}

} // namespace fx::debris
