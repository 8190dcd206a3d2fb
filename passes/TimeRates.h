// Smoothing and decay rates given per 1/60 s and raised to 60 * dt, so that
// smoothing and trails last the same time at any frame rate.
#pragma once

namespace fx::passes {

// The input stabiliser's least weight of a new value:
// 1 - (0.9 * edgeSmooth)^(60 dt). 1 (no smoothing) at edgeSmooth 0.
float StabiliserAmin(float edgeSmooth, float dt);

// The mask field's temporal step: as the stabiliser, but exactly 1 once
// edgeSmooth is 0.001 or less.
float FieldAmin(float edgeSmooth, float dt);

// Share of a trail that survives one frame: D^(60 dt), D clamped to 0 ... 0.999.
float TrailDecay(float motionDecay, float dt);

} // namespace fx::passes
