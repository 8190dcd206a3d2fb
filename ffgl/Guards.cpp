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

} // namespace ffglex
