// GL lifetime of an effect: the programs built when the host initialises GL,
// and the clean-up that frees every GL object and resets what referred to
// them, so that a later GL initialisation starts afresh.
#include "framework/FXBase.h"

#include "FrameworkShaders.h"
#include "diagnostics/PassTiming.h"

namespace {

// Builds the fixed set of GL programs when GL comes up and takes everything down again on
// clean-up. Init walks a table that pairs a program with a condition and its shader stages, and
// fails on the first compile error. Clean frees programs, then targets, then diagnostic queries,
// and last resets the sizes, times and flags that described them. The conditions come from setup()
// and the Enable calls, so those must have run before Init.
enum class VertexStage { Passthrough, Effect };

struct ProgramBuild {
    ffglex::FFGLShader* program;
    bool wanted;
    VertexStage vertex;
    std::string fragment;
};

} // namespace

FFResult FXBase::Init()
{
    return BuildFrameworkPrograms() ? FF_SUCCESS : FF_FAIL;
}

bool FXBase::BuildFrameworkPrograms()
{
    // The conditional wraps keep an unused state or pre-pass text, which setup() leaves empty,
    // from being wrapped at all. The blit and reveal programs have no row because they are
    // compiled on first need.
    const ProgramBuild table[] = {
        { &maskProgram_, true, VertexStage::Passthrough, glsl::mask_fs },
        { &blurProgram_, true, VertexStage::Passthrough, glsl::blur_fs },
        { &motionProgram_, motionControls_, VertexStage::Passthrough, glsl::motion_field_fs },
        { &stateProgram_, stateEnabled_, VertexStage::Effect, stateEnabled_ ? WrapFragment(stateProgramText_) : "" },
        { &preProgram_, preEnabled_, VertexStage::Effect, preEnabled_ ? WrapFragment(preProgramText_) : "" },
        { &historyProgram_, historyCount_ > 0, VertexStage::Passthrough, glsl::history_capture_fs },
        { &flowTermsProgram_, true, VertexStage::Passthrough, glsl::flow_terms_fs },
        { &physicsProgram_, true, VertexStage::Passthrough, glsl::physics_fs },
        { &alphaStabiliserProgram_, true, VertexStage::Passthrough, glsl::alpha_stabiliser_fs },
        { &channelStabiliserProgram_, true, VertexStage::Passthrough, glsl::channel_stabiliser_fs },
        { &inertiaProgram_, genericInertia_, VertexStage::Passthrough, glsl::inertia_prefilter_fs },
    };
    // Set before the loop compiles, so that an error message can name the source string it refers
    // to.
    stateProgram_.SetFragmentSourceNames(FragmentSourceNames("state main"));
    preProgram_.SetFragmentSourceNames(FragmentSourceNames("pre-pass main"));
    for (const ProgramBuild& build : table) {
        if (!build.wanted)
            continue;
        const char* vertex = build.vertex == VertexStage::Effect ? GetVertexShaderCode().c_str() : glsl::passthrough_vs;
        if (!build.program->Compile(vertex, build.fragment))
            return false;
    }
    return true;
}

void FXBase::Clean()
{
    ReleasePrograms();
    ReleaseTargets();
    perfLog_.ReleaseGl();
    fx::diag::ReleasePassTimingQueries();
    ResetBookkeeping();
}

void FXBase::ReleaseTargets()
{
    fields_.Release();
    stabilised_.Release();
    reveal_.Release();
    preTarget_.Release();
    history_.Release();
    state_.Release();
    scaledSlot_.Release();
    debris_.Release();
}

void FXBase::ReleasePrograms()
{
    // The debris programs go with the rest of the debris in ReleaseTargets.
    ffglex::FFGLShader* programs[] = {
        &maskProgram_,     &blurProgram_,  &motionProgram_, &flowTermsProgram_, &physicsProgram_,
        &alphaStabiliserProgram_, &channelStabiliserProgram_, &revealProgram_, &copyProgram_, &stateProgram_,
        &historyProgram_,  &preProgram_,   &inertiaProgram_,
    };
    for (ffglex::FFGLShader* program : programs)
        program->FreeGLResources();
    // The holders' programs must be freed here, since clearing the map destroys the objects that
    // refer to them.
    for (auto& variant : mainVariants_)
        variant.second->FreeGLResources();
    mainVariants_.clear();
}

void FXBase::ResetBookkeeping()
{
    scaledWidth_ = scaledHeight_ = 0;
    // An empty string stands for no switches, so the next frame that wants some builds its variant
    // again instead of trusting the old match.
    mainSwitchDefines_.clear();
    preWidth_ = preHeight_ = 0;
    stabilisedWidth_ = stabilisedHeight_ = 0;
    historyCursor_ = 0;
    lastHistoryCapture_ = -1.0;
    lastStateTime_ = -1.0;
    stabiliserActive_ = false;
    revealActive_ = false;
    // Programs built on first need get another chance after the next GL initialisation.
    revealFailed_ = false;
    copyFailed_ = false;
}
