// The two stabiliser programs: the alpha stabiliser, which makes the
// stabilised copy of the host's input, and the per-channel stabiliser, which
// smooths the mask field over time.
#pragma once

#include "targets/SizeRules.h"
#include "targets/PassDraw.h"

namespace fx::passes {

// The stabilised input covers the input texture's whole allocation, capped at
// the render size while the render scale is below full size.
Size StabilisedSize(Size inputTexture, Size render, float renderScale);

struct AlphaStabiliserInputs {
    GLuint input = 0;    // the host's input texture
    GLuint previous = 0; // the newest stabilised input
    float amin = 1.0f;
    bool warm = false;
};

void DrawAlphaStabiliser(const PassProgram& pass, const RenderTarget& out, const AlphaStabiliserInputs& in);

struct ChannelStabiliserInputs {
    GLuint current = 0;
    GLuint previous = 0;
    float amin = 1.0f;
    bool warm = false;
};

void DrawChannelStabiliser(const PassProgram& pass, const RenderTarget& out, const ChannelStabiliserInputs& in);

} // namespace fx::passes
