// The analysis steps of the frame: input stabilisation and motion reveal,
// the mask field, the motion field, and the body physics with its inertia
// pre-filter. Each pass's GPU side lives in passes/; here is when each runs
// and with which parameters and targets.
#include "framework/FXBase.h"

#include "FrameworkShaders.h"
#include "diagnostics/PassTiming.h"
#include "passes/BodyPhysics.h"
#include "passes/InputStabiliser.h"
#include "passes/MaskField.h"
#include "passes/MotionAnalysis.h"
#include "passes/TimeRates.h"

#include <algorithm>

namespace passes = fx::passes;

namespace {

bool CreatePair(fx::TargetPair& pair, fx::Size size, GLenum format)
{
    pair.Release();
    if (pair.member[0].Initialise(size.width, size.height, format) &&
        pair.member[1].Initialise(size.width, size.height, format))
        return true;
    pair.Release();
    return false;
}

} // namespace

void FXBase::RunAnalysis()
{
    // Everything here still smooths with the previous frame's step; the
    // pipeline advances it afterwards, for the physics.
    RunStabilisation();
    fx::diag::BeginPassSlot(fx::diag::PassSlot::Fields);
    RunMaskField();
    if (motionControls_)
        RunMotionField();
}

bool FXBase::RevealSwitchOn() const
{
    return motionReveal_ && ParamValue("Motion_Mode", 0.0f) > 0.5f && ParamValue("Motion", 1.0f) > 0.001f;
}

void FXBase::RunStabilisation()
{
    fx::FrameValues& f = frame_;
    const float edgeSmooth = ParamValue("Edge_Smooth", 0.8f);
    const bool scopeOn = ParamValue("Scope", 1.0f) >= 0.5f;
    const bool smoothOn = edgeSmooth > 0.001f;
    const bool revealOn = RevealSwitchOn();
    if (!(scopeOn && smoothOn) && !revealOn) {
        // The next frame that stabilises starts its history afresh.
        stabiliserActive_ = false;
        revealActive_ = false;
        return;
    }
    if (!stabiliserActive_) {
        stabiliserWarm_ = 2;
        revealWarm_ = 2;
    }
    if (revealOn && !revealActive_)
        revealWarm_ = 2;
    stabiliserActive_ = true;
    revealActive_ = revealOn;

    const fx::Size size = passes::StabilisedSize(f.inputSize, f.render, f.renderScale);
    if (size != fx::Size{ stabilisedWidth_, stabilisedHeight_ } || !stabilised_.Exists()) {
        // The reveal compares stabilised inputs: its trail follows the new size.
        reveal_.Release();
        stabilisedWidth_ = stabilisedHeight_ = 0;
        if (!CreatePair(stabilised_, size, GL_RGBA8))
            return; // the host's input serves this frame
        stabilisedWidth_ = size.width;
        stabilisedHeight_ = size.height;
        stabiliserWarm_ = 2;
        revealWarm_ = 2;
    }
    if (!alphaStabiliserProgram_.IsReady())
        return;
    const bool reveal = revealOn && PrepareReveal();

    passes::AlphaStabiliserInputs in;
    in.input = f.hostInput;
    in.previous = stabilised_.Newest().Texture();
    in.amin = passes::StabiliserAmin(edgeSmooth, frameStep_.Seconds());
    in.warm = fx::TakeWarmUp(stabiliserWarm_);
    passes::DrawAlphaStabiliser({ alphaStabiliserProgram_, quad }, stabilised_.Older(), in);
    stabilised_.Flip();
    // The copy spans the whole input texture, so maxUV stays as it is.
    f.frameInput = stabilised_.Newest().Texture();

    if (reveal)
        RunReveal();
}

bool FXBase::PrepareReveal()
{
    if (revealFailed_)
        return false;
    if (!revealProgram_.IsReady() && !revealProgram_.Compile(glsl::passthrough_vs, glsl::reveal_fs)) {
        revealFailed_ = true; // not tried again until the GL clean-up
        return false;
    }
    if (!reveal_.Exists()) {
        if (!CreatePair(reveal_, { stabilisedWidth_, stabilisedHeight_ }, GL_RGBA8))
            return false;
        // A new trail starts empty rather than with whatever the memory held.
        reveal_.member[0].Clear();
        reveal_.member[1].Clear();
        revealWarm_ = 2;
    }
    return true;
}

void FXBase::RunReveal()
{
    const float dt = frameStep_.Seconds();
    passes::RevealInputs in;
    in.current = stabilised_.Newest().Texture();
    in.previous = stabilised_.Older().Texture();
    in.history = reveal_.Newest().Texture();
    in.thr = passes::RevealThreshold(ParamValue("Motion_Sens", 0.6f));
    in.decay = passes::TrailDecay(ParamValue("Motion_Decay", 0.92f), dt);
    // Both histories must be real before a change counts.
    in.warm = revealWarm_ <= 0 && stabiliserWarm_ <= 0;
    if (revealWarm_ > 0)
        --revealWarm_;
    passes::DrawReveal({ revealProgram_, quad }, reveal_.Older(), in);
    reveal_.Flip();
}

void FXBase::RunMaskField()
{
    const fx::FrameValues& f = frame_;
    const passes::MaskSettings settings = passes::MaskSettingsFor(
        ParamValue("Mask_Source", 0.0f), ParamValue("Scope", 1.0f), ParamValue("Luma_Key", 0.12f));
    const float amin = passes::FieldAmin(ParamValue("Edge_Smooth", 0.8f), frameStep_.Seconds());
    const passes::MaskFieldPrograms programs{ { maskProgram_, quad }, { blurProgram_, quad },
        { channelStabiliserProgram_, quad } };
    passes::BuildMaskField(programs, fields_, { f.frameInput, f.maxU, f.maxV }, settings, amin);
}

void FXBase::RunMotionField()
{
    const fx::FrameValues& f = frame_;
    passes::MotionFieldInputs in;
    in.input = { f.frameInput, f.maxU, f.maxV };
    in.sens = ParamValue("Motion_Sens", 0.5f);
    in.decay = passes::TrailDecay(ParamValue("Motion_Decay", 0.9f), frameStep_.Seconds());
    passes::StepMotionField({ motionProgram_, quad }, fields_.motion, fields_.motionWarm, in);
}

void FXBase::RunPhysics()
{
    const fx::FrameValues& f = frame_;
    const float inertia = ParamValue("Inertia", 1.0f);
    passes::StepBodyPhysics({ { flowTermsProgram_, quad }, { physicsProgram_, quad } }, fields_, frameStep_.Seconds(), inertia);
    fx::MirrorInFullFloats(fields_.field.Newest(), fields_.fieldMirror);
    fx::MirrorInFullFloats(fields_.physics.Newest(), fields_.physicsMirror);

    if (genericInertia_ && f.inertiaPreWanted && inertia > 0.0f && fields_.inertia.Exists()) {
        const float aspYX = static_cast<float>(f.host.height) / static_cast<float>(std::max(1, f.host.width));
        passes::DrawInertiaPreFilter({ inertiaProgram_, quad }, fields_.inertia, fields_.physics.Newest().Texture(), aspYX);
    }
}

GLuint FXBase::RevealTexture() const
{
    return motionControls_ && reveal_.Exists() ? reveal_.Newest().Texture() : 0;
}
