// The render hook. For now it runs the main pass alone, straight into the
// host's framebuffer; the analysis passes, pre-pass and render scale join it
// as they are built.
#include "framework/FXBase.h"

#include "ffgl/Guards.h"

namespace {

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

    const float maxU = static_cast<float>(input->Width) / static_cast<float>(input->HardwareWidth);
    const float maxV = static_cast<float>(input->Height) / static_cast<float>(input->HardwareHeight);
    shader.Set("maxUV", maxU, maxV);
    shader.SetSampler("inputTexture", 0);

    ffglex::ScopedSamplerActivation unit(0);
    ffglex::ScopedTextureBinding texture(GL_TEXTURE_2D, input->Handle);
    OnBeforeMainDraw();
    quad.Draw();
    OnAfterMainDraw();
    return FF_SUCCESS;
}
