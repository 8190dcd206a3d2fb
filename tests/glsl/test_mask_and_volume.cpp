// The input, the person mask in each of its modes, and the volume shading of
// the figure, against C++ evaluations of their formulas on the same texels.
#include "tests/glsl/GlslReference.h"
#include "tests/glsl/GlslTest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fx::test {
namespace {

using ref::Clamp;
using ref::Smoothstep;
using ref::Step;

using MaskTest = GlslTest;

// Centre of texel column (or row) x of a texture `width` texels across, in uv.
float Centre(int x, int width)
{
    return (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
}

TEST_F(MaskTest, SourceReadsOnlyThePictureAndStraightColourNeedsAlpha)
{
    // A 2 x 1 picture in a 4 x 1 allocation padded with red.
    const std::vector<std::uint8_t> picture = { 64, 32, 0, 128, 200, 100, 50, 0 };
    host::GlTexture input = host::GlTexture::CreateRgba8(2, 1, picture, 4, 1, { 255, 0, 0, 255 });
    ASSERT_TRUE(input.Valid());
    GlslEvaluator evaluator = GlslEvaluator::FromExpressions({ "srcPM( arg0.xy )", "srcPM( arg0.xy )",
        "vec4( srcRGB( arg0.xy ), 0.0 )", "vec4( srcRGB( arg0.xy ), 0.0 )" });
    evaluator.SetVec2("maxUV", 0.5f, 1.0f);
    evaluator.BindTexture("inputTexture", input.Handle());
    const std::vector<Vec4> r = Evaluate(evaluator,
        { Point({ 0.25f, 0.5f }), Point({ 0.75f, 0.5f }), Point({ 0.25f, 0.5f }), Point({ 0.75f, 0.5f }) });
    ASSERT_EQ(r.size(), 4u);
    EXPECT_TRUE(Near(r[0], { 64 / 255.0f, 32 / 255.0f, 0.0f, 128 / 255.0f }, 1e-6f));
    EXPECT_TRUE(Near(r[1], { 200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 0.0f }, 1e-6f));
    EXPECT_TRUE(Near(r[2], { 0.5f, 0.25f, 0.0f, 0.0f }, 1e-5f));
    // Alpha 0: black, whatever the colour channels hold.
    EXPECT_TRUE(Near(r[3], { 0.0f, 0.0f, 0.0f, 0.0f }, 0.0f));
}

TEST_F(MaskTest, MaskAtFollowsScopeSourceAndKey)
{
    // Premultiplied input texels: transparent black, transparent with colour
    // left in it, opaque white, dark, half-covered grey (straight 0.5), a
    // grey inside the key's ramp, and opaque red (luma 0.299).
    const std::vector<host::Rgba8> texels = { { 0, 0, 0, 0 }, { 200, 200, 200, 0 }, { 255, 255, 255, 255 },
                                              { 20, 20, 20, 255 }, { 64, 64, 64, 128 }, { 130, 130, 130, 255 },
                                              { 255, 0, 0, 255 } };
    const int width = static_cast<int>(texels.size());
    std::vector<std::uint8_t> pixels;
    for (const host::Rgba8& t : texels)
        pixels.insert(pixels.end(), t.begin(), t.end());
    host::GlTexture input = Texture(width, 1, pixels);
    ASSERT_TRUE(input.Valid());

    GlslEvaluator evaluator = GlslEvaluator::FromExpression("maskAt( arg0.xy )");
    evaluator.BindTexture("inputTexture", input.Handle());
    std::vector<GlslPoint> points;
    for (int x = 0; x < width; ++x)
        points.push_back(Point({ Centre(x, width), 0.5f }));

    auto alpha = [](const host::Rgba8& t) { return t[3] / 255.0f; };
    auto lumaKey = [](float key) {
        return [key](const host::Rgba8& t) {
            const float a = t[3] / 255.0f;
            const float s = a > 1e-4f ? 1.0f / (255.0f * a) : 0.0f; // straight colour scale
            const float luma = ref::Luma(t[0] * s, t[1] * s, t[2] * s);
            return Smoothstep(key - 0.04f, key + 0.04f, luma) * Step(1e-4f, a);
        };
    };
    auto one = [](const host::Rgba8&) { return 1.0f; };
    struct Mode {
        const char* name;
        float scope, source, key;
        std::function<float(const host::Rgba8&)> expected;
    };
    const std::vector<Mode> modes = {
        { "full frame, luma source", 0.0f, 1.0f, 0.5f, one },
        { "full frame, alpha source", 0.4f, 0.0f, 0.5f, one },
        { "alpha", 1.0f, 0.0f, 0.5f, alpha },
        { "luma key 0.5", 1.0f, 1.0f, 0.5f, lumaKey(0.5f) },
        // A key below black takes every covered pixel, and no transparent one.
        { "luma key -0.5", 1.0f, 1.0f, -0.5f, lumaKey(-0.5f) },
        { "luma key 0.3, source rounded from 1.4", 1.0f, 1.4f, 0.3f, lumaKey(0.3f) },
        { "source 2: everything", 1.0f, 2.0f, 0.5f, one },
        { "source 3: alpha", 1.0f, 2.6f, 0.5f, alpha },
        { "source -1: alpha", 1.0f, -1.0f, 0.5f, alpha },
    };
    for (const Mode& mode : modes) {
        evaluator.SetFloat("Scope", mode.scope);
        evaluator.SetFloat("Mask_Source", mode.source);
        evaluator.SetFloat("Luma_Key", mode.key);
        const std::vector<Vec4> r = Evaluate(evaluator, points);
        ASSERT_EQ(r.size(), texels.size());
        for (std::size_t i = 0; i < texels.size(); ++i)
            EXPECT_NEAR(r[i][0], mode.expected(texels[i]), 1e-5f) << mode.name << ", texel " << i;
    }
    // The ramp case really is on the ramp, so the key's shape is checked.
    const float ramp = lumaKey(0.5f)(texels[5]);
    EXPECT_GT(ramp, 0.5f);
    EXPECT_LT(ramp, 0.9f);
}

// ---- volume shading ----

// A figure in a kField x kField mask field: crisp mask r, small blur g and
// wide blur b rounded like a dome around the centre, and a gentle luma slope
// in a. Gentle enough that some normals catch the highlight.
constexpr int kField = 48;

std::vector<std::uint8_t> DomeField()
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < kField; ++y)
        for (int x = 0; x < kField; ++x) {
            const float d = std::hypot(x - 24.0f, y - 24.0f);
            auto dome = [d](float radius) {
                return static_cast<std::uint8_t>(std::lround(255.0f * Clamp(1.0f - (d / radius) * (d / radius), 0.0f, 1.0f)));
            };
            pixels.insert(pixels.end(), { static_cast<std::uint8_t>(d < 10.0f ? 255 : 0), dome(20.0f), dome(28.0f),
                                            static_cast<std::uint8_t>(60 + 2 * x + 2 * y) });
        }
    return pixels;
}

