// Renders the effect through plugMain on small synthetic inputs, with the
// effect clock following the host's time (the test process runs with
// FX_DEMO_CLOCK), and reads the output back as floats.
#pragma once

#include "tests/plugin/PluginFixture.h"

#include "host/GlTestKit.h"

#include <map>
#include <string>
#include <vector>

namespace fx::test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<float> rgba; // premultiplied, rows bottom first

    const float* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// A keyed figure: an opaque warm disc over full transparency, soft-edged.
std::vector<std::uint8_t> DiscFigure(int width, int height, float centreX = 0.5f, float radius = 0.35f);
std::vector<std::uint8_t> TransparentFrame(int width, int height);

class LookTest : public GlPluginTest {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 90;

    void SetUp() override;
    void TearDown() override;

    // Sets parameters by name for the next frames of `target` (the fixture's instance by default).
    void Set(const std::map<std::string, float>& values, FFInstanceID target = nullptr);
    // Runs `frames` frames at host time `time`, `time + 1/30`, ... and returns the last output.
    Picture Render(const std::vector<std::uint8_t>& input, double time = 1.0, int frames = 4);
    // One frame per input, 1/30 s apart from `time`, through `target`; returns the last output.
    Picture RenderSequence(FFInstanceID target, const std::vector<std::vector<std::uint8_t>>& inputs, double time);

    FFInstanceID instance = nullptr;
    double lastTime = 0.0;
};

// Share of pixels for which the predicate holds, within a column range.
template <typename Predicate>
double Share(const Picture& picture, Predicate predicate, int x0 = 0, int x1 = -1)
{
    if (x1 < 0)
        x1 = picture.width;
    size_t hits = 0, total = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = x0; x < x1; ++x, ++total)
            hits += predicate(picture.At(x, y)) ? 1 : 0;
    return total ? static_cast<double>(hits) / static_cast<double>(total) : 0.0;
}

// A liquid pixel is bright and saturated; the body is dark.
inline bool IsLiquid(const float* p)
{
    const float maxC = std::max({ p[0], p[1], p[2] });
    return p[3] > 0.5f && maxC > 0.35f;
}
inline bool IsDark(const float* p)
{
    return p[3] > 0.5f && std::max({ p[0], p[1], p[2] }) < 0.2f;
}

} // namespace fx::test
