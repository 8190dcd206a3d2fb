/*
 * Draws the atlas and the pieces' share of the final picture, and decides how much of the output
 * the piece layers hold at once. DebrisLayers must be sized by Ensure before DrawDebris, which
 * draws the shadows once and then goes through the output band by band: pieces into the layers,
 * layers over the host's framebuffer, layers emptied for the next band. The passes over piece
 * rectangles share one routine and differ in program, target and blending. What DrawDebris runs
 * returns without drawing when its programs, layers or effect output are not ready.
 */
#include "debris/DebrisDrawing.h"


#include <algorithm>
#include <array>
#include <cmath>

namespace fx::debris {

// `previousAtlas` must be another texture than the one in `out`, since GL leaves reading a texture
// while drawing into it undefined; DebrisSystem hands in the two sides of its pair.
void DrawAtlas(const PassProgram& pass, const RenderTarget& out, GLuint colour, GLuint previousAtlas,
    const PieceState& state, float aspect)
{
    DrawPass(pass, out,
        { { "fxTex", 0, colour }, { "prevAtlas", 1, previousAtlas }, { "s0Tex", 2, state.s0 },
          { "s2Tex", 3, state.s2 } },
        [&](ffglex::FFGLShader& program) { program.Set("aspect", aspect); });
}

// DebrisSystem uses the result as an index into its piece programs, so a value outside 0 to 7 has
// to be caught before the cast: -1 and 12 both give 8.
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
    // One row beyond the 8 percent, rounded up: 1080 rows give 86.4, then 87, then 88. The upper
    // bound is at least 1, as std::clamp needs its bounds in order, so a height of 0 still gives
    // one row.
    return std::clamp(static_cast<int>(std::ceil(0.08 * height)) + 1, 1, std::max(height, 1));
}

int LayerBandRows(Size output, long long budgetBytes)
{
    if (output.Empty())
        return 0;
    // Four layers are counted even when two exist, so the band keeps its size when a glowing
    // material comes in. A width of 1920 takes 122880 bytes a row, so 16 MiB hold 136 rows; a
    // budget below one row still gives 1. The early return keeps a zero width out of the division.
    const long long rowBytes = 4ll * kLayerTexelBytes * output.width;
    return static_cast<int>(std::clamp<long long>(budgetBytes / rowBytes, 1, output.height));
}

bool DebrisLayers::Ensure(Size output, bool glowing, long long budgetBytes)
{
    const int rows = LayerBandRows(output, budgetBytes);
    // The layers depend on the width and the band's rows, not on the full height: at 1920 wide,
    // going from 1080 to 1085 rows keeps 136 and 88 rows, and nothing is made anew.
    const bool sameBand = Exists() && layers_[0].Width() == output.width && layers_[0].Height() == rows &&
        band_.Height() == FloorBandRows(output.height);
    if (!sameBand) {
        Release();
        if (rows < 1)
            return false;
        const bool made = layers_[0].Initialise(output.width, rows, kLayerFormat) &&
            layers_[1].Initialise(output.width, rows, kLayerFormat) &&
            pieces_[0].Initialise({ &layers_[0], &layers_[1] }) &&
            band_.Initialise(output.width, FloorBandRows(output.height), GL_R32F);
        if (!made) {
            Release();
            return false;
        }
        // Pieces blend onto what the layers hold, so new ones must start at zero. The floor band
        // needs no clear here, as DrawShadows clears it before drawing.
        layers_[0].Clear();
        layers_[1].Clear();
    }
    output_ = output;
    // Comes after any rebuild, whose Release has dropped the glow layers as well. A failure here
    // gives up the front and back layers too, so the caller finds a full set or none.
    if (glowing && !HasGlowLayers() && !MakeGlowLayers()) {
        Release();
        return false;
    }
    return true;
}

