// The analysis formulas evaluated on the CPU, written from their definitions
// for the tests to compare the GPU passes with. Nothing here is shared with
// the code under test.
#pragma once

#include <algorithm>
#include <cmath>

namespace fx::test::ref {

inline float Clamp01(float x)
{
    return std::min(std::max(x, 0.0f), 1.0f);
}

inline float Smoothstep(float edge0, float edge1, float x)
{
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

inline float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

inline float Luma(float r, float g, float b)
{
    return 0.299f * r + 0.587f * g + 0.114f * b;
}

// A rate given per 1/60 s, for a frame of dt seconds.
inline double PerFrame(double perSixtieth, double dt)
{
    return std::pow(perSixtieth, 60.0 * dt);
}

} // namespace fx::test::ref
