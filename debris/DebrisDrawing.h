// The debris passes that follow the simulation: the atlas pass, which
// captures the picture of each piece born this frame into its tile and carries
// every other tile over; the piece pass, which draws each piece over its own
// reach into layers; and the composite, which paints the final output: the
// effect output with the layers of pieces behind or in front of it.
#pragma once

#include "debris/MaterialPreset.h"
#include "targets/HostDrawState.h"
#include "targets/MultiTargetFramebuffer.h"
#include "targets/PassDraw.h"
#include "targets/SizeRules.h"
#include "targets/Viewport.h"

namespace fx::debris {

constexpr int kPieceCount = 96;

// The four 96 x 1 state textures of one side, piece i at texel (i, 0).
struct PieceState {
    GLuint s0 = 0; // pos.xy, vel.xy
    GLuint s1 = 0; // life, grav, ang, spin
    GLuint s2 = 0; // size, sd, spawned, lifeS
    GLuint s3 = 0; // z, vz, tilt, tspd
};

// Into `out` (the other side's 384 x 256 atlas): `colour` is this frame's
// effect output, `previousAtlas` the current side's atlas, `state` the state
// just written.
void DrawAtlas(const PassProgram& pass, const RenderTarget& out, GLuint colour, GLuint previousAtlas,
    const PieceState& state, float aspect);

// The shape models of the draw, 0 .. 8; any mShape outside the table draws
// as the last, the square.
constexpr int kShapeModels = 9;
int ShapeModel(const MaterialPreset& row);

// Whether the pieces of a material glow (gas, light, sparks): only then are
// the glow layers made and drawn.
bool PiecesGlow(const MaterialPreset& row);

// What the pieces leave for the composite, in full floats (read back faster
// than half floats by a software renderer, and every blend as exact as the
// per-pixel sums): the front and back layers (premultiplied, source-over in
// index order) and, for glowing materials, the front and back glows (added).
// They hold one band of the output's rows at a time, as many rows as four
// layers fit in kLayerBudgetBytes, so their memory does not grow with the
// output; the pieces are drawn band by band. Between bands the layers are
// empty: made empty, they are emptied again behind the pieces of each band
// once the composite has read them, so the composite can read them over the
// whole band. The floor band holds the bottom rows of the output, where the
// contact shadows fall, each pixel the strongest shadow.
constexpr GLenum kLayerFormat = GL_RGBA32F;
constexpr int kLayerTexelBytes = 16;
constexpr long long kLayerBudgetBytes = 16ll << 20;

// Rows of the output drawn together: first .. first + rows - 1.
struct RowBand {
    int first = 0;
    int rows = 0;
};

// The rows of one band for an output of `size`: all four layers within
// `budgetBytes`, at least one row, no more than the output has.
int LayerBandRows(Size output, long long budgetBytes = kLayerBudgetBytes);

class DebrisLayers {
public:
    DebrisLayers() = default;
    ~DebrisLayers() = default; // no GL here: Release runs in the clean-up
    DebrisLayers(const DebrisLayers&) = delete;
    DebrisLayers& operator=(const DebrisLayers&) = delete;

    // Makes the layers for an output of `output`, and the glow layers when
    // `glowing`, unless they are so already; new layers are empty. Glow
    // layers once made stay until the output's width or band changes, so
    // switching materials makes nothing anew. False leaves none. A smaller
    // budget than the plug-in's makes more bands of an output, as tests want.
    bool Ensure(Size output, bool glowing, long long budgetBytes = kLayerBudgetBytes);
    void Release();

    bool Exists() const { return pieces_[0].Exists() && band_.Exists(); }
    bool HasGlowLayers() const { return pieces_[1].Exists(); }
    Size Output() const { return output_; }
    int BandRows() const { return layers_[0].Height(); }
    // The output's rows, band by band from the bottom.
    RowBand Band(int index) const;
    int BandCount() const;
    // 0 front, 1 back, 2 front glow, 3 back glow.
    GLuint Texture(int layer) const { return layers_[layer & 3].Texture(); }
    // Front and back, or all four layers.
    GLuint PiecesFramebuffer(bool glowing) const { return pieces_[glowing ? 1 : 0].Framebuffer(); }
    const RenderTarget& Floor() const { return band_; }

private:
    bool MakeGlowLayers();

    Size output_;
    RenderTarget layers_[4];
    MultiTargetFramebuffer pieces_[2]; // without and with the glow layers
    RenderTarget band_;
};

// A program drawn once per piece, and the empty vertex array it draws with:
// its rectangles come from the instance and vertex numbers alone.
struct PieceProgram {
    ffglex::FFGLShader& program;
    GLuint vertexArray = 0;

    bool Ready() const { return program.IsReady() && vertexArray != 0; }
};

struct DrawInputs {
    const RenderTarget* colour = nullptr; // this frame's effect output
    GLuint atlas = 0;                     // the atlas just written
    PieceState state;                     // the state just written
    Viewport viewport;                    // the one drawn over
    float lastDt = 1.0f / 60.0f;
    float aspect = 1.7778f;
    float ptime = 0.0f;   // the debris clock
    bool glowing = false; // the material's pieces glow
};

// The programs of the debris draw. The composites are built for the glow
// layers or their absence, as DrawInputs::glowing.
struct DebrisDrawPrograms {
    PieceProgram clear;               // empties the layers over the pieces' rectangles
    PieceProgram pieces;              // each piece over its rectangle into the layers
    PieceProgram shadows;             // each piece's contact shadow into the floor band
    PassProgram plain;                // the effect output made valid, stretched where it is smaller
    PieceProgram compositeOverPieces; // the effect output with the layers over the pieces' rectangles and the floor band
    PieceProgram compositeOverBand;   // the same over every pixel of a band of the output's rows

    bool Ready() const
    {
        return clear.Ready() && pieces.Ready() && shadows.Ready() && plain.Ready() && compositeOverPieces.Ready() &&
            compositeOverBand.Ready();
    }
};

// Every piece's contact shadow into the floor band.
void DrawShadows(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row);
// Every piece into the layers, where it can show within `band`.
void DrawPieces(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row, RowBand band);
// The effect output over the whole of the framebuffer and viewport that are
// current (the host's), made valid premultiplied colour and stretched by the
// target's linear filtering where it is smaller.
void DrawEffectOutput(const DebrisDrawPrograms& programs, const DrawInputs& in);
// The effect output with the layers over the pieces' rectangles within
// `band` and over the floor band, into the framebuffer and viewport that are
// current, which hold the effect output already. Where rectangles overlap a
// pixel gets the same value again.
void DrawCompositeOverPieces(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row, RowBand band);
// The same over every pixel of `band`, each written once, so whatever the
// host's settings do to a write happens once, as to any other drawing.
void DrawCompositeOverBand(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    RowBand band);
// Empties the layers again where DrawPieces drew the pieces of `band`.
void ClearPieces(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row, RowBand band);
// All of it, band by band: the own targets with the host's settings off, the
// writes into the host's framebuffer with them on. Where the host's drawing
// lands as it is, the effect output goes in whole first and the composite
// covers only the pieces and the floor band, and pixels under them are
// written twice with no trace of it; otherwise the composite covers every
// pixel once. Every binding and blend setting they make is undone on return.
void DrawDebris(const DebrisDrawPrograms& programs, const DebrisLayers& layers, const DrawInputs& in,
    const MaterialPreset& row, HostDrawState& hostState);

} // namespace fx::debris