// The second framebuffer shares the front and back layers with the first and adds the two glows
// behind them. On failure some of it may be left made; Ensure then releases it.
bool DebrisLayers::MakeGlowLayers()
{
    const int width = layers_[0].Width();
    const int rows = layers_[0].Height();
    if (!(layers_[2].Initialise(width, rows, kLayerFormat) && layers_[3].Initialise(width, rows, kLayerFormat) &&
            pieces_[1].Initialise({ &layers_[0], &layers_[1], &layers_[2], &layers_[3] })))
        return false;
    layers_[2].Clear();
    layers_[3].Clear();
    return true;
}

void DebrisLayers::Release()
{
    for (MultiTargetFramebuffer& pieces : pieces_)
        pieces.Release();
    for (RenderTarget& layer : layers_)
        layer.Release();
    band_.Release();
    output_ = Size{};
}

int DebrisLayers::BandCount() const
{
    const int rows = BandRows();
    // Rounded up, so a part band at the top counts: 1080 rows in bands of 136 make 8. No layers
    // give 0, which also avoids dividing by zero.
    return rows > 0 ? (output_.height + rows - 1) / rows : 0;
}

RowBand DebrisLayers::Band(int index) const
{
    const int rows = BandRows();
    const int first = index * rows;
    // The last band may be short: band 7 of 1080 rows in bands of 136 starts at 952 and has 128
    // rows. An index past the end gives 0 rows, which CanDrawBand turns away.
    return { first, std::clamp(output_.height - first, 0, rows) };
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

// What every piece pass reads, on the same units in each.
std::array<TextureInput, 6> PieceTextures(const DrawInputs& in)
{
    return { { { "fxTex", 0, in.colour->Texture() }, { "atlasTex", 1, in.atlas }, { "s0Tex", 2, in.state.s0 },
        { "s1Tex", 3, in.state.s1 }, { "s2Tex", 4, in.state.s2 }, { "s3Tex", 5, in.state.s3 } } };
}

// Front and back source-over, the glows added.
void BlendIntoLayers(GLuint layers)
{
    // The first two hold premultiplied colour: 0.25 at alpha 0.5 over 0.4 leaves 0.25 + 0.4 * 0.5
    // = 0.45. The glows sum, so 0.25 onto 0.4 leaves 0.65. The caller holds a ScopedBlendState for
    // as many layers.
    for (GLuint layer = 0; layer < layers; ++layer) {
        glEnablei(GL_BLEND, layer);
        glBlendEquationSeparatei(layer, GL_FUNC_ADD, GL_FUNC_ADD);
        if (layer < 2)
            glBlendFuncSeparatei(layer, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFuncSeparatei(layer, GL_ONE, GL_ONE, GL_ONE, GL_ONE);
    }
}

// Where a rectangle pass draws: the output's pixels of `band`, shown by a
// viewport over `area` (output pixels: x, y, width, height).
struct RectangleArea {
    RowBand band;
    float area[4];
};

// `instances` rectangles of the piece vertex stage: the 96 pieces, and the
// floor band as a 97th.
void DrawRectangles(const PieceProgram& pass, const DrawInputs& in, const MaterialPreset& row, Size output,
    const RectangleArea& where, int instances = kPieceCount, std::initializer_list<TextureInput> extra = {})
{
    ffglex::ScopedShaderBinding program(pass.program.GetGLID());
    ScopedTextureInputs textures(pass.program, PieceTextures(in));
    ScopedTextureInputs moreTextures(pass.program, extra);
    SetPieceUniforms(pass.program, in, row, output);
    pass.program.Set("floorTop", static_cast<float>(FloorBandRows(output.height)) / static_cast<float>(output.height));
    pass.program.Set("rowSpan", static_cast<float>(where.band.first),
        static_cast<float>(where.band.first + where.band.rows));
    pass.program.Set("targetArea", where.area[0], where.area[1], where.area[2], where.area[3]);
    ffglex::ScopedVAOBinding vertexArray(pass.vertexArray);
    // Instances draw in order, so each layer blends the pieces in index order.
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, instances);
}

// Where the pieces of `band` are drawn into the layers, over the band's rows.
RectangleArea LayerArea(const DebrisLayers& layers, RowBand band)
{
    // The area is as tall as the layers, not as the band, to match the viewport DrawPieces and
    // ClearPieces set. A last band of 128 rows in layers of 136 would otherwise be stretched over
    // rows it does not have.
    return { band,
        { 0.0f, static_cast<float>(band.first), static_cast<float>(layers.Output().width),
          static_cast<float>(layers.BandRows()) } };
}

bool CanDraw(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in)
{
    return programs.Ready() && layers.Exists() && (!in.glowing || layers.HasGlowLayers()) && in.colour &&
        in.colour->Exists();
}

bool CanDrawBand(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in, RowBand band)
{
    return CanDraw(programs, layers, in) && band.rows >= 1;
}

} // namespace

