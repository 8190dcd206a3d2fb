// The quickstart layer: a plug-in made of a parameter list and one fragment
// text. It wraps the text with the standard header and one uniform per
// parameter, builds it with the screen quad at GL initialisation, and drives
// each frame: clock, standard and parameter uniforms, then the render hook.
#pragma once

#include "ffgl/Clock.h"
#include "ffgl/Param.h"
#include "ffgl/Plugin.h"
#include "ffgl/ScreenQuad.h"
#include "ffgl/Shader.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ffglqs {

class Plugin : public CFFGLPlugin {
public:
    Plugin();
    ~Plugin() override;

    FFResult InitGL(const FFGLViewportStruct* viewport) override;
    FFResult DeInitGL() override;
    FFResult SetFloatParameter(FFUInt32 index, float value) override;
    FFResult SetTextParameter(FFUInt32 index, const char* value) override;
    float GetFloatParameter(FFUInt32 index) override;
    char* GetTextParameter(FFUInt32 index) override;
    FFResult ProcessOpenGL(ProcessOpenGLStruct* pGL) override;

    // Hooks around the frame, in this order after the SDK's own operations.
    virtual FFResult Init();
    virtual void Update();
    virtual FFResult Render(ProcessOpenGLStruct* pGL);
    virtual void Clean();

    // The parameter of that exact name, or null.
    std::shared_ptr<Param> GetParam(const std::string& name) const;
    const std::vector<std::shared_ptr<Param>>& GetParams() const { return params_; }

    // Header + one uniform declaration per parameter + text: what the GL
    // compiler sees of an effect fragment text.
    std::string WrapFragment(const std::string& text) const;
    const std::string& GetVertexShaderCode() const { return vertexShaderCode_; }
    const std::string& GetFragmentShaderCode() const { return fragmentShaderCode_; }
    const std::vector<std::string>& GetFragmentSourceNames() const { return fragmentSourceNames_; }

    const EffectClock& GetClock() const { return clock_; }
    // The main program's GL name; 0 outside GL initialisation and clean-up.
    GLuint GetMainProgram() const { return shader.GetGLID(); }

protected:
    void AddParam(const std::shared_ptr<ParamRange>& param);
    void AddParam(const std::shared_ptr<ParamOption>& param);
    // Changes what the host shows, without raising an update event.
    void SetParamDisplayName(FFUInt32 index, const std::string& displayName);

    void SetFragmentShader(std::string code) { fragmentShaderCode_ = std::move(code); }
    void SetFragmentHeader(std::string header) { fragmentHeader_ = std::move(header); }
    void SetVertexShader(std::string code) { vertexShaderCode_ = std::move(code); }
    // Names of the fragment code's source strings (#line), for the message
    // of a main program that does not compile.
    void SetFragmentSourceNames(std::vector<std::string> names) { fragmentSourceNames_ = std::move(names); }

    // time, deltaTime, frame, resolution (the plug-in viewport), bpm, phase.
    void SetStandardUniforms(ffglex::FFGLShader& program);
    // Every parameter's current value, as a float uniform of its name.
    void SetParameterUniforms(ffglex::FFGLShader& program);

    ffglex::FFGLShader shader;
    ffglex::FFGLScreenQuad quad;
    float GetBpm() const { return bpm; }
    float GetBarPhase() const { return barPhase; }
    double GetHostTime() const { return hostTime; }

private:
    FFUInt32 AddParamCommon(const std::shared_ptr<Param>& param, FFGLParamInfo info);

    std::vector<std::shared_ptr<Param>> params_;
    std::string fragmentHeader_;
    std::string vertexShaderCode_;
    std::string fragmentShaderCode_;
    std::vector<std::string> fragmentSourceNames_;
    EffectClock clock_;
};

} // namespace ffglqs