struct Rgb {
    float r, g, b;
};

Vec4 FieldTexel(const std::vector<std::uint8_t>& field, int x, int y)
{
    const host::Rgba8 p = host::PixelAt(field, kField, x, y);
    return { p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f };
}

// vol3D written from its formula, split into the lit colour and the share of
// it that is mixed in. The field is read at texel centres, so nearest
// sampling gives exactly these texels.
struct Shading {
    Rgb lit;
    float share;
};

Shading Vol3DShading(const std::vector<std::uint8_t>& field, Rgb col, int x, int y, float amt)
{
    const Vec4 c = FieldTexel(field, x, y), x1 = FieldTexel(field, x + 2, y), x0 = FieldTexel(field, x - 2, y),
               y1 = FieldTexel(field, x, y + 2), y0 = FieldTexel(field, x, y - 2);
    auto height = [](const Vec4& v) { return 0.65f * v[2] + 0.35f * v[1]; };
    const float inside = Step(0.2f, c[0]);
    const float gBx = height(x1) - height(x0), gBy = height(y1) - height(y0);
    const float gLx = (x1[3] - x0[3]) * inside, gLy = (y1[3] - y0[3]) * inside;
    const float gMx = x1[0] - x0[0], gMy = y1[0] - y0[0];
    const float nx = -(7.0f * gBx + 1.2f * gMx + 1.8f * gLx), ny = -(7.0f * gBy + 1.2f * gMy + 1.8f * gLy);
    const float nl = std::sqrt(nx * nx + ny * ny + 1.0f);
    const float N[3] = { nx / nl, ny / nl, 1.0f / nl };

    const float ll = std::sqrt(0.45f * 0.45f + 0.55f * 0.55f + 0.7f * 0.7f);
    const float L[3] = { -0.45f / ll, 0.55f / ll, 0.7f / ll };
    const float hl = std::sqrt(L[0] * L[0] + L[1] * L[1] + (L[2] + 1.0f) * (L[2] + 1.0f));
    const float H[3] = { L[0] / hl, L[1] / hl, (L[2] + 1.0f) / hl };
    const float flatD = 0.3f + L[2];
    const float flatS = std::pow(H[2], 40.0f);
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const float dif = (0.3f + Clamp(dot(N, L), 0.0f, 1.0f)) / flatD;
    const float rim = std::pow(1.0f - Clamp(N[2], 0.0f, 1.0f), 1.6f);
    const float spc = std::max(std::pow(Clamp(dot(N, H), 0.0f, 1.0f), 40.0f) - flatS, 0.0f);
    const float ao = c[2] > 0.98f ? 1.0f : 0.55f + 0.45f * Smoothstep(0.0f, 0.6f, c[2]);
    auto lit = [&](float v) { return v * dif * ao + (0.6f * v + 0.4f) * rim * 0.7f + spc * 0.55f; };
    return { { lit(col.r), lit(col.g), lit(col.b) }, amt * Smoothstep(0.02f, 0.25f, c[0] + 0.5f * c[1]) };
}

