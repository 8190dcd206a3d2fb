// The debris atlas and draw passes.
#pragma once

#include "debris/MaterialPreset.h"
#include "targets/PassDraw.h"

namespace fx::debris {

struct PieceState {
    GLuint s0 = 0, s1 = 0, s2 = 0, s3 = 0;
};

void DrawAtlas(const PassProgram& pass, const RenderTarget& out, GLuint colour, GLuint previousAtlas,
    const PieceState& state, float aspect);

struct DrawInputs {
    GLuint colour = 0;
    GLuint atlas = 0;
    PieceState state;
    float lastDt = 1.0f / 60.0f;
    float aspect = 1.7778f;
    float ptime = 0.0f;
};

// Into the framebuffer and viewport that are current.
void DrawDebris(const PassProgram& pass, const DrawInputs& in, const MaterialPreset& row);

} // namespace fx::debris
