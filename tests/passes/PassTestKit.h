// What the analysis-pass tests share: float pictures in the layout GL reads
// and writes (rows bottom first), render targets and input textures made
// from them, and a fixture that builds pass programs with the passthrough
// vertex stage on the shared headless context.
#pragma once

#include "ffgl/ScreenQuad.h"
#include "ffgl/Shader.h"
#include "targets/RenderTarget.h"
#include "host/GlTestKit.h"
#include "targets/PassDraw.h"
#include "tests/framework/GlTestContext.h"

#include <array>
#include <deque>
#include <vector>

namespace fx::test {

using Rgba = std::array<float, 4>;

class FloatImage {
public:
    FloatImage(int width, int height, Rgba fill = { 0.0f, 0.0f, 0.0f, 0.0f });

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgba& At(int x, int y) { return texels_[Index(x, y)]; }
    const Rgba& At(int x, int y) const { return texels_[Index(x, y)]; }
    // Beyond the border the edge texel repeats, as clamp-to-edge sampling does.
    const Rgba& Clamped(int x, int y) const;
    const std::vector<Rgba>& Texels() const { return texels_; }

private:
    std::size_t Index(int x, int y) const;

    int width_;
    int height_;
    std::vector<Rgba> texels_;
};

// Every channel quantised to 8 bits, as an RGBA8 texture stores it.
FloatImage Quantised8(const FloatImage& image);

// A render target of the framework, released when the test ends.
class TestTarget {
public:
    TestTarget(int width, int height, GLenum format);
    ~TestTarget() { target.Release(); }
    TestTarget(const TestTarget&) = delete;
    TestTarget& operator=(const TestTarget&) = delete;

    RenderTarget target;
};

void Upload(const RenderTarget& target, const FloatImage& image);
FloatImage Read(const RenderTarget& target);
FloatImage ReadFramebuffer(GLuint fbo, int x, int y, int width, int height);

// An input texture as a host hands it over; the picture fills its bottom-left
// corner and `padding` the rest of the allocation. Channels are rounded to 8 bits.
host::GlTexture MakeInput(const FloatImage& picture, int hardwareWidth = 0, int hardwareHeight = 0,
    host::Rgba8 padding = { 0, 0, 0, 0 });

class PassGlTest : public InProcessGlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A framework program from its fragment text; the test fails when it does not build.
    PassProgram Build(const char* fragmentText);

    ffglex::FFGLScreenQuad quad_;

private:
    std::deque<ffglex::FFGLShader> programs_;
};

} // namespace fx::test
