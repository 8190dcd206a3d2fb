// The GL objects a host owns around a plug-in call: input textures, an
// output framebuffer, and pixel read-back. Each helper leaves the bindings
// and pixel-store settings it touched as it found them, so tests can check
// the plug-in's GL hygiene without the harness disturbing it. Every call,
// destructors included, needs the owning context current.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <vector>

namespace fx::host {

using Rgba8 = std::array<std::uint8_t, 4>;

// width * height copies of one colour, in the layout the helpers use:
// rows bottom first, 4 bytes per pixel.
std::vector<std::uint8_t> SolidPixels(int width, int height, Rgba8 colour);
Rgba8 PixelAt(const std::vector<std::uint8_t>& pixels, int width, int x, int y);

// An input texture as a host hands it over: width x height pixels in the
// bottom-left corner of a possibly larger hardware allocation.
class GlTexture {
public:
    GlTexture() = default;
    // `pixels` holds width*height RGBA8 pixels, rows bottom first. A hardware
    // size of 0 means "same as the picture"; the area outside the picture is
    // filled with `padding`, so a plug-in that samples it shows up. Returns an
    // invalid texture on bad sizes or a GL failure.
    static GlTexture CreateRgba8(int width, int height, const std::vector<std::uint8_t>& pixels,
        int hardwareWidth = 0, int hardwareHeight = 0, Rgba8 padding = {0, 0, 0, 0});

    ~GlTexture();
    GlTexture(GlTexture&& other) noexcept;
    GlTexture& operator=(GlTexture&& other) noexcept;
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    bool Valid() const { return handle_ != 0; }
    GLuint Handle() const { return handle_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int HardwareWidth() const { return hardwareWidth_; }
    int HardwareHeight() const { return hardwareHeight_; }
    FFGLTextureStruct Describe() const;
    void Reset(); // deletes the texture now

private:
    GLuint handle_ = 0;
    int width_ = 0;
    int height_ = 0;
    int hardwareWidth_ = 0;
    int hardwareHeight_ = 0;
};

// A host's output: a framebuffer object with one colour texture.
class GlFramebuffer {
public:
    GlFramebuffer() = default;
    // internalFormat: GL_RGBA8, GL_RGBA16F or GL_RGBA32F. Invalid on failure.
    static GlFramebuffer Create(int width, int height, GLenum internalFormat = GL_RGBA8);

    ~GlFramebuffer();
    GlFramebuffer(GlFramebuffer&& other) noexcept;
    GlFramebuffer& operator=(GlFramebuffer&& other) noexcept;
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    bool Valid() const { return fbo_ != 0; }
    GLuint Fbo() const { return fbo_; }
    GLuint ColorTexture() const { return texture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The colour texture as an input description, to chain one render into another.
    FFGLTextureStruct DescribeColor() const;

    // What a host does before a process call: binds the framebuffer for
    // drawing and reading and sets the viewport to all of it. Not undone.
    void Bind() const;
    // Clears to a colour without disturbing bindings or the clear colour.
    void Clear(float r, float g, float b, float a) const;
    std::vector<std::uint8_t> ReadRgba8() const; // rows bottom first
    std::vector<float> ReadRgbaFloat() const;    // rows bottom first
    void Reset();

private:
    GLuint fbo_ = 0;
    GLuint texture_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// Read a rectangle of any framebuffer (0 = the default one), rows bottom first.
std::vector<std::uint8_t> ReadPixelsRgba8(GLuint fbo, int x, int y, int width, int height);
std::vector<float> ReadPixelsRgbaFloat(GLuint fbo, int x, int y, int width, int height);

} // namespace fx::host
