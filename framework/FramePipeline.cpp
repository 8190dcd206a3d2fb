// The render hook: every pass of one frame in a fixed order, with the host's
// framebuffer bindings and viewport handed back as they were found.
#include "framework/FXBase.h"

#include "FrameworkShaders.h"
#include "diagnostics/PassTiming.h"
#include "ffgl/Guards.h"
#include "targets/TextureInputs.h"

#include <optional>

namespace {

// Runs one frame from the host's input texture to the host's framebuffer. Render first validates
// the input and fills frame_ with sizes and scale, which the later passes read, then selects the
// main program and runs analysis, physics, history, pre-pass and state before the main pass
// samples their results. The main pass draws into the debris colour target, a scaled target or the
// host's framebuffer. Its return value decides whether the blit follows, and the debris draw takes
// over when its target was used.
const FFGLTextureStruct* FirstInput(const ProcessOpenGLStruct* pGL)
{
    if (!pGL || pGL->numInputTextures < 1 || !pGL->inputTextures)
        return nullptr;
    const FFGLTextureStruct* input = pGL->inputTextures[0];
    if (!input || input->Handle == 0 || input->HardwareWidth == 0 || input->HardwareHeight == 0)
        return nullptr;
    return input;
}

} // namespace

FFResult FXBase::Render(ProcessOpenGLStruct* pGL)
{
    const FFGLTextureStruct* input = FirstInput(pGL);
    if (!input)
        return FF_FAIL;
    // From here on the plug-in's own targets are drawn without the host's
    // blending and scissor box, which apply to its framebuffer alone.
    const fx::debris::DebrisParams debris = ReadDebrisParams();
    // Decided before hostState is built, because its mode depends on whether debris will draw.
    const bool debrisWanted = fx::debris::DebrisWanted(debris.material, debris.amount);
    fx::HostDrawState hostState(
        debrisWanted ? fx::HostDrawState::Passes::WithDebris : fx::HostDrawState::Passes::WithoutDebris);

    fx::FrameValues& f = frame_;
    f.hostInput = input->Handle;
    f.frameInput = input->Handle;
    f.inputSize = { static_cast<int>(input->HardwareWidth), static_cast<int>(input->HardwareHeight) };
    // The used part of the texture: 1280 image pixels in a 2048 pixel texture give a maxU of
    // 0.625.
    f.maxU = static_cast<float>(input->Width) / static_cast<float>(input->HardwareWidth);
    f.maxV = static_cast<float>(input->Height) / static_cast<float>(input->HardwareHeight);
    f.field = fx::FieldSize(viewport_.width, viewport_.height);
    if (!fields_.Ensure(f.field, motionControls_, genericInertia_, frameStep_))
        return FF_FAIL;

    // Read before the passes below set viewports of their own; RunBlit goes back to it, and
    // RunDebris hands it on.
    f.host = fx::CurrentViewport();
    perfLog_.Switch();
    f.renderScale = fx::RenderScale(ParamValue("Render_Scale", 0.0f), f.host.width, f.host.height);
    f.render = fx::RenderSize(f.host.width, f.host.height, f.renderScale);
    f.rawRenderHeight = fx::RawRenderHeight(f.host.height, f.renderScale);
    // The double product cannot overflow as an int could. 2560 by 1440 is 3686400 and stays below
    // the limit; 3840 by 2160 is 8294400 and turns the pre-filter on.
    f.inertiaPreWanted = genericInertia_ &&
        static_cast<double>(f.render.width) * static_cast<double>(f.render.height) > fx::kInertiaPreFilterPixels;
    // Before any hook of the frame, so uniforms an effect sets on `shader` reach the program that draws.
    SelectMainProgram();

    using fx::diag::PassSlot;
    fx::diag::BeginPassSlot(PassSlot::Stab);
    RunAnalysis();
    frameStep_.Update(GetHostTime());
    RunPhysics();
    // The hook and the passes after it start from the host's viewport again.
    fx::SetViewport(f.host);
    OnAnalysisDone();

    fx::diag::BeginPassSlot(PassSlot::Hist);
    if (historyCount_ > 0)
        RunHistoryCapture();
    fx::diag::BeginPassSlot(PassSlot::Pre);
    if (preEnabled_)
        RunPrePass();
    fx::diag::BeginPassSlot(PassSlot::State);
    if (stateEnabled_)
        RunStatePasses();
    fx::diag::BeginPassSlot(PassSlot::Main);
    // Prepare runs just when debris is wanted. If it fails, the main pass gets no debris target
    // and takes its ordinary route.
    const bool debrisOn = debrisWanted &&
        debris_.Prepare(f.render, { f.host.width, f.host.height },
            fx::debris::kMaterialPresets[fx::debris::SelectMaterialRow(debris.material, autoMaterial_)]);
    const bool scaled = RunMainPass(debrisOn ? debris_.ColourTarget() : nullptr, hostState);
    fx::diag::BeginPassSlot(PassSlot::Blit);
    if (scaled)
        RunBlit(hostState);
    fx::diag::BeginPassSlot(PassSlot::Debris);
    if (debrisOn)
        RunDebris(debris, hostState);

    fx::diag::ReportPassTimes();
    perfLog_.Log(f.host.width, f.host.height, f.renderScale);
    return FF_SUCCESS;
}

