// Where the picture moves. The motion field keeps a short, diffusing memory
// of luma changes at field resolution; the motion reveal keeps a soft trail
// of what changed in the stabilised input, for showing the effect only where
// the performer moves.
#pragma once

#include "targets/TargetPair.h"
#include "passes/MaskField.h"

namespace fx::passes {

// The reveal's change threshold: 0.14 at sensitivity 0 down to 0.03 at 1.
float RevealThreshold(float motionSens);

struct MotionFieldInputs {
    InputPicture input;
    GLuint previous = 0; // the newest motion field
    float sens = 0.5f;
    float decay = 0.0f;
    bool warm = false;
};

void DrawMotionField(const PassProgram& pass, const RenderTarget& out, const MotionFieldInputs& in);

// Draws into the older member with the newest as history, flips the pair and
// takes one frame of the warm-up. `in.previous` and `in.warm` are filled here.
void StepMotionField(const PassProgram& pass, TargetPair& motion, int& warmUp, MotionFieldInputs in);

struct RevealInputs {
    GLuint current = 0;  // this frame's stabilised input
    GLuint previous = 0; // the previous frame's
    GLuint history = 0;  // the newest reveal field
    float thr = 0.074f;
    float decay = 0.0f;
    bool warm = false;
};

void DrawReveal(const PassProgram& pass, const RenderTarget& out, const RevealInputs& in);

} // namespace fx::passes
