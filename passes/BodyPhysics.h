// The body physics field: an optical-flow body velocity (rg of the physics
// field) and a damped spring driven by the body's acceleration (ba), in two
// stages over the same inputs, after a pass that evaluates the optical-flow
// terms once per point the flow windows sample; and the inertia pre-filter that low-passes the
// spring displacement once per frame for large outputs.
#pragma once

#include "targets/FieldSet.h"
#include "targets/PassDraw.h"

namespace fx::passes {

enum class PhysicsStage { SpringVelocity = 0, BodyAndDisplacement = 1 };

// The terms pass and the model.
struct PhysicsPrograms {
    PassProgram terms;
    PassProgram model;
};

struct PhysicsInputs {
    GLuint field = 0;    // this frame's mask field
    GLuint terms = 0;    // this frame's optical-flow terms
    GLuint physics = 0;  // the newest physics field
    GLuint velocity = 0; // the newest physics velocity target
    float dt = 1.0f / 60.0f;
    float inertia = 1.0f;
    bool warm = false;
};

// `out` is FlowTermsSize(field).
void DrawFlowTerms(const PassProgram& pass, const RenderTarget& out, const PhysicsInputs& in, Size field);
void DrawPhysicsStage(const PassProgram& pass, const RenderTarget& out, const PhysicsInputs& in, PhysicsStage stage);

// The flow terms, then both stages into the older members of the two physics
// pairs (one draw into both where their shared framebuffer exists), reading
// the newest of each, then one flip of their shared index and one frame of
// the warm-up. The mask field read is the field pair's newest.
void StepBodyPhysics(const PhysicsPrograms& programs, FieldSet& fields, float dt, float inertia);

// aspYX: the output's height / width, so the filter disc is round on screen.
void DrawInertiaPreFilter(const PassProgram& pass, const RenderTarget& out, GLuint physics, float aspYX);

} // namespace fx::passes
