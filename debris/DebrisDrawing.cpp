#include "debris/DebrisDrawing.h"

namespace fx::debris {

void DrawAtlas(const PassProgram& pass, const RenderTarget& out, GLuint colour, GLuint previousAtlas,
    const PieceState& state, float aspect)
{
    DrawPass(pass, out,
        { { "fxTex", 0, colour }, { "prevAtlas", 1, previousAtlas }, { "s0Tex", 2, state.s0 },
          { "s2Tex", 3, state.s2 } },
        [&](ffglex::FFGLShader& program) { program.Set("aspect", aspect); });
}

bool DebrisLayers::Ensure(Size output)
{
    if (Exists() && GetSize() == output)
        return true;
    Release();
    if (output.Empty())
        return false;
    for (RenderTarget& layer : layers_) {
        if (!layer.Initialise(output.width, output.height, GL_RGBA32F)) {
            Release();
            return false;
        }
    }
    if (!framebuffer_.Initialise({ &layers_[0], &layers_[1], &layers_[2], &layers_[3] })) {
        Release();
        return false;
    }
    return true;
}

void DebrisLayers::Release()
{
    framebuffer_.Release();
    for (RenderTarget& layer : layers_)
        layer.Release();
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

// Front and back source-over, the glows added and the floor shadow the
// larger one (alpha of the third layer).
void BlendIntoLayers()
{
    for (GLuint layer = 0; layer < DebrisLayers::kLayers; ++layer) {
        glEnablei(GL_BLEND, layer);
        if (layer < 2) {
            glBlendEquationSeparatei(layer, GL_FUNC_ADD, GL_FUNC_ADD);
            glBlendFuncSeparatei(layer, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glBlendEquationSeparatei(layer, GL_FUNC_ADD, layer == 2 ? GL_MAX : GL_FUNC_ADD);
            glBlendFuncSeparatei(layer, GL_ONE, GL_ONE, GL_ONE, GL_ONE);
        }
    }
}

} // namespace

void DrawPieces(const PieceProgram& pieces, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row)
{
    if (!pieces.Ready() || !layers.Exists())
        return;
    const Size size = layers.GetSize();
    ffglex::ScopedFBOBinding binding(layers.Framebuffer());
    ffglex::ScopedViewport viewport(0, 0, size.width, size.height);
    const GLfloat none[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    for (GLint layer = 0; layer < DebrisLayers::kLayers; ++layer)
        glClearBufferfv(GL_COLOR, layer, none);

    ffglex::ScopedShaderBinding program(pieces.program.GetGLID());
    ScopedTextureInputs textures(pieces.program,
        { { "fxTex", 0, in.colour }, { "atlasTex", 1, in.atlas }, { "s0Tex", 2, in.state.s0 },
          { "s1Tex", 3, in.state.s1 }, { "s2Tex", 4, in.state.s2 }, { "s3Tex", 5, in.state.s3 } });
    SetPieceUniforms(pieces.program, in, row, size);
    ffglex::ScopedBlendState blend(DebrisLayers::kLayers);
    BlendIntoLayers();
    ffglex::ScopedVAOBinding vertexArray(pieces.vertexArray);
    // Instances draw in order, so each layer blends the pieces in index order.
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, kPieceCount);
}

void DrawComposite(const PassProgram& composite, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row)
{
    if (!composite.Ready() || !layers.Exists())
        return;
    ffglex::ScopedShaderBinding program(composite.program.GetGLID());
    ScopedTextureInputs textures(composite.program,
        { { "fxTex", 0, in.colour }, { "frontLayer", 1, layers.Texture(0) }, { "backLayer", 2, layers.Texture(1) },
          { "frontGlowAndShadow", 3, layers.Texture(2) }, { "backGlow", 4, layers.Texture(3) } });
    composite.program.Set("viewOrigin", static_cast<float>(in.viewport.x), static_cast<float>(in.viewport.y));
    SetPieceUniforms(composite.program, in, row, layers.GetSize());
    composite.quad.Draw();
}

void DrawDebris(const PieceProgram& pieces, const PassProgram& composite, const DebrisLayers& layers,
    const DrawInputs& in, const MaterialPreset& row)
{
    DrawPieces(pieces, layers, in, row);
    DrawComposite(composite, layers, in, row);
}

} // namespace fx::debris
