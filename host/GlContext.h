// A headless OpenGL context of the kind a host gives its plug-ins: 4.1 core,
// no window. Linux uses EGL on Mesa's surfaceless platform; Windows a
// hidden window with WGL. Each context is independent (nothing shared), so
// tests can run two hosts' worth of GL side by side.
#pragma once

#include <memory>
#include <string>

namespace fx::host {

struct GlContextRequest {
    int majorVersion = 4;
    int minorVersion = 1;
    bool debug = false; // a debug context, so a test can hook KHR_debug messages
};

class GlContext {
public:
    virtual ~GlContext() = default; // releases the context from the thread if it is current there
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Binds the context to the calling thread.
    virtual bool MakeCurrent() = 0;
    virtual bool IsCurrent() const = 0;
    // EGLContext or HGLRC: what the plug-in sees as its current context.
    virtual const void* NativeHandle() const = 0;

protected:
    GlContext() = default;
};

// Creates a context, makes it current on the calling thread and loads the GL
// entry points (once per process). Returns null with the reason in `error`,
// also when the context reports a lower version than requested.
std::unique_ptr<GlContext> CreateHeadlessGlContext(std::string& error, const GlContextRequest& request = {});

// Leaves the calling thread with no current context.
void ReleaseCurrentGlContext();

// Loads GL entry points through GLEW; needs a current context. The first
// success is kept; a failure is retried on the next call.
bool LoadGlEntryPoints(std::string& error);

// "4.5 (Core Profile) Mesa 22.3.6 / llvmpipe (LLVM 15.0.6, 256 bits)" for
// the current context.
std::string DescribeCurrentGlContext();

} // namespace fx::host