fx::debris::DebrisParams FXBase::ReadDebrisParams() const
{
    fx::debris::DebrisParams params;
    params.material = ParamValue("Material", 0.0f);
    params.amount = ParamValue("Debris", 0.0f);
    params.collide = ParamValue("Collide", 1.0f);
    params.ground = ParamValue("Ground", 1.0f);
    return params;
}

// Expects the program to be bound. The beat clock is whole bars plus the phase in the current bar.
void FXBase::SetCommonEffectUniforms(ffglex::FFGLShader& program, float beatClock)
{
    const fx::FrameValues& f = frame_;
    program.Set("maxUV", f.maxU, f.maxV);
    program.Set("fieldTexel", 1.0f / static_cast<float>(f.field.width), 1.0f / static_cast<float>(f.field.height));
    program.Set("beatClock", beatClock);
}

void FXBase::RunPrePass()
{
    const fx::FrameValues& f = frame_;
    const fx::PreConfig config{ preScale_, prePixelBudget_, { preFixedWidth_, preFixedHeight_ } };
    const fx::Size wanted = fx::PreSize(f.render, f.rawRenderHeight, config);
    const bool fixedSize = preFixedWidth_ > 0 && preFixedHeight_ > 0;
    if (wanted != fx::Size{ preWidth_, preHeight_ } || !preTarget_.Exists()) {
        preTarget_.Release();
        // Fixed dimensions also select 32-bit float; sizes derived from the frame use 16-bit.
        if (preTarget_.Initialise(wanted.width, wanted.height, fixedSize ? GL_RGBA32F : GL_RGBA16F)) {
            preWidth_ = wanted.width;
            preHeight_ = wanted.height;
        } else {
            // A failed allocation leaves the sizes at zero, so the next frame tries again and
            // RunMainPass binds no pre-pass texture.
            preWidth_ = preHeight_ = 0;
        }
    }
    if (preWidth_ <= 0 || !preProgram_.IsReady())
        return;

    ffglex::ScopedFBOBinding target(preTarget_.Framebuffer());
    ffglex::ScopedViewport viewport(0, 0, preWidth_, preHeight_);
    ffglex::ScopedShaderBinding program(preProgram_.GetGLID());
    SetStandardUniforms(preProgram_);
    SetParameterUniforms(preProgram_);
    // This is the effect's render size, not that of the target drawn here, which preTexel
    // describes.
    preProgram_.Set("resolution", static_cast<float>(f.render.width), static_cast<float>(f.render.height));
    SetCommonEffectUniforms(preProgram_, barCounter_ + GetBarPhase());
    preProgram_.Set("preTexel", 1.0f / static_cast<float>(preWidth_), 1.0f / static_cast<float>(preHeight_));
    fx::ScopedTextureInputs inputs(preProgram_, {
        { "inputTexture", 0, f.frameInput },
        { "maskField", 1, fields_.fieldMirror.Texture() },
        { "motionField", 3, motionControls_ ? fields_.motion.Newest().Texture() : 0 },
        { "physField", 5, fields_.physicsMirror.Texture() },
    });
    quad.Draw();
}

