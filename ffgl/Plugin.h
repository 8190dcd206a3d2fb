// One plug-in instance as the dispatcher sees it. The virtual operations are
// declared in a fixed order, which subclasses extend but never reorder.
#pragma once

#include "ffgl/PluginManager.h"

#include <string>

// Joins the base's parameter descriptions and input limits with per-instance host state. Copying
// is ruled out by the base, and the virtual destructor lets an instance be deleted through either
// class.
class CFFGLPlugin : public CFFGLPluginManager {
public:
    CFFGLPlugin() = default;
    ~CFFGLPlugin() override = default;

    virtual FFResult InitGL(const FFGLViewportStruct* viewport);
    virtual FFResult DeInitGL();
    // The result points at displayText_ and holds until the next call; it is null for an index
    // without a description.
    virtual char* GetParameterDisplay(FFUInt32 index);
    virtual FFResult SetFloatParameter(FFUInt32 index, float value);
    virtual FFResult SetTextParameter(FFUInt32 index, const char* value);
    virtual float GetFloatParameter(FFUInt32 index);
    virtual char* GetTextParameter(FFUInt32 index);
    // Fails unless overridden, so an effect that draws has to supply it.
    virtual FFResult ProcessOpenGL(ProcessOpenGLStruct* pGL);
    virtual FFResult SetTime(double time);
    virtual void SetBeatInfo(float bpm, float barPhase);
    virtual void SetHostInfo(const char* hostName, const char* hostVersion);
    virtual void SetSampleRate(FFUInt32 sampleRate);
    virtual FFUInt32 GetInputStatus(FFUInt32 index);
    virtual const char* GetShortName();
    virtual FFResult Connect();
    virtual FFResult DisConnect();
    virtual FFResult Resize(const FFGLViewportStruct* viewport);

    bool IsConnected() const { return connected_; }
    const FFGLViewportStruct& GetViewport() const { return viewport_; }

protected:
    // Written by the setters above and read directly by subclasses; until the host reports a
    // tempo, bpm stays at 120.
    double hostTime = 0.0;
    float bpm = 120.0f;
    float barPhase = 0.0f;
    FFUInt32 sampleRate = 0;
    std::string hostName;
    std::string hostVersion;
    // All zero until InitGL or Resize receives a viewport.
    FFGLViewportStruct viewport_{};

private:
    bool connected_ = false;
    char displayText_[16] = {};
};
