#include "platform/Platform.h"

#include <GL/glew.h>

#include <mutex>

namespace fx::platform {
namespace {

// The core entry points every part of the plug-in relies on; if any is
// missing the context cannot run us.
bool CoreEntryPointsPresent()
{
    return glCreateProgram && glCreateShader && glShaderSource && glCompileShader && glLinkProgram &&
        glUseProgram && glGetUniformLocation && glUniform1f && glUniform2f && glUniform1i &&
        glGenFramebuffers && glBindFramebuffer && glFramebufferTexture2D && glCheckFramebufferStatus &&
        glGenVertexArrays && glBindVertexArray && glGenBuffers && glBindBuffer && glBufferData &&
        glVertexAttribPointer && glEnableVertexAttribArray && glActiveTexture && glGenQueries &&
        glDeleteProgram && glDeleteFramebuffers && glDeleteVertexArrays && glDeleteBuffers;
}

bool LoadGl()
{
    glewExperimental = GL_TRUE; // core profiles hide extension strings GLEW would otherwise test
    const GLenum result = glewInit();
    if (result == GLEW_OK)
        return CoreEntryPointsPresent();
#if !defined(_WIN32) && defined(GLEW_ERROR_NO_GLX_DISPLAY)
    // Under EGL the GLX build of GLEW loads every entry point, then reports
    // that it found no GLX display.
    if (result == GLEW_ERROR_NO_GLX_DISPLAY)
        return CoreEntryPointsPresent();
#endif
    return false;
}

} // namespace

bool InitGlOnce()
{
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once, [] { loaded = LoadGl(); });
    return loaded;
}

} // namespace fx::platform