const fx::RenderTarget* FXBase::PrepareScaledTarget()
{
    const fx::FrameValues& f = frame_;
    // At full scale the slot keeps its entry for a later frame, but the main
    // pass goes straight to the host.
    scaledWidth_ = scaledHeight_ = 0;
    // A scale of 0.75 goes on to the scaled target, 1.0 draws straight to the host. The negated
    // test also sends a NaN to the host.
    if (!(f.renderScale < 0.999f))
        return nullptr;
    // One failure is remembered until Clean, so a broken blit shader is not compiled again every
    // frame.
    if (!copyProgram_.IsReady() && !copyFailed_) {
        if (!copyProgram_.Compile(glsl::passthrough_vs, copyFragmentSource_))
            copyFailed_ = true;
    }
    if (copyFailed_ || !scaledSlot_.Acquire(f.render.width, f.render.height))
        return nullptr;
    scaledWidth_ = f.render.width;
    scaledHeight_ = f.render.height;
    return scaledSlot_.Target();
}

fx::MainSwitches FXBase::WantedMainSwitches() const
{
    // The same tests, on the same values, as the program makes of its uniforms.
    fx::MainSwitches switches;
    switches.inertia = genericInertia_ && ParamValue("Inertia", 1.0f) > 0.0f;
    // At most one of the two is on: with inertia, 3686400 render pixels select inertiaTaps and
    // 8294400 select inertiaPre.
    switches.inertiaPre = switches.inertia && frame_.inertiaPreWanted;
    switches.inertiaTaps = switches.inertia && !frame_.inertiaPreWanted;
    switches.reveal = RevealSwitchOn();
    // An effect without Volume_3D counts as 1.0 and keeps the switch on; 0.001 or less turns it
    // off.
    switches.volume3D = !(ParamValue("Volume_3D", 1.0f) <= 0.001f);
    return switches;
}

void FXBase::SelectMainProgram()
{
    const std::string defines = fx::MainSwitchDefines(WantedMainSwitches());
    if (defines == mainSwitchDefines_)
        return;
    const std::string text = WrapFragment(defines + GetFragmentShaderCode());
    // The lookup puts an empty holder in the map for a new set of switches; a failed compile
    // erases it, after which this reference must not be touched.
    std::unique_ptr<ffglex::FFGLShader>& held = mainVariants_[defines];
    if (!held) {
        held = std::make_unique<ffglex::FFGLShader>();
        held->SetFragmentSourceNames(GetFragmentSourceNames());
        if (!held->Compile(GetVertexShaderCode(), text)) {
            // The program in `shader` still draws this frame right, only slower.
            mainVariants_.erase(defines);
            return;
        }
    }
    // The holder keeps the program in the cache: this takes it without compiling.
    shader.FreeGLResources();
    // The switches are recorded after success. The fallback compiles the text without defines,
    // which keeps every path, and records that as the empty string.
    if (shader.Compile(GetVertexShaderCode(), text))
        mainSwitchDefines_ = defines;
    else if (shader.Compile(GetVertexShaderCode(), WrapFragment(GetFragmentShaderCode())))
        mainSwitchDefines_.clear();
    // The frame's uniforms went to the program `shader` held before.
    SetStandardUniforms(shader);
    SetParameterUniforms(shader);
}

