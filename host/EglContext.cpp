#include "host/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace fx::host {
namespace {

bool HasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

std::string EglFailure(const std::string& what)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return what + " failed (EGL error " + code + ")";
}

// One initialised EGL display, shared by every context of the process and
// terminated with the last of them.
class EglDisplay {
public:
    static std::shared_ptr<EglDisplay> Acquire(std::string& error)
    {
        static std::weak_ptr<EglDisplay> shared;
        if (auto existing = shared.lock())
            return existing;
        EGLDisplay display = OpenDisplay();
        if (display == EGL_NO_DISPLAY) {
            error = "no EGL display available";
            return nullptr;
        }
        if (!eglInitialize(display, nullptr, nullptr)) {
            error = EglFailure("eglInitialize");
            return nullptr;
        }
        auto created = std::shared_ptr<EglDisplay>(new EglDisplay(display));
        shared = created;
        return created;
    }

    // Never terminated: eglTerminate unloads the driver, and leak checkers
    // then cannot attribute what the driver keeps to a library.
    ~EglDisplay() = default;
    EglDisplay(const EglDisplay&) = delete;
    EglDisplay& operator=(const EglDisplay&) = delete;

    EGLDisplay Handle() const { return display_; }

private:
    explicit EglDisplay(EGLDisplay display) : display_(display) {}

    // Mesa's surfaceless platform needs neither X nor a GPU device; the
    // default display is the fallback for other EGL implementations.
    static EGLDisplay OpenDisplay()
    {
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            auto getPlatformDisplay =
                reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
            if (getPlatformDisplay) {
                EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
                if (display != EGL_NO_DISPLAY)
                    return display;
            }
        }
        return eglGetDisplay(EGL_DEFAULT_DISPLAY);
    }

    EGLDisplay display_;
};

class EglContext final : public GlContext {
public:
    EglContext(std::shared_ptr<EglDisplay> display, EGLContext context)
        : display_(std::move(display)), context_(context)
    {
    }

    ~EglContext() override
    {
        if (IsCurrent())
            eglMakeCurrent(display_->Handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_->Handle(), context_);
    }

    bool MakeCurrent() override
    {
        return eglMakeCurrent(display_->Handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }

    bool IsCurrent() const override { return eglGetCurrentContext() == context_; }

    const void* NativeHandle() const override { return context_; }

private:
    std::shared_ptr<EglDisplay> display_;
    EGLContext context_;
};

bool ChooseConfig(EGLDisplay display, EGLConfig& config, std::string& error)
{
    // We never draw to an EGL surface (the host renders into its own
    // framebuffer objects), so any OpenGL-capable config will do, or none.
    if (HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
        config = EGL_NO_CONFIG_KHR;
        return true;
    }
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
        error = "no EGL config supports desktop OpenGL";
        return false;
    }
    return true;
}

bool VersionAtLeast(int major, int minor)
{
    GLint actualMajor = 0;
    GLint actualMinor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &actualMajor);
    glGetIntegerv(GL_MINOR_VERSION, &actualMinor);
    return actualMajor > major || (actualMajor == major && actualMinor >= minor);
}

} // namespace

std::unique_ptr<GlContext> CreateHeadlessGlContext(std::string& error, const GlContextRequest& request)
{
    std::shared_ptr<EglDisplay> display = EglDisplay::Acquire(error);
    if (!display)
        return nullptr;
    if (!HasExtension(eglQueryString(display->Handle(), EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        error = "the EGL display cannot make a context current without a surface (EGL_KHR_surfaceless_context)";
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = EglFailure("eglBindAPI(EGL_OPENGL_API)");
        return nullptr;
    }
    EGLConfig config = nullptr;
    if (!ChooseConfig(display->Handle(), config, error))
        return nullptr;

    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION, request.majorVersion,
        EGL_CONTEXT_MINOR_VERSION, request.minorVersion,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
        EGL_CONTEXT_OPENGL_DEBUG, request.debug ? EGL_TRUE : EGL_FALSE,
        EGL_NONE,
    };
    EGLContext context = eglCreateContext(display->Handle(), config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error = EglFailure("eglCreateContext for OpenGL " + std::to_string(request.majorVersion) + "." +
            std::to_string(request.minorVersion) + " core");
        return nullptr;
    }
    auto created = std::make_unique<EglContext>(std::move(display), context);
    if (!created->MakeCurrent()) {
        error = EglFailure("eglMakeCurrent");
        return nullptr;
    }
    if (!LoadGlEntryPoints(error))
        return nullptr;
    if (!VersionAtLeast(request.majorVersion, request.minorVersion)) {
        error = "the context offers only " + DescribeCurrentGlContext();
        return nullptr;
    }
    return created;
}

void ReleaseCurrentGlContext()
{
    EGLDisplay display = eglGetCurrentDisplay();
    if (display != EGL_NO_DISPLAY)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

} // namespace fx::host
