// Fixture of the shader library's GPU tests: a current GL context, and small
// helpers to run an evaluator and to make the textures a helper reads.
#pragma once

#include "tests/framework/GlTestContext.h"
#include "tests/glsl/GlslEvaluator.h"

#include "host/GlTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace fx::test {

class GlslTest : public InProcessGlTest {
protected:
    // One result per point, or an empty vector and a failure already recorded.
    static std::vector<Vec4> Evaluate(GlslEvaluator& evaluator, const std::vector<GlslPoint>& points)
    {
        if (!evaluator.Build()) {
            ADD_FAILURE() << "the test program does not build (GL log on stderr)";
            return {};
        }
        std::vector<Vec4> results = evaluator.Run(points);
        if (results.size() != points.size())
            ADD_FAILURE() << "expected " << points.size() << " results, got " << results.size();
        return results;
    }

    // RGBA8 texture of width x height pixels, rows bottom first. Mirrored
    // wrapping: a coordinate past an edge reads texels away from that edge,
    // so only a helper's own clamping keeps a read on the edge texel.
    static host::GlTexture Texture(int width, int height, const std::vector<std::uint8_t>& pixels,
        GLint filter = GL_NEAREST)
    {
        host::GlTexture texture = host::GlTexture::CreateRgba8(width, height, pixels);
        if (texture.Valid()) {
            glBindTexture(GL_TEXTURE_2D, texture.Handle());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        return texture;
    }
};

inline GlslPoint Point(Vec4 arg0, Vec4 arg1 = {})
{
    return GlslPoint{ arg0, arg1 };
}

inline std::string Describe(const Vec4& v)
{
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", "
        + std::to_string(v[3]) + ")";
}

// Component-wise comparison for EXPECT_TRUE with a readable message.
inline ::testing::AssertionResult Near(const Vec4& actual, const Vec4& expected, float tolerance)
{
    for (int c = 0; c < 4; ++c) {
        const bool bothNan = actual[c] != actual[c] && expected[c] != expected[c];
        if (!bothNan && !(std::abs(actual[c] - expected[c]) <= tolerance))
            return ::testing::AssertionFailure() << "got " << Describe(actual) << ", expected " << Describe(expected)
                                                 << " within " << tolerance;
    }
    return ::testing::AssertionSuccess();
}

} // namespace fx::test
