// FXBase: the framework every effect of the family derives from. An effect's
// constructor declares its own parameters, makes its configuration calls
// (EnablePre, EnableState, EnableHistory) and ends with setup(), handing over
// one GLSL text. The framework adds its parameters, assembles the programs,
// and runs the analysis passes, the pre-pass and the main pass each frame.
#pragma once

#include "debris/DebrisSystem.h"
#include "diagnostics/PerfLog.h"
#include "ffgl/QuickstartEffect.h"
#include "targets/FieldSet.h"
#include "targets/HostDrawState.h"
#include "targets/FrameStep.h"
#include "framework/FrameValues.h"
#include "framework/ShaderAssembly.h"
#include "targets/MemoryTargets.h"
#include "targets/RenderTarget.h"
#include "targets/TargetPair.h"
#include "targets/TargetPool.h"
#include "targets/TextureInputs.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FXBase : public ffglqs::Effect {
public:
    FXBase();
    ~FXBase() override;

    // Hooks of the frame, in the order the framework calls them.
    FFResult Init() override;
    FFResult Render(ProcessOpenGLStruct* pGL) override;
    void Clean() override;
    virtual void OnBeforeMainDraw() {}
    virtual void OnAfterMainDraw() {}
    virtual void OnAnalysisDone() {}
    virtual void OnBrandBind(GLuint /*program*/) {}
    virtual void OnBrandUnbind() {}

    // Configuration, read back by tests and by the frame pipeline.
    bool PreEnabled() const { return preEnabled_; }
    float PreScale() const { return preScale_; }
    double PrePixelBudget() const { return prePixelBudget_; }
    bool StateEnabled() const { return stateEnabled_; }
    bool MotionControls() const { return motionControls_; }
    bool GenericInertia() const { return genericInertia_; }
    int AutoMaterial() const { return autoMaterial_; }
    int HistoryCount() const { return historyCount_; }
    const std::string& PreProgramText() const { return preProgramText_; }
    const std::string& StateProgramText() const { return stateProgramText_; }

    // What the last frame used, for tests and diagnostics.
    const fx::FrameValues& LastFrame() const { return frame_; }
    fx::Size ScaledSize() const { return { scaledWidth_, scaledHeight_ }; }
    const fx::RenderTarget* ScaledTarget() const { return scaledSlot_.Target(); }
    fx::Size PreSize() const { return { preWidth_, preHeight_ }; }
    const fx::FieldSet& Fields() const { return fields_; }
    float FrameStepSeconds() const { return frameStep_.Seconds(); }
    float BarCounter() const { return barCounter_; }
    const fx::debris::DebrisSystem& Debris() const { return debris_; }
    bool PerfLogActive() const { return perfLog_.Active(); }
    const fx::HistorySlots& History() const { return history_; }
    int HistoryCursor() const { return historyCursor_; }
    bool HistoryProgramBuilt() const { return historyProgram_.IsReady(); }
    const fx::StatePair& State() const { return state_; }
    float StateDt() const { return stateDt_; }
    bool StateProgramBuilt() const { return stateProgram_.IsReady(); }

protected:
    void EnablePre(float scale, double pixelBudget);
    void EnableState(float scale, int iterationsPerFrame);
    void EnableHistory(int count, float scale, float intervalSeconds);
    void setup(const std::string& effectSource, int make3D, int autoMaterial, int defaultMask);

    // The up-scaling blit's fragment stage; an effect may bring its own filter.
    void SetCopyFragmentSource(std::string source) { copyFragmentSource_ = std::move(source); }
    // The debris programs' fragment stages; an effect may bring its own.
    void SetDebrisSources(fx::debris::DebrisSources sources) { debris_.SetSources(std::move(sources)); }

    // A parameter's current value by exact name, or the fallback when the
    // effect has no such parameter.
    float ParamValue(const char* name, float fallback) const;

