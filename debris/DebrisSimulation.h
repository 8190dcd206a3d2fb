// One stage of the debris simulation: the program computes every piece's new
// state and keeps the four values of its stage.
#pragma once

#include "debris/MaterialPreset.h"
#include "targets/PassDraw.h"

#include <cstdint>

namespace fx::debris {

struct SimulationInputs {
    GLuint colour = 0; // this frame's effect output
    GLuint s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    GLuint physics = 0, field = 0, motion = 0;
    bool useMotion = false;
    float dt = 1.0f / 60.0f;
    float amount = 0.0f;
    float inertia = 1.0f;
    float seed = 1.0f;
    float aspect = 1.7778f;
};

void DrawSimulationStage(const PassProgram& pass, const RenderTarget& out, const SimulationInputs& in,
    const MaterialPreset& row, float collide, float ground, int stage);

// (n mod 9973) * 0.61803 + 1 for debris frame n.
float DebrisSeed(uint32_t frameCount);

} // namespace fx::debris
