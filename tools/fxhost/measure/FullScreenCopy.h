// The yardstick a frame's cost is read against: a plain full-screen copy at
// the output's size, one texture of that size drawn through the simplest
// program into a framebuffer of that size.
#pragma once

#include "tools/fxhost/cli/RenderOptions.h"

#include "host/GlTestKit.h"

#include <memory>
#include <string>

namespace fx::fxhost {

class FullScreenCopy {
public:
    // In the current context. Null with a sentence in `error`.
    static std::unique_ptr<FullScreenCopy> Create(FrameSize size, std::string& error);
    ~FullScreenCopy();
    FullScreenCopy(const FullScreenCopy&) = delete;
    FullScreenCopy& operator=(const FullScreenCopy&) = delete;

    // One copy, wall clock from a glFinish before it to one after it, the
    // same measure as the plug-in's frame. Bindings are put back.
    double TimeMs() const;

private:
    FullScreenCopy() = default;

    host::GlTexture source_;
    host::GlFramebuffer target_;
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
};

} // namespace fx::fxhost
