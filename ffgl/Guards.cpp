#include "ffgl/Guards.h"

namespace ffglex {

ScopedFBOBinding::ScopedFBOBinding(GLuint framebuffer, GLenum target)
{
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead_);
    glBindFramebuffer(target, framebuffer);
}

ScopedFBOBinding::~ScopedFBOBinding()
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead_));
}

ScopedShaderBinding::ScopedShaderBinding(GLuint program)
{
    glUseProgram(program);
}

ScopedShaderBinding::~ScopedShaderBinding()
{
    glUseProgram(0);
}

ScopedSamplerActivation::ScopedSamplerActivation(GLuint unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
}

ScopedSamplerActivation::~ScopedSamplerActivation()
{
    glActiveTexture(GL_TEXTURE0);
}

ScopedTextureBinding::ScopedTextureBinding(GLenum target, GLuint texture)
    : target_(target)
{
    glBindTexture(target_, texture);
}

ScopedTextureBinding::~ScopedTextureBinding()
{
    glBindTexture(target_, 0);
}

ScopedVAOBinding::ScopedVAOBinding(GLuint vertexArray)
{
    glBindVertexArray(vertexArray);
}

ScopedVAOBinding::~ScopedVAOBinding()
{
    glBindVertexArray(0);
}

ScopedBufferBinding::ScopedBufferBinding(GLenum target, GLuint buffer)
    : target_(target)
{
    glBindBuffer(target_, buffer);
}

ScopedBufferBinding::~ScopedBufferBinding()
{
    glBindBuffer(target_, 0);
}

ScopedViewport::ScopedViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    glGetIntegerv(GL_VIEWPORT, previous_);
    glViewport(x, y, width, height);
}

ScopedViewport::~ScopedViewport()
{
    glViewport(previous_[0], previous_[1], previous_[2], previous_[3]);
}

ScopedBlendState::ScopedBlendState(GLuint buffers) : buffers_(buffers < kMaxBuffers ? buffers : kMaxBuffers)
{
    for (GLuint i = 0; i < buffers_; ++i) {
        Buffer& b = previous_[i];
        b.enabled = glIsEnabledi(GL_BLEND, i);
        glGetIntegeri_v(GL_BLEND_SRC_RGB, i, &b.sourceRgb);
        glGetIntegeri_v(GL_BLEND_DST_RGB, i, &b.destinationRgb);
        glGetIntegeri_v(GL_BLEND_SRC_ALPHA, i, &b.sourceAlpha);
        glGetIntegeri_v(GL_BLEND_DST_ALPHA, i, &b.destinationAlpha);
        glGetIntegeri_v(GL_BLEND_EQUATION_RGB, i, &b.equationRgb);
        glGetIntegeri_v(GL_BLEND_EQUATION_ALPHA, i, &b.equationAlpha);
    }
}

ScopedBlendState::~ScopedBlendState()
{
    for (GLuint i = 0; i < buffers_; ++i) {
        const Buffer& b = previous_[i];
        glBlendFuncSeparatei(i, static_cast<GLenum>(b.sourceRgb), static_cast<GLenum>(b.destinationRgb),
            static_cast<GLenum>(b.sourceAlpha), static_cast<GLenum>(b.destinationAlpha));
        glBlendEquationSeparatei(i, static_cast<GLenum>(b.equationRgb), static_cast<GLenum>(b.equationAlpha));
        if (b.enabled)
            glEnablei(GL_BLEND, i);
        else
            glDisablei(GL_BLEND, i);
    }
}

} // namespace ffglex
