/*
 * Supplies an instance's default behaviour: it stores what the host reports, such as viewport,
 * time, beat and connection, and refuses parameter writes and rendering until a subclass overrides
 * them. Parameter display builds on the descriptions held by the base class and on the virtual
 * getters, so an overridden getter changes the displayed text too.
 */
#include "ffgl/Plugin.h"

#include <cstdio>

FFResult CFFGLPlugin::InitGL(const FFGLViewportStruct* viewport)
{
    if (!viewport)
        return FF_FAIL;
    viewport_ = *viewport;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::DeInitGL()
{
    return FF_SUCCESS;
}

char* CFFGLPlugin::GetParameterDisplay(FFUInt32 index)
{
    const FFGLParamInfo* info = GetParamInfo(index);
    if (!info)
        return nullptr;
    if (info->type == FF_TYPE_TEXT) {
        const char* text = GetTextParameter(index);
        // A getter may return null, as the default does, and that shows as empty text.
        std::snprintf(displayText_, sizeof(displayText_), "%s", text ? text : "");
    } else {
        // snprintf keeps the text to the buffer, terminated, whatever the value.
        std::snprintf(displayText_, sizeof(displayText_), "%f", static_cast<double>(GetFloatParameter(index)));
    }
    // Points into this instance, so the next call overwrites the text. At most 15 characters fit:
    // 100000000 prints as "100000000.00000", one zero short.
    return displayText_;
}

FFResult CFFGLPlugin::SetFloatParameter(FFUInt32, float)
{
    return FF_FAIL;
}

FFResult CFFGLPlugin::SetTextParameter(FFUInt32, const char*)
{
    return FF_FAIL;
}

float CFFGLPlugin::GetFloatParameter(FFUInt32)
{
    return 0.0f;
}

char* CFFGLPlugin::GetTextParameter(FFUInt32)
{
    return nullptr;
}

FFResult CFFGLPlugin::ProcessOpenGL(ProcessOpenGLStruct*)
{
    return FF_FAIL;
}

FFResult CFFGLPlugin::SetTime(double time)
{
    hostTime = time;
    return FF_SUCCESS;
}

void CFFGLPlugin::SetBeatInfo(float newBpm, float newBarPhase)
{
    bpm = newBpm;
    barPhase = newBarPhase;
}

void CFFGLPlugin::SetHostInfo(const char* name, const char* version)
{
    // A std::string must not be assigned a null pointer, so null becomes empty text.
    hostName = name ? name : "";
    hostVersion = version ? version : "";
}

void CFFGLPlugin::SetSampleRate(FFUInt32 rate)
{
    sampleRate = rate;
}

FFUInt32 CFFGLPlugin::GetInputStatus(FFUInt32 index)
{
    // Judged by the declared maximum alone: with 2 inputs, indices 0 and 1 are in use and 2 gives
    // FF_FAIL.
    return index < GetMaxInputs() ? FF_INPUT_INUSE : FF_FAIL;
}

const char* CFFGLPlugin::GetShortName()
{
    return nullptr;
}

FFResult CFFGLPlugin::Connect()
{
    connected_ = true;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::DisConnect()
{
    connected_ = false;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Resize(const FFGLViewportStruct* viewport)
{
    if (!viewport)
        return FF_FAIL;
    // Replaces the viewport from InitGL; a null argument returns earlier and keeps the old one.
    viewport_ = *viewport;
    return FF_SUCCESS;
}
