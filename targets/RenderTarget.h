// One framebuffer with one 2D colour texture: linear filtering, clamped to
// the edge, no mipmaps, no depth. Passes read it through the sampler it is
// named after.
#pragma once

#include <GL/glew.h>

namespace fx {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget() = default; // no GL here: Release runs in the clean-up
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Fails at once when the target already exists; any failure leaves nothing behind.
    bool Initialise(int width, int height, GLenum internalFormat);
    void Release();
    // Transparent black, with the viewport set to the target and restored.
    void Clear() const;

    bool Exists() const { return framebuffer_ != 0; }
    GLuint Framebuffer() const { return framebuffer_; }
    GLuint Texture() const { return texture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    GLenum Format() const { return format_; }

private:
    GLuint framebuffer_ = 0;
    GLuint texture_ = 0;
    int width_ = 0;
    int height_ = 0;
    GLenum format_ = GL_RGBA8;
};

} // namespace fx
