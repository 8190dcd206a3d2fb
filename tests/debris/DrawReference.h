// The debris atlas and draw formulas evaluated on the CPU in single precision,
// written from their definitions for the tests to compare the GPU passes with.
// Textures are sampled as GL samples them: bilinear, clamped to the edge.
#pragma once

#include "tests/passes/PassTestKit.h"

#include <array>
#include <vector>

namespace fx::test::debrisref {

constexpr int kPieces = 96;

struct Piece {
    float x = 0, y = 0, vx = 0, vy = 0;            // s0
    float life = 0, grav = 0, ang = 0, spin = 0;   // s1
    float size = 0, sd = 0, spawned = 0, lifeS = 0; // s2
    float z = 0, vz = 0, tilt = 0, tspd = 0;       // s3
};

using Pieces = std::array<Piece, kPieces>;

// The four 96 x 1 state pictures s0 .. s3.
std::array<FloatImage, 4> StateImages(const Pieces& pieces);

struct DrawUniforms {
    float lastDt = 1.0f / 60.0f;
    float aspect = 16.0f / 9.0f;
    float ptime = 0.0f;
    float mLife = 1.0f;
    float mStretch = 0.0f;
    float mExpand = 0.0f;
    float mTwinkle = 0.0f;
    float mAdditive = 0.0f;
    float mQuant = 0.0f;
    float mFlutA = 0.0f;
    float mFlutW = 0.0f;
    int mShape = 0;
};

float H21(float x, float y);

// Bilinear, clamp to edge, at uv (0 .. 1 over the image).
Rgba Sample(const FloatImage& image, float u, float v);

// The 384 x 256 atlas the atlas pass writes, before 8-bit storage.
FloatImage AtlasPass(const FloatImage& fx, const FloatImage& previous, const Pieces& pieces, float aspect);

// How the samples of the effect output and the atlas, both 8-bit textures,
// are taken. A GPU filters an 8-bit texture to an 8-bit value, one of the two
// steps around the exact blend, and where the draw divides by a small alpha
// (the light the effect throws on a piece) that step is magnified. The two
// bounds take every sample at the step that makes its straight colour the
// lowest or the highest, and so bracket what the GPU can draw from them.
enum class EightBitSamples { Exact, LowestStraightColour, HighestStraightColour };

// One output pixel of the draw pass at uv.
Rgba DrawPixel(const FloatImage& fx, const FloatImage& atlas, const Pieces& pieces, const DrawUniforms& u, float uvx,
    float uvy, EightBitSamples samples = EightBitSamples::Exact);

// The whole output, pixel centres.
FloatImage DrawImage(const FloatImage& fx, const FloatImage& atlas, const Pieces& pieces, const DrawUniforms& u,
    int width, int height);

} // namespace fx::test::debrisref
