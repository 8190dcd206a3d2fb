// How every offscreen pass draws (the analysis passes, the debris): bind the
// target with its whole viewport, make the program current, bind the inputs,
// set the uniforms, draw the quad once. Every binding is undone on return, so
// passes can follow one another and the host finds its framebuffer as it left it.
#pragma once

#include "ffgl/Guards.h"
#include "ffgl/ScreenQuad.h"
#include "ffgl/Shader.h"
#include "targets/RenderTarget.h"
#include "targets/TextureInputs.h"

#include <initializer_list>

namespace fx {

// A framework program and the screen quad it is drawn with.
struct PassProgram {
    ffglex::FFGLShader& program;
    const ffglex::FFGLScreenQuad& quad;

    bool Ready() const { return program.IsReady() && quad.IsReady(); }
};

template <typename SetUniforms>
void DrawPass(const PassProgram& pass, const RenderTarget& target, TextureInputSpan inputs,
    SetUniforms&& setUniforms)
{
    if (!pass.Ready() || !target.Exists())
        return;
    ffglex::ScopedFBOBinding binding(target.Framebuffer());
    ffglex::ScopedViewport viewport(0, 0, target.Width(), target.Height());
    ffglex::ScopedShaderBinding program(pass.program.GetGLID());
    ScopedTextureInputs textures(pass.program, inputs);
    setUniforms(pass.program);
    pass.quad.Draw();
}

inline float WarmValue(bool warm)
{
    return warm ? 1.0f : 0.0f;
}

} // namespace fx
