// The framebuffers real hosts hand a plug-in, beyond an RGBA8 texture: other
// colour formats (without alpha, 10-bit, half float, sRGB), multisampled
// storage, a depth-stencil attachment. Each is read back the way a host
// would show it: resolved where multisampled, then copied into an RGBA8
// texture, so pictures of every kind compare byte for byte.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fx::host {

struct FramebufferKind {
    std::string name;
    GLenum colourFormat = GL_RGBA8; // a sized, colour-renderable format
    int samples = 0;                // above 0: multisampled renderbuffer storage
    bool depthStencil = false;      // a DEPTH24_STENCIL8 renderbuffer beside it
};

// RGBA8, RGB8, RGBA16F, SRGB8_ALPHA8, RGB10_A2, 4x multisampled RGBA8 and
// RGBA16F, and RGBA8 with a depth-stencil attachment; the first is the
// reference the others are held against.
const std::vector<FramebufferKind>& CommonHostFramebufferKinds();

class HostFramebuffer {
public:
    HostFramebuffer() = default;
    // Invalid when the sizes are not positive or the framebuffer is not
    // complete on this context.
    static HostFramebuffer Create(int width, int height, const FramebufferKind& kind);

    ~HostFramebuffer();
    HostFramebuffer(HostFramebuffer&& other) noexcept;
    HostFramebuffer& operator=(HostFramebuffer&& other) noexcept;
    HostFramebuffer(const HostFramebuffer&) = delete;
    HostFramebuffer& operator=(const HostFramebuffer&) = delete;

    bool Valid() const { return fbo_ != 0; }
    GLuint Fbo() const { return fbo_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Binds it for drawing and reading and sets the viewport to all of it,
    // as a host does before a process call. Not undone.
    void Bind() const;
    // Clears colour (and depth and stencil where there are) without
    // disturbing bindings or clear values.
    void Clear(float r, float g, float b, float a) const;
    // RGBA8 pixels, rows bottom first; alpha reads 255 for a format without it.
    std::vector<std::uint8_t> ReadThroughRgba8() const;
    void Reset();

private:
    GLuint fbo_ = 0;
    GLuint colourTexture_ = 0;
    GLuint colourRenderbuffer_ = 0;
    GLuint depthStencil_ = 0;
    GLenum colourFormat_ = GL_RGBA8;
    int width_ = 0;
    int height_ = 0;
};

} // namespace fx::host
