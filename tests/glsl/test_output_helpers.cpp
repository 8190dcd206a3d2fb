// Premultiplied output helpers and colour constructors against their
// formulas. NaN and infinity reach safePM through uniforms, where the
// compiler cannot fold them.
#include "tests/glsl/GlslReference.h"
#include "tests/glsl/GlslTest.h"

#include <limits>
#include <string>
#include <vector>

namespace fx::test {
namespace {

constexpr float kTolerance = 1e-5f;
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Case {
    GlslPoint in;
    Vec4 expected;
};

class OutputHelpersTest : public GlslTest {
protected:
    static void Expect(const std::string& expression, const std::vector<Case>& cases)
    {
        Check(GlslEvaluator::FromExpression(expression), expression, cases);
    }

    static void ExpectBody(const std::string& body, const std::vector<Case>& cases)
    {
        Check(GlslEvaluator::FromBody(body), body, cases);
    }

private:
    static void Check(GlslEvaluator evaluator, const std::string& what, const std::vector<Case>& cases)
    {
        std::vector<GlslPoint> points;
        for (const Case& c : cases)
            points.push_back(c.in);
        const std::vector<Vec4> results = Evaluate(evaluator, points);
        ASSERT_EQ(results.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i)
            EXPECT_TRUE(Near(results[i], cases[i].expected, kTolerance))
                << what << " with arg0 = " << Describe(cases[i].in.arg0) << ", arg1 = " << Describe(cases[i].in.arg1);
    }
};

TEST_F(OutputHelpersTest, SafePMClampsToAValidPremultipliedColourAndDropsNanAndInfinity)
{
    Expect("safePM( arg0 )", {
        { Point({ 1.0f, 0.5f, 0.2f, 0.4f }), { 0.4f, 0.4f, 0.2f, 0.4f } },
        { Point({ -0.5f, 2.0f, 0.3f, 1.5f }), { 0.0f, 1.0f, 0.3f, 1.0f } },
        { Point({ 0.3f, 0.3f, 0.3f, 0.0f }), { 0.0f, 0.0f, 0.0f, 0.0f } },
        { Point({ 1e30f, -1e30f, 0.5f, 1.0f }), { 1.0f, 0.0f, 0.5f, 1.0f } },
        { Point({ kNan, 0.2f, 0.2f, 1.0f }), { 0.0f, 0.0f, 0.0f, 0.0f } },
        { Point({ 0.2f, kNan, 0.2f, 1.0f }), { 0.0f, 0.0f, 0.0f, 0.0f } },
        { Point({ 0.2f, 0.2f, kNan, 1.0f }), { 0.0f, 0.0f, 0.0f, 0.0f } },
        { Point({ 0.2f, 0.2f, 0.2f, kNan }), { 0.0f, 0.0f, 0.0f, 0.0f } },
        { Point({ kInf, 0.2f, 0.2f, 1.0f }), { 0.0f, 0.0f, 0.0f, 0.0f } },
        { Point({ 0.2f, -kInf, 0.2f, 1.0f }), { 0.0f, 0.0f, 0.0f, 0.0f } },
        { Point({ 0.2f, 0.2f, 0.2f, kInf }), { 0.0f, 0.0f, 0.0f, 0.0f } },
        { Point({ kNan, kInf, -kInf, kNan }), { 0.0f, 0.0f, 0.0f, 0.0f } },
    });
}

TEST_F(OutputHelpersTest, OutPMClampsAlphaAndColourBeforePremultiplying)
{
    Expect("outPM( arg0.rgb, arg0.a )", {
        { Point({ 0.5f, 0.5f, 0.5f, 1.3f }), { 0.5f, 0.5f, 0.5f, 1.0f } },
        { Point({ 2.0f, 0.5f, -1.0f, 0.5f }), { 0.5f, 0.25f, 0.0f, 0.5f } },
        { Point({ 0.8f, 0.6f, 0.4f, -0.2f }), { 0.0f, 0.0f, 0.0f, 0.0f } },
        { Point({ 0.8f, 0.6f, 0.4f, 0.5f }), { 0.4f, 0.3f, 0.2f, 0.5f } },
    });
}

TEST_F(OutputHelpersTest, OverAndHudOverCompositePremultipliedLayers)
{
    Expect("over( arg0, arg1 )", {
        { Point({ 0.2f, 0.1f, 0.0f, 0.5f }, { 0.4f, 0.4f, 0.4f, 1.0f }), { 0.4f, 0.3f, 0.2f, 1.0f } },
        { Point({ 0.3f, 0.2f, 0.1f, 1.0f }, { 0.9f, 0.9f, 0.9f, 1.0f }), { 0.3f, 0.2f, 0.1f, 1.0f } },
        { Point({ 0.0f, 0.0f, 0.0f, 0.0f }, { 0.1f, 0.2f, 0.3f, 0.6f }), { 0.1f, 0.2f, 0.3f, 0.6f } },
        { Point({ 0.1f, 0.1f, 0.1f, 0.25f }, { 0.0f, 0.0f, 0.0f, 0.0f }), { 0.1f, 0.1f, 0.1f, 0.25f } },
    });
    // arg0 is the straight colour and alpha under the HUD, arg1 the
    // premultiplied HUD; the result is the new straight colour and alpha.
    ExpectBody("vec3 col = arg0.rgb; float alpha = arg0.a; hudOver( col, alpha, arg1 ); return vec4( col, alpha );", {
        { Point({ 1.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.5f, 0.0f, 0.5f }), { 0.5f, 0.5f, 0.0f, 1.0f } },
        // Over transparency the HUD keeps its own straight colour.
        { Point({ 0.2f, 0.4f, 0.6f, 0.0f }, { 0.3f, 0.3f, 0.0f, 0.6f }), { 0.5f, 0.5f, 0.0f, 0.6f } },
        { Point({ 0.0f, 0.0f, 1.0f, 0.5f }, { 0.25f, 0.0f, 0.0f, 0.5f }), { 1.0f / 3.0f, 0.0f, 1.0f / 3.0f, 0.75f } },
        // Nothing over nothing: the colour is left as it was.
        { Point({ 0.2f, 0.4f, 0.6f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f }), { 0.2f, 0.4f, 0.6f, 0.0f } },
    });
}

TEST_F(OutputHelpersTest, Grad4BlendsFourStops)
{
    const ref::V3<float> a = { 1, 0, 0 }, b = { 0, 1, 0 }, c = { 0, 0, 1 }, d = { 1, 1, 1 };
    std::vector<Case> cases;
    for (float t : { -0.5f, 0.0f, 1.0f / 6.0f, 0.4f, 0.5f, 0.75f, 0.9f, 1.0f, 2.0f }) {
        const ref::V3<float> e = ref::Grad4(t, a, b, c, d);
        cases.push_back({ Point({ t }), { e[0], e[1], e[2], 0.0f } });
    }
    // Spot values independent of the reference: a below 0, d above 1, the
    // midpoint of b and c at 0.5.
    EXPECT_TRUE(Near(cases[0].expected, { 1, 0, 0, 0 }, 0.0f));
    EXPECT_TRUE(Near(cases[4].expected, { 0, 0.5f, 0.5f, 0 }, 1e-6f));
    EXPECT_TRUE(Near(cases[8].expected, { 1, 1, 1, 0 }, 0.0f));
    Expect("grad4( arg0.x, vec3( 1.0, 0.0, 0.0 ), vec3( 0.0, 1.0, 0.0 ), vec3( 0.0, 0.0, 1.0 ), vec3( 1.0 ) )", cases);
}

TEST_F(OutputHelpersTest, HexSplitsAnRgbInteger)
{
    std::vector<Case> cases;
    for (int rgb : { 0xFF8000, 0x123456, 0x000000, 0xFFFFFF, 0x00FF01 }) {
        const ref::V3<float> e = ref::Hex(rgb);
        cases.push_back({ Point({ static_cast<float>(rgb) }), { e[0], e[1], e[2], 0.0f } });
    }
    EXPECT_TRUE(Near(cases[0].expected, { 1.0f, 128.0f / 255.0f, 0.0f, 0.0f }, 1e-7f));
    Expect("hex( int( arg0.x ) )", cases);
}

} // namespace
} // namespace fx::test
