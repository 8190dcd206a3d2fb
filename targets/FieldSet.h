// The analysis targets at the fixed field width of 480 texels: mask field,
// motion field and body physics, with their warm-up counters. They are made
// and remade together when the field size changes.
#pragma once

#include "targets/FrameStep.h"
#include "targets/SizeRules.h"
#include "targets/TargetPair.h"
#include "targets/MultiTargetFramebuffer.h"

namespace fx {

struct FieldSet {
    Size size; // recorded once the raw field target and blur intermediate exist

    RenderTarget raw;              // mask pass output, then the blurred mask
    RenderTarget blurIntermediate; // between the two blur directions
    TargetPair field;              // the mask field: maskField, fieldTex
    TargetPair motion;             // motionField, motionTex
    TargetPair physics;            // physField, physTex
    TargetPair physicsVelocity;    // physVTex; shares the physics index
    RenderTarget flowTerms;        // the physics' optical-flow terms, FlowTermsSize
    // The newest mask field and physics field again, in full floats, for the
    // effect's programs: every texel the same value, read faster by a
    // software renderer than half floats (see MirrorInFullFloats).
    RenderTarget fieldMirror;
    RenderTarget physicsMirror;
    // Per side, the velocity and field members as one framebuffer, so both
    // physics stages come from one draw; missing when it cannot be made.
    MultiTargetFramebuffer physicsBoth[2];
    RenderTarget inertia;          // inertiaField

    int fieldWarm = 0;
    int motionWarm = 0;
    int physicsWarm = 0;

    // Makes sure every target exists at `wanted`; false fails the frame.
    // A remake restarts the warm-up counters and the frame step.
    bool Ensure(Size wanted, bool motionControls, bool genericInertia, FrameStep& frameStep);
    void Release();
};

// The points the physics' optical-flow windows sample: every half texel of
// the field, plus five half texels of margin on each side.
inline Size FlowTermsSize(Size field)
{
    return { 2 * field.width + 11, 2 * field.height + 11 };
}

// Copies `from` texel for texel into `to` (same size), converting to to's format.
void MirrorInFullFloats(const RenderTarget& from, const RenderTarget& to);

// Temporal passes ignore their history while the counter is above 0.
inline bool TakeWarmUp(int& counter)
{
    if (counter > 0) {
        --counter;
        return false;
    }
    return true;
}

} // namespace fx
