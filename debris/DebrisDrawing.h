// The debris passes that follow the simulation: the atlas pass, which
// captures the picture of each piece born this frame into its tile and carries
// every other tile over; the bin pass, which finds per output tile the pieces
// that can touch it; and the draw pass, which paints the final output: the
// effect output with the live pieces behind or in front of it.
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

// The tile masks for an output of size `output` into `out` (TileGridSize of
// it, RGBA32F): 24 pieces per channel, bit i % 24 of channel i / 24.
void DrawBins(const PassProgram& pass, const RenderTarget& out, const PieceState& state, Size output, float lastDt,
    float aspect, const MaterialPreset& row);

struct DrawInputs {
    GLuint colour = 0; // this frame's effect output
    GLuint atlas = 0;  // the atlas just written
    GLuint tiles = 0;  // the tile masks of this output
    PieceState state;  // the state just written
    Viewport viewport; // the one drawn over
    float lastDt = 1.0f / 60.0f;
    float aspect = 1.7778f;
    float ptime = 0.0f; // the debris clock
};

// Into the framebuffer and viewport that are current (the host's); every
// binding it makes is undone on return.
void DrawDebris(const PassProgram& pass, const DrawInputs& in, const MaterialPreset& row);

} // namespace fx::debris