void DrawShadows(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row)
{
    if (!CanDraw(programs, layers, in))
        return;
    const RenderTarget& floor = layers.Floor();
    const Size output = layers.Output();
    ffglex::ScopedFBOBinding binding(floor.Framebuffer());
    ffglex::ScopedViewport viewport(0, 0, floor.Width(), floor.Height());
    const GLfloat none[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    // GL_MAX keeps the larger of old and new, so last frame's shadows would stay without this
    // clear.
    glClearBufferfv(GL_COLOR, 0, none);
    ffglex::ScopedBlendState blend(1);
    glEnablei(GL_BLEND, 0);
    glBlendEquationSeparatei(0, GL_MAX, GL_MAX);
    // The shadow rectangles span the band's height on their own.
    const RectangleArea where{ { 0, floor.Height() },
        { 0.0f, 0.0f, static_cast<float>(output.width), static_cast<float>(floor.Height()) } };
    DrawRectangles(programs.shadows, in, row, output, where);
}

void DrawPieces(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row, RowBand band)
{
    if (!CanDrawBand(programs, layers, in, band))
        return;
    const GLuint count = in.glowing ? 4 : 2;
    ffglex::ScopedFBOBinding binding(layers.PiecesFramebuffer(in.glowing));
    ffglex::ScopedViewport viewport(0, 0, layers.Output().width, layers.BandRows());
    ffglex::ScopedBlendState blend(count);
    BlendIntoLayers(count);
    DrawRectangles(programs.pieces, in, row, layers.Output(), LayerArea(layers, band));
}

void DrawEffectOutput(const DebrisDrawPrograms& programs, const DrawInputs& in)
{
    if (!programs.plain.Ready() || !in.colour || !in.colour->Exists())
        return;
    // Drawn, never blitted: a draw lands in a framebuffer of any format and
    // sample count, with the host's colour mask and sRGB encoding, as every
    // other pixel of the frame does, and needs no query to prove it.
    const PassProgram& plain = programs.plain;
    ffglex::ScopedShaderBinding program(plain.program.GetGLID());
    ScopedTextureInputs textures(plain.program, { { "fxTex", 0, in.colour->Texture() } });
    plain.quad.Draw();
}

void DrawCompositeOverPieces(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row, RowBand band)
{
    if (!CanDrawBand(programs, layers, in, band))
        return;
    const Size output = layers.Output();
    const PieceProgram& composite = programs.compositeOverPieces;
    // Bound here because setting a uniform needs its program current; the values stay with the
    // program when DrawRectangles binds it again.
    ffglex::ScopedShaderBinding program(composite.program.GetGLID());
    composite.program.Set("viewOrigin", static_cast<float>(in.viewport.x), static_cast<float>(in.viewport.y));
    composite.program.Set("floorRows", layers.Floor().Height());
    // The area is the full output because the host's viewport is in force; rowSpan alone tells the
    // program which rows belong to the band.
    const RectangleArea where{ band,
        { 0.0f, 0.0f, static_cast<float>(output.width), static_cast<float>(output.height) } };
    DrawRectangles(composite, in, row, output, where, kPieceCount + 1,
        // Without glows there are no glow layers, and the program built for that reads none.
        { { "frontLayer", 6, layers.Texture(0) }, { "backLayer", 7, layers.Texture(1) },
          { "frontGlow", 8, layers.Texture(in.glowing ? 2 : 0) }, { "backGlow", 9, layers.Texture(in.glowing ? 3 : 0) },
          { "floorBand", 10, layers.Floor().Texture() } });
}

void DrawCompositeOverBand(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    RowBand band)
{
    if (!CanDrawBand(programs, layers, in, band))
        return;
    const Size output = layers.Output();
    ffglex::FFGLShader& composite = programs.compositeOverBand.program;
    ffglex::ScopedShaderBinding program(composite.GetGLID());
    ScopedTextureInputs textures(composite,
        { { "fxTex", 0, in.colour->Texture() }, { "frontLayer", 6, layers.Texture(0) },
          { "backLayer", 7, layers.Texture(1) }, { "frontGlow", 8, layers.Texture(in.glowing ? 2 : 0) },
          { "backGlow", 9, layers.Texture(in.glowing ? 3 : 0) }, { "floorBand", 10, layers.Floor().Texture() } });
    composite.Set("viewOrigin", static_cast<float>(in.viewport.x), static_cast<float>(in.viewport.y));
    composite.Set("viewSize", static_cast<float>(output.width), static_cast<float>(output.height));
    composite.Set("rowSpan", static_cast<float>(band.first), static_cast<float>(band.first + band.rows));
    composite.Set("floorRows", layers.Floor().Height());
    ffglex::ScopedVAOBinding vertexArray(programs.compositeOverBand.vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void ClearPieces(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row, RowBand band)
{
    if (!CanDrawBand(programs, layers, in, band))
        return;
    ffglex::ScopedFBOBinding binding(layers.PiecesFramebuffer(in.glowing));
    ffglex::ScopedViewport viewport(0, 0, layers.Output().width, layers.BandRows());
    // Takes the same band and row as DrawPieces, so the rectangles fall where the pieces did. No
    // blending is set up, as mixing with the old texels would leave the pieces in the layers.
    DrawRectangles(programs.clear, in, row, layers.Output(), LayerArea(layers, band));
}

void DrawDebris(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row, HostDrawState& hostState)
{
    if (!CanDraw(programs, layers, in))
        return;
    // Every pass below reads these: bound once for all of them. None of them
    // draws into one of these textures.
    const std::array<TextureInput, 6> pieceTextures = PieceTextures(in);
    const ScopedTextureInputs shared(pieceTextures);
    hostState.ForOwnTargets();
    DrawShadows(programs, layers, in, row);
    // A pixel drawn twice with one colour holds what one draw leaves where the
    // host's drawing lands as it is: then the cheap way, the effect output
    // whole and the composite over the pieces alone.
    const bool overTheEffect = hostState.DrawingLandsAsItIs();
    if (overTheEffect) {
        hostState.ForHostFramebuffer();
        DrawEffectOutput(programs, in);
    }
    // The order matters: the composite reads the layers before ClearPieces empties them, and
    // without that clear the pieces of one band would show in the next, and those of the last band
    // in the next frame.
    for (int b = 0; b < layers.BandCount(); ++b) {
        const RowBand band = layers.Band(b);
        hostState.ForOwnTargets();
        DrawPieces(programs, layers, in, row, band);
        hostState.ForHostFramebuffer();
        if (overTheEffect)
            DrawCompositeOverPieces(programs, layers, in, row, band);
        else
            DrawCompositeOverBand(programs, layers, in, band);
        hostState.ForOwnTargets();
        ClearPieces(programs, layers, in, row, band);
    }
}

} // namespace fx::debris