private:
    void AppendFrameworkParams(int make3D, int defaultMask);
    void AssembleShaderTexts(const std::string& effectSource, int make3D);
    // What a compiler's message calls the source strings of an effect program.
    std::vector<std::string> FragmentSourceNames(const char* afterEffect) const;
    bool BuildFrameworkPrograms();
    void ReleasePrograms();
    void ReleaseTargets();
    void ResetBookkeeping();

    // Steps of the frame.
    void RunAnalysis();
    void RunStabilisation();
    bool RevealSwitchOn() const;
    bool PrepareReveal();
    void RunReveal();
    void RunMaskField();
    void RunMotionField();
    void RunPhysics();
    void RunPrePass();
    void RunHistoryCapture();
    void DrawHistoryCapture(const fx::RenderTarget& slot);
    void RunStatePasses();
    // Units 8 to 12 of the main pass: the state pair's newest member and the
    // history slots, newest first, with their uniforms.
    void AddMemoryInputs(fx::ScopedTextureInputs& inputs);
    fx::debris::DebrisParams ReadDebrisParams() const;
    // Into the debris colour target when given, else the scaled target or the
    // host's framebuffer; true when it drew into the scaled target.
    bool RunMainPass(const fx::RenderTarget* debrisTarget, fx::HostDrawState& hostState);
    void RunDebris(const fx::debris::DebrisParams& params, fx::HostDrawState& hostState);
    void RunBlit(fx::HostDrawState& hostState);
    const fx::RenderTarget* PrepareScaledTarget();
    fx::MainSwitches WantedMainSwitches() const;
    // Puts the main program built for this frame's switches into `shader`.
    void SelectMainProgram();
    void SetCommonEffectUniforms(ffglex::FFGLShader& program, float beatClock);
    GLuint RevealTexture() const;

    fx::FrameValues frame_;
    fx::FrameStep frameStep_;

    // the file the effect's text came from, as messages name it
    std::string effectFileName_ = "effect GLSL";

    // configuration and activity flags
    int autoMaterial_ = 0;
    bool brand_ = false;
    bool motionControls_ = false;
    bool stateEnabled_ = false;
    bool stabiliserActive_ = false;
    bool revealActive_ = false;

    // main program: the switches `shader` was built with (empty: none, every
    // path kept), and one holder per set of switches used so far, which keeps
    // its program in the cache
    std::string mainSwitchDefines_;
    std::map<std::string, std::unique_ptr<ffglex::FFGLShader>> mainVariants_;

    // main pass output
    ffglex::FFGLShader copyProgram_;
    std::string copyFragmentSource_; // the up-scaling blit's fragment stage
    fx::PoolSlot scaledSlot_;
    int scaledWidth_ = 0, scaledHeight_ = 0;

    // performance log
    fx::diag::PerfLog perfLog_;

    // frame history
    int historyCount_ = 0;
    float historyScale_ = 0.5f;
    float historyInterval_ = 0.1f;
    ffglex::FFGLShader historyProgram_;
    fx::HistorySlots history_;
    int historyCursor_ = 0;
    double lastHistoryCapture_ = -1.0;
    std::array<double, fx::HistorySlots::kMaxSlots> historySlotTimes_{};

    // pre-pass
    bool preEnabled_ = false;
    float preScale_ = 0.5f;
    double prePixelBudget_ = 1036800.0;
    int preFixedWidth_ = 0, preFixedHeight_ = 0;
    std::string preProgramText_;
    ffglex::FFGLShader preProgram_;
    fx::RenderTarget preTarget_;
    int preWidth_ = 0, preHeight_ = 0;

    // state passes
    float stateScale_ = 1.0f;
    int stateIterations_ = 1;
    std::string stateProgramText_;
    ffglex::FFGLShader stateProgram_;
    fx::StatePair state_;
    double lastStateTime_ = -1.0;
    float stateDt_ = fx::FrameStep::kDefault;

    // motion field
    bool motionReveal_ = false;
    ffglex::FFGLShader motionProgram_;

    // body physics
    ffglex::FFGLShader flowTermsProgram_;
    ffglex::FFGLShader physicsProgram_;
    ffglex::FFGLShader inertiaProgram_;
    bool genericInertia_ = false;

    // build failures (the debris keeps its own)
    bool revealFailed_ = false;
    bool copyFailed_ = false;

    // debris: programs, state and atlas targets, the pooled colour target
    fx::debris::DebrisSystem debris_;

    // stabilisation and field
    ffglex::FFGLShader alphaStabiliserProgram_;
    ffglex::FFGLShader channelStabiliserProgram_;
    fx::TargetPair stabilised_;
    int stabilisedWidth_ = 0, stabilisedHeight_ = 0;
    int stabiliserWarm_ = 2;

    // motion reveal
    ffglex::FFGLShader revealProgram_;
    fx::TargetPair reveal_;
    int revealWarm_ = 2;

    // mask field
    ffglex::FFGLShader maskProgram_;
    ffglex::FFGLShader blurProgram_;

    // tempo
    float barCounter_ = 0.0f;
    float previousBarPhase_ = 0.0f;

    // field set: mask, motion and physics targets with their warm-up counters
    fx::FieldSet fields_;
};
