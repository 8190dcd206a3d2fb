#include "host/GlContext.h"

#include <GL/glew.h>

namespace fx::host {
namespace {

bool EntryPointsPresent()
{
    // A sample of the 3.x/4.x calls the harness and the plug-in depend on;
    // if GLEW found these it found the rest of the core profile.
    return glGenFramebuffers && glBindFramebuffer && glCreateProgram && glGenVertexArrays && glTexStorage2D &&
        glIsProgram && glGetStringi && glIsVertexArray;
}

bool loaded = false;

} // namespace

bool LoadGlEntryPoints(std::string& error)
{
    if (loaded)
        return true;
    glewExperimental = GL_TRUE; // core profiles hide the extension strings GLEW would test
    const GLenum result = glewInit();
    bool usable = result == GLEW_OK;
#if !defined(_WIN32) && defined(GLEW_ERROR_NO_GLX_DISPLAY)
    // The GLX build of GLEW loads every entry point under EGL and then
    // complains that there is no GLX display; the entry points are fine.
    usable = usable || result == GLEW_ERROR_NO_GLX_DISPLAY;
#endif
    if (!usable) {
        error = std::string("glewInit failed: ") + reinterpret_cast<const char*>(glewGetErrorString(result));
        return false;
    }
    if (!EntryPointsPresent()) {
        error = "GLEW loaded, but core OpenGL entry points are missing";
        return false;
    }
    loaded = true;
    return true;
}

std::string DescribeCurrentGlContext()
{
    if (!loaded)
        return "(GL entry points not loaded)";
    const auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string("?");
    };
    return text(GL_VERSION) + " / " + text(GL_RENDERER);
}

} // namespace fx::host
