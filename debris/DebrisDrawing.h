// The two debris passes that follow the simulation: the atlas pass, which
// captures the picture of each piece born this frame into its tile and carries
// every other tile over, and the draw pass, which paints the final output: the
// effect output with all live pieces behind or in front of it.
#pragma once

#include "debris/MaterialPreset.h"
#include "targets/PassDraw.h"

namespace fx::debris {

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

struct DrawInputs {
    GLuint colour = 0; // this frame's effect output
    GLuint atlas = 0;  // the atlas just written
    PieceState state;  // the state just written
    float lastDt = 1.0f / 60.0f;
    float aspect = 1.7778f;
    float ptime = 0.0f; // the debris clock
};

// Into the framebuffer and viewport that are current (the host's); every
// binding it makes is undone on return.
void DrawDebris(const PassProgram& pass, const DrawInputs& in, const MaterialPreset& row);

} // namespace fx::debris
