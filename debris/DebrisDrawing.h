// The debris atlas and draw passes.
#pragma once

#include "debris/MaterialPreset.h"
#include "targets/PassDraw.h"
#include "targets/SizeRules.h"
#include "targets/Viewport.h"

namespace fx::debris {

// The draw pass looks up the pieces that can touch a pixel per square tile of
// this many output pixels.
constexpr int kTileSize = 16;

// Tiles of kTileSize pixels covering an output of that size.
Size TileGridSize(Size output);

struct PieceState {
    GLuint s0 = 0, s1 = 0, s2 = 0, s3 = 0;
};

void DrawAtlas(const PassProgram& pass, const RenderTarget& out, GLuint colour, GLuint previousAtlas,
    const PieceState& state, float aspect);

// The tile masks of an output of size `output` into `out`.
void DrawBins(const PassProgram& pass, const RenderTarget& out, const PieceState& state, Size output, float lastDt,
    float aspect, const MaterialPreset& row);

struct DrawInputs {
    GLuint colour = 0;
    GLuint atlas = 0;
    GLuint tiles = 0;
    PieceState state;
    Viewport viewport; // the one drawn over
    float lastDt = 1.0f / 60.0f;
    float aspect = 1.7778f;
    float ptime = 0.0f;
};

// Into the framebuffer and viewport that are current.
void DrawDebris(const PassProgram& pass, const DrawInputs& in, const MaterialPreset& row);

} // namespace fx::debris
