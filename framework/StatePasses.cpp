// The state passes: the effect's own memory, a pair of float targets that its
// state program rewrites one or several times a frame.
#include "framework/FXBase.h"

#include "ffgl/Guards.h"
#include "framework/MemoryRules.h"

void FXBase::RunStatePasses()
{
    const fx::FrameValues& f = frame_;
    const bool recreated = state_.Ensure(fx::MemorySize(f.host.width, f.host.height, stateScale_));

    const double now = GetHostTime();
    const fx::StateStep step = fx::NextStateStep(now, lastStateTime_, recreated);
    stateDt_ = step.dt;
    // Stored before both early returns, so a frame that draws nothing still counts as a run and
    // the next step is measured from here.
    lastStateTime_ = now;
    if (!state_.Usable())
        return;
    // Comes before the program test: with the time already stored, the next frame may no longer
    // report a reset, and old contents would survive.
    if (step.reset)
        state_.Clear();
    if (!stateProgram_.IsReady())
        return;

    const fx::Size size = state_.Recorded();
    // The width test also guards the division by preWidth_ below.
    const bool withPre = preEnabled_ && preWidth_ > 0 && preTarget_.Exists();
    ffglex::ScopedViewport viewport(0, 0, size.width, size.height);
    ffglex::ScopedShaderBinding program(stateProgram_.GetGLID());
    SetStandardUniforms(stateProgram_);
    SetParameterUniforms(stateProgram_);
    stateProgram_.Set("resolution", static_cast<float>(f.host.width), static_cast<float>(f.host.height));
    SetCommonEffectUniforms(stateProgram_, barCounter_ + GetBarPhase());
    if (withPre)
        stateProgram_.Set("preTexel", 1.0f / static_cast<float>(preWidth_), 1.0f / static_cast<float>(preHeight_));
    stateProgram_.Set("stateTexel", 1.0f / static_cast<float>(size.width), 1.0f / static_cast<float>(size.height));
    stateProgram_.Set("stateDt", stateDt_);

    // Each pass samples the newest target and draws into the older one, since GL leaves sampling
    // the texture being drawn to undefined; Flip then hands the result on. stateDt is not divided:
    // three iterations see stateIter 0, 1, 2 and the same step.
    for (int i = 0; i < stateIterations_; ++i) {
        ffglex::ScopedFBOBinding target(state_.Older().Framebuffer());
        stateProgram_.Set("stateIter", i);
        fx::ScopedTextureInputs inputs(stateProgram_, {
            { "inputTexture", 0, f.frameInput },
            { "maskField", 1, fields_.fieldMirror.Texture() },
            { "motionField", 3, motionControls_ ? fields_.motion.Newest().Texture() : 0 },
            { "preTex", 4, withPre ? preTarget_.Texture() : 0 },
            { "physField", 5, fields_.physicsMirror.Texture() },
            { "stateTex", 8, state_.Newest().Texture() },
        });
        quad.Draw();
        state_.Flip();
    }
}
