// Drives an effect object's frames in process, the way the dispatcher does
// for a host: host framebuffer bound, input texture described, process call.
#pragma once

#include "framework/FXBase.h"
#include "host/GlTestKit.h"

#include <gtest/gtest.h>

namespace fx::test {

struct HostFrame {
    host::GlTexture input;
    host::GlFramebuffer output;

    static HostFrame Make(int width, int height, host::Rgba8 colour = { 200, 120, 60, 255 })
    {
        return { host::GlTexture::CreateRgba8(width, height, host::SolidPixels(width, height, colour)),
                 host::GlFramebuffer::Create(width, height) };
    }

    FFResult Process(FXBase& effect) const
    {
        output.Bind();
        FFGLTextureStruct description = input.Describe();
        FFGLTextureStruct* inputs[] = { &description };
        ProcessOpenGLStruct pGL{ 1, inputs, output.Fbo() };
        return effect.ProcessOpenGL(&pGL);
    }
};

// Sets a parameter by its exact name, as a host would by its index; the
// test fails when the effect has no such parameter.
inline void SetParam(FXBase& effect, const char* name, float value)
{
    const auto& params = effect.GetParams();
    for (FFUInt32 i = 0; i < params.size(); ++i)
        if (params[i]->GetName() == name) {
            ASSERT_EQ(effect.SetFloatParameter(i, value), FF_SUCCESS) << name;
            return;
        }
    FAIL() << "no parameter " << name;
}

inline FFResult InitAt(FXBase& effect, int width, int height)
{
    const FFGLViewportStruct viewport{ 0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height) };
    return effect.InitGL(&viewport);
}

} // namespace fx::test
