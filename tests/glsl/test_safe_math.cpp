// The guarded built-ins at the inputs where the plain ones are undefined, and
// the plain names in library or effect code, which the assembly redirects to
// them. Inputs come from uniforms so the compiler cannot fold them away.
#include "tests/glsl/GlslTest.h"

#include <cmath>
#include <string>
#include <vector>

namespace fx::test {
namespace {

struct GuardCase {
    std::string expression;
    Vec4 arg0;
    Vec4 expected;
};

const float kPi = 3.14159265f;
const float kLogFloor = std::log(1e-30f);   // -69.0776
const float kLog2Floor = std::log2(1e-30f); // -99.6578

class SafeMathTest : public GlslTest {
protected:
    // The whole table in one program, one texel per case.
    static void Expect(const std::vector<GuardCase>& cases, float tolerance = 1e-5f)
    {
        std::vector<std::string> expressions;
        std::vector<GlslPoint> points;
        for (const GuardCase& c : cases) {
            expressions.push_back(c.expression);
            points.push_back(Point(c.arg0));
        }
        GlslEvaluator evaluator = GlslEvaluator::FromExpressions(expressions);
        const std::vector<Vec4> results = Evaluate(evaluator, points);
        ASSERT_EQ(results.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i)
            EXPECT_TRUE(Near(results[i], cases[i].expected, tolerance))
                << cases[i].expression << " with arg0 = " << Describe(cases[i].arg0);
    }
};

TEST_F(SafeMathTest, GuardsAnswerDefinedValuesWhereTheBuiltInsAreUndefined)
{
    Expect({
        { "fxSqrt( arg0.x )", { -1.0f }, { 0.0f } },
        { "fxSqrt( arg0.x )", { 0.0f }, { 0.0f } },
        { "fxSqrt( arg0.xy )", { -4.0f, 9.0f }, { 0.0f, 3.0f } },
        { "fxSqrt( arg0.xyz )", { 16.0f, -0.5f, 0.25f }, { 4.0f, 0.0f, 0.5f } },
        { "fxSqrt( arg0 )", { -1.0f, 1.0f, -2.0f, 4.0f }, { 0.0f, 1.0f, 0.0f, 2.0f } },
        { "fxLog( arg0.x )", { 0.0f }, { kLogFloor } },
        { "fxLog( arg0.x )", { -5.0f }, { kLogFloor } },
        { "fxLog( arg0.x )", { 1.0f }, { 0.0f } },
        { "fxLog( arg0.xyz )", { 0.0f, std::exp(2.0f), -1.0f }, { kLogFloor, 2.0f, kLogFloor } },
        { "fxLog2( arg0.x )", { 0.0f }, { kLog2Floor } },
        { "fxLog2( arg0.x )", { 8.0f }, { 3.0f } },
        { "fxLog2( arg0.xyz )", { -3.0f, 0.5f, 1024.0f }, { kLog2Floor, -1.0f, 10.0f } },
        { "fxPow( arg0.x, arg0.y )", { 0.0f, 0.0f }, { 1.0f } },
        { "fxPow( arg0.x, arg0.y )", { 2.0f, 3.0f }, { 8.0f } },
        // A negative base is raised as 1e-30: tiny, never NaN.
        { "fxPow( arg0.x, arg0.y )", { -8.0f, 1.0f / 3.0f }, { 1e-10f } },
        { "fxPow( arg0.x, arg0.y )", { -2.0f, 0.0f }, { 1.0f } },
        { "fxPow( arg0.xy, arg0.zw )", { 0.0f, 4.0f, 0.0f, 0.5f }, { 1.0f, 2.0f } },
        { "fxPow( arg0.xyz, vec3( 2.0 ) )", { -3.0f, 3.0f, 0.5f }, { 0.0f, 9.0f, 0.25f } },
        { "fxPow( arg0, vec4( 0.0 ) )", { -1.0f, 0.0f, 1.0f, 7.0f }, { 1.0f, 1.0f, 1.0f, 1.0f } },
        { "fxAtan( arg0.x, arg0.y )", { 0.0f, 0.0f }, { 0.0f } },
        { "fxAtan( arg0.x, arg0.y )", { 1e-21f, -1e-21f }, { 0.0f } },
        { "fxAtan( arg0.x, arg0.y )", { 1.0f, -1.0f }, { 0.75f * kPi } },
        { "fxAtan( arg0.x, arg0.y )", { -1.0f, 0.0f }, { -0.5f * kPi } },
        { "fxAtan( arg0.x )", { 1.0f }, { 0.25f * kPi } },
        { "fxNormalize( arg0.xy )", { 0.0f, 0.0f }, { 0.0f, 0.0f } },
        { "fxNormalize( arg0.xy )", { 3.0f, -4.0f }, { 0.6f, -0.8f } },
        { "fxNormalize( arg0.xyz )", { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 1.0f } },
        { "fxNormalize( arg0.xyz )", { 0.0f, 2.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } },
        { "fxNormalize( arg0 )", { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } },
        { "fxNormalize( arg0 )", { 1.0f, 1.0f, 1.0f, 1.0f }, { 0.5f, 0.5f, 0.5f, 0.5f } },
    }, 1e-4f);
}

TEST_F(SafeMathTest, SmoothstepStepsOnEqualEdgesAndFallsOnReversedOnes)
{
    Expect({
        { "fxSmoothstep( arg0.x, arg0.y, arg0.z )", { 0.5f, 0.5f, 0.49f }, { 0.0f } },
        { "fxSmoothstep( arg0.x, arg0.y, arg0.z )", { 0.5f, 0.5f, 0.5f }, { 1.0f } },
        { "fxSmoothstep( arg0.x, arg0.y, arg0.z )", { 0.5f, 0.5f, 0.51f }, { 1.0f } },
        { "fxSmoothstep( arg0.x, arg0.y, arg0.z )", { 1.0f, 0.0f, 0.25f }, { 0.84375f } },
        { "fxSmoothstep( arg0.x, arg0.y, arg0.z )", { 1.0f, 0.0f, 2.0f }, { 0.0f } },
        { "fxSmoothstep( arg0.x, arg0.y, arg0.z )", { 0.0f, 1.0f, 0.25f }, { 0.15625f } },
        { "fxSmoothstep( arg0.x, arg0.y, arg0.z )", { 0.0f, 2.0f, -1.0f }, { 0.0f } },
        { "fxSmoothstep( arg0.x, arg0.y, arg0.zw )", { 0.0f, 1.0f, 0.5f, 2.0f }, { 0.5f, 1.0f } },
        { "fxSmoothstep( arg0.x, arg0.y, vec3( arg0.zw, 0.25 ) )", { 1.0f, 1.0f, 0.5f, 2.0f }, { 0.0f, 1.0f, 0.0f } },
        { "fxSmoothstep( arg0.x, arg0.y, vec4( arg0.zw, 0.25, 0.75 ) )", { 1.0f, 0.0f, 0.0f, 1.0f },
          { 1.0f, 0.0f, 0.84375f, 0.15625f } },
        // Per-component edges, one pair of them equal.
        { "fxSmoothstep( arg0.xy, arg0.zw, vec2( 0.25, 0.2 ) )", { 0.0f, 0.3f, 1.0f, 0.3f }, { 0.15625f, 0.0f } },
        { "fxSmoothstep( arg0.xyz, arg0.yzx, vec3( 0.25 ) )", { 0.0f, 1.0f, 1.0f }, { 0.15625f, 0.0f, 0.84375f } },
        { "fxSmoothstep( arg0, arg0.yxwz, vec4( 0.5 ) )", { 0.0f, 1.0f, 0.5f, 0.5f }, { 0.5f, 0.5f, 1.0f, 1.0f } },
    });
}

TEST_F(SafeMathTest, PlainBuiltInsInAssembledCodeRunGuarded)
{
    // The snippet sits where an effect's code does, so the assembly has
    // rewritten these names; spaces before '(' still count as a call.
    Expect({
        { "sqrt( arg0.x )", { -1.0f }, { 0.0f } },
        { "pow  ( arg0.x, arg0.y )", { 0.0f, 0.0f }, { 1.0f } },
        { "log( arg0.x )", { 0.0f }, { kLogFloor } },
        { "log2( arg0.x )", { 0.0f }, { kLog2Floor } },
        { "atan( arg0.x, arg0.y )", { 0.0f, 0.0f }, { 0.0f } },
        { "normalize( arg0.xyz )", { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 1.0f } },
        { "smoothstep( arg0.x, arg0.y, arg0.z )", { 1.0f, 0.0f, 0.25f }, { 0.84375f } },
        { "smoothstep( arg0.x, arg0.y, arg0.z )", { 0.5f, 0.5f, 0.5f }, { 1.0f } },
        // Not guarded, and not broken by the rewrite.
        { "inversesqrt( arg0.x )", { 4.0f }, { 0.5f } },
    }, 1e-4f);
}

} // namespace
} // namespace fx::test