bool FXBase::RunMainPass(const fx::RenderTarget* debrisTarget, fx::HostDrawState& hostState)
{
    const fx::FrameValues& f = frame_;
    if (debrisTarget)
        scaledWidth_ = scaledHeight_ = 0; // the debris draw takes the blit's place
    const fx::RenderTarget* offscreen = debrisTarget ? debrisTarget : PrepareScaledTarget();

    // The host's framebuffer is drawn with the host's viewport; an offscreen
    // target with its own, cleared first.
    std::optional<ffglex::ScopedFBOBinding> targetBinding;
    // Held in optionals so that bindings made inside the branch last until the function returns.
    std::optional<ffglex::ScopedViewport> targetViewport;
    if (offscreen) {
        targetBinding.emplace(offscreen->Framebuffer());
        targetViewport.emplace(0, 0, offscreen->Width(), offscreen->Height());
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        hostState.ForHostFramebuffer();
    }

    ffglex::ScopedShaderBinding program(shader.GetGLID());
    if (offscreen)
        shader.Set("resolution", static_cast<float>(offscreen->Width()), static_cast<float>(offscreen->Height()));

    const float phase = GetBarPhase();
    // A drop of more than half a bar counts as a wrap: from 0.95 to 0.02 the counter goes from 3
    // to 4 and the clock from 3.95 to 4.02. A small step back, 0.60 to 0.55, leaves the counter
    // alone.
    if (phase < previousBarPhase_ - 0.5f)
        barCounter_ += 1.0f;
    previousBarPhase_ = phase;
    SetCommonEffectUniforms(shader, barCounter_ + phase);

    const bool withPre = preEnabled_ && preWidth_ > 0 && preTarget_.Exists();
    if (withPre)
        shader.Set("preTexel", 1.0f / static_cast<float>(preWidth_), 1.0f / static_cast<float>(preHeight_));
    if (genericInertia_)
        shader.Set("fxInertiaPre", f.inertiaPreWanted ? 1.0f : 0.0f);

    // These units must stay clear of 8 to 12, which AddMemoryInputs uses. Texture 0 stands for an
    // input this frame does not have.
    fx::ScopedTextureInputs inputs(shader, {
        { "inputTexture", 0, f.frameInput },
        { "maskField", 1, fields_.fieldMirror.Texture() },
        { "motionField", 3, motionControls_ ? fields_.motion.Newest().Texture() : 0 },
        { "preTex", 4, withPre ? preTarget_.Texture() : 0 },
        { "physField", 5, fields_.physicsMirror.Texture() },
        { "revealField", 6, RevealTexture() },
        { "inertiaField", 15, genericInertia_ && f.inertiaPreWanted ? fields_.inertia.Texture() : 0 },
    });
    AddMemoryInputs(inputs);
    if (brand_)
        OnBrandBind(shader.GetGLID());
    // The hooks run with the main program, its textures and the target bound, so an effect can
    // still set uniforms here.
    OnBeforeMainDraw();
    quad.Draw();
    OnAfterMainDraw();
    if (brand_)
        OnBrandUnbind();
    // False for the debris target too, since RunDebris brings that picture to the host.
    return offscreen != nullptr && offscreen != debrisTarget;
}

void FXBase::RunBlit(fx::HostDrawState& hostState)
{
    const fx::RenderTarget* scaled = scaledSlot_.Target();
    if (!scaled || !copyProgram_.IsReady())
        return;
    // The main pass's scoped bindings have ended by now, so this draw needs the host's blending,
    // scissor and viewport back.
    hostState.ForHostFramebuffer();
    fx::SetViewport(frame_.host);
    ffglex::ScopedShaderBinding program(copyProgram_.GetGLID());
    fx::ScopedTextureInputs inputs(copyProgram_, { { "src", 0, scaled->Texture() } });
    quad.Draw();
}

void FXBase::RunDebris(const fx::debris::DebrisParams& params, fx::HostDrawState& hostState)
{
    fx::debris::DebrisFrameInputs in;
    in.physics = fields_.physics.Newest().Texture();
    in.field = fields_.field.Newest().Texture();
    // Without motion analysis the mask field stands in; the program does not read it.
    in.motion = motionControls_ ? fields_.motion.Newest().Texture() : in.field;
    in.useMotion = motionControls_;
    in.dt = frameStep_.Seconds();
    in.inertia = ParamValue("Inertia", 1.0f);
    in.params = params;
    in.autoMaterial = autoMaterial_;
    in.host = frame_.host;
    debris_.RunFrame(quad, in, hostState);
}