Rgb Vol3D(const std::vector<std::uint8_t>& field, Rgb col, int x, int y, float amt)
{
    if (amt <= 0.001f)
        return col;
    const Shading s = Vol3DShading(field, col, x, y, amt);
    return { ref::Mix(col.r, s.lit.r, s.share), ref::Mix(col.g, s.lit.g, s.share), ref::Mix(col.b, s.lit.b, s.share) };
}

float Difference(Rgb a, Rgb b)
{
    return std::max({ std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b) });
}

struct VolumeCase {
    int x, y;
    float amt;
    Rgb col;
};

class VolumeTest : public GlslTest {
protected:
    void SetUp() override
    {
        GlslTest::SetUp();
        field_ = DomeField();
        texture_ = Texture(kField, kField, field_);
        ASSERT_TRUE(texture_.Valid());
    }

    // Runs `expression` (of arg0 = texel centre and amt, arg1 = colour) at the
    // cases' texels with the dome bound as the mask field.
    std::vector<Vec4> Run(const std::string& expression, const std::vector<VolumeCase>& cases, GLuint field = 0)
    {
        GlslEvaluator evaluator = GlslEvaluator::FromExpression(expression);
        evaluator.SetVec2("fieldTexel", 1.0f / kField, 1.0f / kField);
        evaluator.BindTexture("maskField", field ? field : texture_.Handle());
        std::vector<GlslPoint> points;
        for (const VolumeCase& c : cases)
            points.push_back(Point({ Centre(c.x, kField), Centre(c.y, kField), c.amt }, { c.col.r, c.col.g, c.col.b, 0.5f }));
        return Evaluate(evaluator, points);
    }

    std::vector<std::uint8_t> field_;
    host::GlTexture texture_;
};

