#include "host/GlContext.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <GL/glew.h>

#include <memory>
#include <string>

namespace fx::host {
namespace {

// From the WGL_ARB_create_context(_profile) extensions.
constexpr int kWglContextMajorVersion = 0x2091;
constexpr int kWglContextMinorVersion = 0x2092;
constexpr int kWglContextFlags = 0x2094;
constexpr int kWglContextProfileMask = 0x9126;
constexpr int kWglContextCoreProfileBit = 0x0001;
constexpr int kWglContextDebugBit = 0x0001;
using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

constexpr wchar_t kWindowClass[] = L"FxHostHiddenGlWindow";

bool RegisterWindowClass()
{
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

std::string Failure(const char* what)
{
    return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// A WGL context needs a device context with a pixel format, and so a window;
// each context gets its own hidden one, never shown.
class WglContext final : public GlContext {
public:
    WglContext(HWND window, HDC deviceContext, HGLRC context)
        : window_(window), deviceContext_(deviceContext), context_(context)
    {
    }

    ~WglContext() override
    {
        if (context_) {
            if (IsCurrent())
                wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context_);
        }
        if (deviceContext_)
            ReleaseDC(window_, deviceContext_);
        if (window_)
            DestroyWindow(window_);
    }

    bool MakeCurrent() override { return wglMakeCurrent(deviceContext_, context_) == TRUE; }
    bool IsCurrent() const override { return context_ && wglGetCurrentContext() == context_; }
    const void* NativeHandle() const override { return context_; }

    void Adopt(HGLRC context) { context_ = context; }

private:
    HWND window_;
    HDC deviceContext_;
    HGLRC context_;
};

bool SetBasicPixelFormat(HDC deviceContext)
{
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(deviceContext, &format);
    return chosen != 0 && SetPixelFormat(deviceContext, chosen, &format);
}

} // namespace

std::unique_ptr<GlContext> CreateHeadlessGlContext(std::string& error, const GlContextRequest& request)
{
    if (!RegisterWindowClass()) {
        error = Failure("RegisterClassW");
        return nullptr;
    }
    HWND window = CreateWindowExW(0, kWindowClass, L"fxhost", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        error = Failure("CreateWindowExW");
        return nullptr;
    }
    HDC deviceContext = GetDC(window);
    auto created = std::make_unique<WglContext>(window, deviceContext, nullptr);
    if (!deviceContext || !SetBasicPixelFormat(deviceContext)) {
        error = Failure("setting a pixel format");
        return nullptr;
    }

    // wglCreateContextAttribsARB can only be fetched with some context current.
    HGLRC bootstrap = wglCreateContext(deviceContext);
    if (!bootstrap || !wglMakeCurrent(deviceContext, bootstrap)) {
        error = Failure("creating a bootstrap WGL context");
        if (bootstrap)
            wglDeleteContext(bootstrap);
        return nullptr;
    }
    auto createContextAttribs =
        reinterpret_cast<CreateContextAttribs>(reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    const int attributes[] = {
        kWglContextMajorVersion, request.majorVersion,
        kWglContextMinorVersion, request.minorVersion,
        kWglContextProfileMask, kWglContextCoreProfileBit,
        kWglContextFlags, request.debug ? kWglContextDebugBit : 0,
        0,
    };
    HGLRC context = createContextAttribs ? createContextAttribs(deviceContext, nullptr, attributes) : nullptr;
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(bootstrap);
    if (!context) {
        error = createContextAttribs ? Failure("wglCreateContextAttribsARB for OpenGL 4.1 core")
                                     : "the driver has no wglCreateContextAttribsARB";
        return nullptr;
    }
    created->Adopt(context);
    if (!created->MakeCurrent()) {
        error = Failure("wglMakeCurrent");
        return nullptr;
    }
    if (!LoadGlEntryPoints(error))
        return nullptr;
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < request.majorVersion || (major == request.majorVersion && minor < request.minorVersion)) {
        error = "the context offers only " + DescribeCurrentGlContext();
        return nullptr;
    }
    return created;
}

void ReleaseCurrentGlContext() { wglMakeCurrent(nullptr, nullptr); }

} // namespace fx::host
