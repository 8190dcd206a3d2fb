/*
 * Turns a parameter list into shader declarations, host entries and per-frame uniform values.
 * Texts and parameters must be in place before InitGL, which wraps and compiles them and then
 * builds the quad. Each ProcessOpenGL call advances the clock and fills the uniforms before the
 * Update and Render hooks run. Host indices address params_ directly, so the list order must match
 * the order of registration.
 */
#include "ffgl/QuickstartPlugin.h"

#include "ffgl/Guards.h"

namespace ffglqs {

Plugin::Plugin() = default;
Plugin::~Plugin() = default;

// Callers fill in only the range or the option elements; name, type and default are taken from the
// parameter here.
FFUInt32 Plugin::AddParamCommon(const std::shared_ptr<Param>& param, FFGLParamInfo info)
{
    params_.push_back(param);
    info.name = param->GetName();
    info.type = param->GetType();
    info.defaultValue = param->GetValue();
    return AddParamInfo(std::move(info));
}

void Plugin::AddParam(const std::shared_ptr<ParamRange>& param)
{
    FFGLParamInfo info;
    info.range = param->GetRange();
    AddParamCommon(param, std::move(info));
}

void Plugin::AddParam(const std::shared_ptr<ParamOption>& param)
{
    FFGLParamInfo info;
    for (const ParamOption::Option& option : param->GetOptions())
        info.elements.push_back(FFGLParamElement{ option.name, option.value });
    AddParamCommon(param, std::move(info));
}

void Plugin::SetParamDisplayName(FFUInt32 index, const std::string& displayName)
{
    if (FFGLParamInfo* info = MutableParamInfo(index))
        info->displayName = displayName;
}

std::shared_ptr<Param> Plugin::GetParam(const std::string& name) const
{
    // With duplicate names, the one added first wins.
    for (const auto& param : params_)
        if (param->GetName() == name)
            return param;
    return nullptr;
}

std::string Plugin::WrapFragment(const std::string& text) const
{
    // The declarations go ahead of the text so that it can use each parameter by name. A parameter
    // added after InitGL has no uniform until the next build.
    std::string wrapped = fragmentHeader_;
    for (const auto& param : params_)
        wrapped += param->GetUniformDeclaration();
    wrapped += text;
    return wrapped;
}

FFResult Plugin::InitGL(const FFGLViewportStruct* viewport)
{
    if (CFFGLPlugin::InitGL(viewport) != FF_SUCCESS)
        return FF_FAIL;
    // The names must be set before Compile, which copies them into the stages it hands to the
    // cache.
    shader.SetFragmentSourceNames(fragmentSourceNames_);
    if (!shader.Compile(vertexShaderCode_, WrapFragment(fragmentShaderCode_)))
        return FF_FAIL;
    if (!quad.Initialise())
        return FF_FAIL;
    return Init();
}

FFResult Plugin::DeInitGL()
{
    shader.FreeGLResources();
    quad.Release();
    // Clean runs last, so an override finds the program and quad already released.
    Clean();
    return FF_SUCCESS;
}

FFResult Plugin::SetFloatParameter(FFUInt32 index, float value)
{
    if (index >= params_.size())
        return FF_FAIL;
    params_[index]->SetValue(value);
    return FF_SUCCESS;
}

FFResult Plugin::SetTextParameter(FFUInt32, const char*)
{
    return FF_FAIL; // no text parameters in this layer
}

float Plugin::GetFloatParameter(FFUInt32 index)
{
    return index < params_.size() ? params_[index]->GetValue() : 0.0f;
}

char* Plugin::GetTextParameter(FFUInt32)
{
    return nullptr;
}

void Plugin::SetStandardUniforms(ffglex::FFGLShader& program)
{
    program.Set("time", clock_.Time());
    program.Set("deltaTime", clock_.DeltaTime());
    program.Set("frame", static_cast<int>(clock_.Frame()));
    program.Set("resolution", static_cast<float>(viewport_.width), static_cast<float>(viewport_.height));
    program.Set("bpm", bpm);
    program.Set("phase", barPhase);
}

void Plugin::SetParameterUniforms(ffglex::FFGLShader& program)
{
    for (const auto& param : params_)
        program.Set(param->GetName().c_str(), param->GetValue());
}

FFResult Plugin::ProcessOpenGL(ProcessOpenGLStruct* pGL)
{
    // The host's framebuffer is bound for drawing and reading on entry.
    const ffglex::ScopedFrameBindings frame(pGL ? static_cast<GLuint>(pGL->HostFBO) : 0u);
    // The clock moves first; otherwise the time uniforms would describe the previous frame.
    clock_.Update(hostTime);
    // This binding lasts until the function returns, so it covers both hooks.
    ffglex::ScopedShaderBinding binding(shader.GetGLID());
    SetStandardUniforms(shader);
    SetParameterUniforms(shader);
    Update();
    return Render(pGL);
}

FFResult Plugin::Init()
{
    return FF_SUCCESS;
}

void Plugin::Update()
{
}

FFResult Plugin::Render(ProcessOpenGLStruct*)
{
    return FF_SUCCESS;
}

void Plugin::Clean()
{
}

} // namespace ffglqs