// Inside the figure: the top (no occlusion), normals that catch the
// highlight, steeper ones that light the rim; then the soft edge, where the
// mix share ramps.
const std::vector<VolumeCase> kLitCases = {
    { 24, 24, 1.0f, { 0.8f, 0.3f, 0.1f } }, { 22, 26, 1.0f, { 0.8f, 0.3f, 0.1f } },
    { 21, 27, 0.7f, { 0.2f, 0.5f, 0.9f } }, { 20, 28, 1.0f, { 1.0f, 1.0f, 1.0f } },
    { 19, 29, 0.4f, { 0.0f, 0.0f, 0.0f } }, { 28, 24, 1.0f, { 0.5f, 0.5f, 0.5f } },
    { 24, 18, 1.0f, { 0.6f, 0.2f, 0.7f } }, { 30, 30, 1.0f, { 0.8f, 0.3f, 0.1f } },
    { 16, 24, 1.0f, { 0.2f, 0.5f, 0.9f } }, { 33, 24, 1.0f, { 0.6f, 0.2f, 0.7f } },
    { 12, 12, 1.0f, { 0.6f, 0.2f, 0.7f } }, { 24, 8, 1.0f, { 0.8f, 0.3f, 0.1f } },
    { 11, 11, 1.0f, { 0.2f, 0.5f, 0.9f } },
};

TEST_F(VolumeTest, Vol3DMatchesItsFormulaOnTheFigure)
{
    const std::vector<Vec4> r = Run("vec4( vol3D( arg1.rgb, arg0.xy, arg0.z ), 0.0 )", kLitCases);
    ASSERT_EQ(r.size(), kLitCases.size());
    for (std::size_t i = 0; i < kLitCases.size(); ++i) {
        const VolumeCase& c = kLitCases[i];
        const Rgb e = Vol3D(field_, c.col, c.x, c.y, c.amt);
        EXPECT_TRUE(Near(r[i], { e.r, e.g, e.b, 0.0f }, 2e-4f)) << "texel " << c.x << ", " << c.y << ", amt " << c.amt;
    }
    // The premultiplied form shades the straight colour and keeps alpha.
    const std::vector<Vec4> pm = Run("vol3DPM( vec4( arg1.rgb * arg1.a, arg1.a ), arg0.xy, arg0.z )", kLitCases);
    ASSERT_EQ(pm.size(), kLitCases.size());
    for (std::size_t i = 0; i < kLitCases.size(); ++i) {
        const VolumeCase& c = kLitCases[i];
        const Rgb e = Vol3D(field_, c.col, c.x, c.y, c.amt);
        EXPECT_TRUE(Near(pm[i], { e.r * 0.5f, e.g * 0.5f, e.b * 0.5f, 0.5f }, 2e-4f)) << "vol3DPM at " << c.x << ", " << c.y;
    }
}

TEST_F(VolumeTest, Vol3DLeavesTheColourWhereItMustNotShade)
{
    // Outside the body (r + 0.5 g <= 0.02) where the wide blur still slopes,
    // and inside with amt at or below 0.001.
    const std::vector<VolumeCase> cases = {
        { 2, 24, 1.0f, { 0.8f, 0.3f, 0.1f } }, { 24, 45, 3.0f, { 0.2f, 0.5f, 0.9f } },
        { 6, 8, 1.0f, { 0.6f, 0.2f, 0.7f } }, { 45, 24, 1.0f, { 1.0f, 1.0f, 1.0f } },
        { 22, 26, 0.001f, { 0.8f, 0.3f, 0.1f } }, { 20, 28, 0.0f, { 0.2f, 0.5f, 0.9f } },
        { 24, 18, -1.0f, { 0.6f, 0.2f, 0.7f } },
    };
    // Not vacuous: fully mixed in, the lighting would change every one of them.
    for (const VolumeCase& c : cases)
        ASSERT_GT(Difference(Vol3DShading(field_, c.col, c.x, c.y, 1.0f).lit, c.col), 0.02f) << c.x << ", " << c.y;
    const std::vector<Vec4> r = Run("vec4( vol3D( arg1.rgb, arg0.xy, arg0.z ), 0.0 )", cases);
    ASSERT_EQ(r.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const VolumeCase& c = cases[i];
        EXPECT_TRUE(Near(r[i], { c.col.r, c.col.g, c.col.b, 0.0f }, 1e-6f)) << "texel " << c.x << ", " << c.y << ", amt " << c.amt;
    }
}

