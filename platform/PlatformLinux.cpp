#include "platform/Platform.h"

#include <EGL/egl.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>

namespace fx::platform {

GlContextKey CurrentGlContext()
{
    if (EGLContext egl = eglGetCurrentContext(); egl != EGL_NO_CONTEXT)
        return egl;
    return glXGetCurrentContext();
}

void DebugOutput(const std::string& text)
{
    std::fputs(text.c_str(), stderr);
    if (text.empty() || text.back() != '\n')
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::optional<std::string> GetEnv(const char* name)
{
    if (!name)
        return std::nullopt;
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace fx::platform
