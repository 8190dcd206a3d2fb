// One pass of the debris simulation program into one of the four state
// targets, and the seed each debris frame hands it.
#pragma once

#include "debris/MaterialPreset.h"
#include "targets/PassDraw.h"

#include <array>
#include <cstdint>

namespace fx::debris {

// Everything the simulation reads besides the preset row; the same for the
// four stages of a debris frame.
struct SimulationInputs {
    GLuint colour = 0;  // this frame's main-pass picture
    GLuint s0 = 0;      // state of the current side
    GLuint s1 = 0;
    GLuint s2 = 0;
    GLuint s3 = 0;
    GLuint physics = 0; // body physics field
    GLuint field = 0;   // mask field
    GLuint motion = 0;  // motion field; 0 binds the mask field in its place
    bool useMotion = false;
    float dt = 1.0f / 60.0f;
    float amount = 0.0f;  // Debris
    float inertia = 1.0f; // Inertia
    float seed = 1.0f;
    float aspect = 1.7778f;
};

// One stage's pass into `out` (a 96 x 1 RGBA32F target): stage 0 writes s0,
// 1 s1, 2 s2, 3 s3. Collide and Ground reach the program through the row's
// uniforms. Every binding is undone on return.
void DrawSimulationStage(const PassProgram& pass, const RenderTarget& out, const SimulationInputs& in,
    const MaterialPreset& row, float collide, float ground, int stage);

// The textures every stage reads, on their units and samplers.
std::array<TextureInput, 8> SimulationTextures(const SimulationInputs& in);

// The seed of debris frame n (the count after this frame's increment); the
// sequence repeats every 9973 frames.
float DebrisSeed(uint32_t frameCount);

} // namespace fx::debris