TEST_F(VolumeTest, Vol3DKeepsTheLookOfAFlatFullField)
{
    // Unkeyed or full-frame input: every blur at 1, so the normal faces the
    // viewer and the occlusion is off; the lighting is normalised to that.
    const std::vector<std::uint8_t> flat = host::SolidPixels(kField, kField, { 255, 255, 255, 140 });
    host::GlTexture flatField = Texture(kField, kField, flat);
    ASSERT_TRUE(flatField.Valid());
    const std::vector<VolumeCase> cases = {
        { 24, 24, 1.0f, { 0.8f, 0.3f, 0.1f } }, { 5, 7, 0.5f, { 0.2f, 0.5f, 0.9f } },
        { 40, 3, 2.0f, { 1.0f, 1.0f, 1.0f } }, { 9, 38, 1.0f, { 0.0f, 0.0f, 0.0f } },
    };
    const std::vector<Vec4> r = Run("vec4( vol3D( arg1.rgb, arg0.xy, arg0.z ), 0.0 )", cases, flatField.Handle());
    ASSERT_EQ(r.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const VolumeCase& c = cases[i];
        EXPECT_TRUE(Near(r[i], { c.col.r, c.col.g, c.col.b, 0.0f }, 1e-5f)) << "amt " << c.amt;
    }
}

// fieldGrad steps 1.5 texels each way, half-way between two texels: read
// linearly, each side is the mean of those two, over 3 texels in uv.
TEST_F(VolumeTest, FieldGradIsTheCentralDifferenceOfEachChannelInUvUnits)
{
    host::GlTexture linear = Texture(kField, kField, field_, GL_LINEAR);
    ASSERT_TRUE(linear.Valid());
    // On the outline, on the dome's slope at either side and below, and
    // near the top where the blurs are nearly flat.
    const std::vector<std::array<int, 2>> texels = { { 34, 24 }, { 14, 24 }, { 24, 13 }, { 30, 31 }, { 25, 24 } };
    std::vector<GlslPoint> points;
    for (const auto& [x, y] : texels)
        points.push_back(Point({ Centre(x, kField), Centre(y, kField), 0.0f, 0.0f }));
    for (const int first : { 0, 2 }) {
        GlslEvaluator evaluator = GlslEvaluator::FromExpression("vec4( fieldGrad( arg0.xy, " + std::to_string(first)
            + " ), fieldGrad( arg0.xy, " + std::to_string(first + 1) + " ) )");
        evaluator.SetVec2("fieldTexel", 1.0f / kField, 1.0f / kField);
        evaluator.BindTexture("maskField", linear.Handle());
        const std::vector<Vec4> r = Evaluate(evaluator, points);
        ASSERT_EQ(r.size(), texels.size());
        for (std::size_t i = 0; i < texels.size(); ++i) {
            const auto [x, y] = texels[i];
            Vec4 expected{};
            for (int k = 0; k < 2; ++k) {
                const auto ch = static_cast<std::size_t>(first + k);
                const auto side = [&](int dx, int dy) {
                    return 0.5f * (FieldTexel(field_, x + dx, y + dy)[ch] + FieldTexel(field_, x + 2 * dx, y + 2 * dy)[ch]);
                };
                const float span = 3.0f / kField;
                expected[static_cast<std::size_t>(2 * k)] = (side(1, 0) - side(-1, 0)) / span;
                expected[static_cast<std::size_t>(2 * k + 1)] = (side(0, 1) - side(0, -1)) / span;
            }
            EXPECT_TRUE(Near(r[i], expected, 0.02f)) << "channels " << first << ", " << first + 1 << " at " << x << ", " << y;
        }
        if (first == 0) {
            // On the outline the mask's gradient points into the figure, steeply.
            EXPECT_LT(r[0][0], -5.0f);
            EXPECT_GT(r[1][0], 5.0f);
            EXPECT_GT(r[2][1], 5.0f);
        }
    }
}

} // namespace
} // namespace fx::test
