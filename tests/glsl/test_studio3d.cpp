// The studio 3D stage and the body physics in P space, on the GPU against C++
// evaluations of their formulas: the stage's neutral settings, the drop
// shadow, the key light at rest and swinging with the body, the tube's
// extent along the wide mask, and inertiaP under the Inertia control.
#include "tests/glsl/GlslReference.h"
#include "tests/glsl/GlslTest.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace fx::test {
namespace {

using ref::Clamp;
using ref::Mix;
using ref::Smoothstep;

constexpr int kField = 32;

// An RGBA32F texture of signed values (the physics field), deleted with it.
class FloatTexture {
public:
    FloatTexture(int width, int height, const std::vector<float>& texels)
    {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~FloatTexture() { glDeleteTextures(1, &texture_); }
    FloatTexture(const FloatTexture&) = delete;
    FloatTexture& operator=(const FloatTexture&) = delete;
    GLuint Handle() const { return texture_; }

private:
    GLuint texture_ = 0;
};

std::array<float, 3> Normalised(float x, float y, float z)
{
    const float l = std::sqrt(x * x + y * y + z * z);
    return { x / l, y / l, z / l };
}

float Centre(int x) { return (static_cast<float>(x) + 0.5f) / kField; }

class Studio3DTest : public GlslTest {
protected:
    void SetUp() override
    {
        GlslTest::SetUp();
        input_ = Texture(4, 4, host::SolidPixels(4, 4, { 90, 60, 30, 255 }));
        ASSERT_TRUE(input_.Valid());
    }

    // make3DPM's body and edge read the mask field, the body velocity and the input.
    GlslEvaluator Evaluator(const std::string& body, GLuint field, GLuint physics)
    {
        GlslEvaluator evaluator = GlslEvaluator::FromBody(body);
        evaluator.SetVec2("fieldTexel", 1.0f / kField, 1.0f / kField);
        evaluator.SetVec2("resolution", 320.0f, 180.0f);
        evaluator.BindTexture("maskField", field);
        evaluator.BindTexture("physField", physics);
        evaluator.BindTexture("inputTexture", input_.Handle());
        return evaluator;
    }

    host::GlTexture input_;
};

// A field whose every channel changes from texel to texel.
std::vector<std::uint8_t> UnevenField()
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < kField; ++y)
        for (int x = 0; x < kField; ++x)
            for (int c = 0; c < 4; ++c)
                pixels.push_back(static_cast<std::uint8_t>((x * 37 + y * 11 + c * 71 + x * y * 5) % 256));
    return pixels;
}

TEST_F(Studio3DTest, NeutralSettingsReturnTheColourWhereItIsOpaqueEnough)
{
    const std::vector<std::uint8_t> field = UnevenField();
    host::GlTexture fieldTexture = Texture(kField, kField, field);
    FloatTexture still(1, 1, { 0.0f, 0.0f, 0.0f, 0.0f });
    GlslEvaluator evaluator = Evaluator("return make3DPM( arg1, arg0.xy, 0.0, 0.0, 0.0 );", fieldTexture.Handle(), still.Handle());
    std::vector<GlslPoint> points;
    const Vec4 colours[] = { { 0.2f, 0.1f, 0.05f, 0.5f }, { 0.8f, 0.6f, 0.4f, 1.0f }, { 0.0f, 0.3f, 0.3f, 0.3f },
                             { 0.0001f, 0.0f, 0.0001f, 0.001f } };
    for (int i = 0; i < 16; ++i)
        points.push_back(Point({ Centre(3 + i), Centre(28 - i), 0.0f, 0.0f }, colours[i % 4]));
    const std::vector<Vec4> r = Evaluate(evaluator, points);
    ASSERT_EQ(r.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE(Near(r[i], points[i].arg1, 2e-6f)) << "point " << i;

    // Not vacuous: with relief the same points are lit differently.
    GlslEvaluator lit = Evaluator("return make3DPM( arg1, arg0.xy, 1.0, 0.0, 0.0 );", fieldTexture.Handle(), still.Handle());
    const std::vector<Vec4> shaded = Evaluate(lit, points);
    ASSERT_EQ(shaded.size(), points.size());
    EXPECT_FALSE(Near(shaded[1], points[1].arg1, 0.02f));
}

TEST_F(Studio3DTest, ATransparentColourGetsOnlyTheBlackDropShadow)
{
    const std::vector<std::uint8_t> field = UnevenField();
    host::GlTexture fieldTexture = Texture(kField, kField, field);
    host::GlTexture empty = Texture(kField, kField, host::SolidPixels(kField, kField, { 0, 0, 0, 0 }));
    FloatTexture still(1, 1, { 0.0f, 0.0f, 0.0f, 0.0f });
    auto wide = [&](float u, float v) {
        const int x = std::min(kField - 1, static_cast<int>(std::floor(Clamp(u, 0.0f, 1.0f) * kField)));
        const int y = std::min(kField - 1, static_cast<int>(std::floor(Clamp(v, 0.0f, 1.0f) * kField)));
        return field[(static_cast<std::size_t>(y) * kField + static_cast<std::size_t>(x)) * 4 + 2] / 255.0f;
    };
    const std::string body = "return make3DPM( vec4( 0.0 ), arg0.xy, 0.7, 0.0, arg0.z );";
    std::vector<GlslPoint> points;
    for (int i = 0; i < 24; ++i)
        points.push_back(Point({ Centre(2 + i), Centre((5 * i) % 29 + 1), i % 3 == 0 ? 2.0f : 0.3f + 0.1f * (i % 5), 0.0f }));

    GlslEvaluator evaluator = Evaluator(body, fieldTexture.Handle(), still.Handle());
    const std::vector<Vec4> r = Evaluate(evaluator, points);
    ASSERT_EQ(r.size(), points.size());
    int shaded = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float u = points[i].arg0[0], v = points[i].arg0[1], shadow = points[i].arg0[2];
        const float sh = Smoothstep(0.05f, 0.55f, wide(u - 0.02f, v + 0.032f)) * 0.55f
                       + Smoothstep(0.3f, 0.6f, wide(u - 0.004f, v + 0.006f)) * 0.35f;
        const float alpha = Clamp(sh * shadow, 0.0f, 0.9f);
        shaded += alpha > 0.1f;
        EXPECT_TRUE(Near(r[i], { 0.0f, 0.0f, 0.0f, alpha }, 1e-5f)) << "point " << i;
    }
    EXPECT_GT(shaded, 8);

    GlslEvaluator overEmpty = Evaluator(body, empty.Handle(), still.Handle());
    for (const Vec4& c : Evaluate(overEmpty, points))
        EXPECT_TRUE(Near(c, { 0.0f, 0.0f, 0.0f, 0.0f }, 0.0f));
}

// make3DPM over a flat field (normal towards the viewer) with neither edge
// nor shadow, from its formula; bv is the body velocity in uv per second.
Vec4 LitOnAFlatField(const Vec4& fx, float relief, float wideMask, float bvx, float bvy)
{
    const float a = fx[3];
    const std::array<float, 3> c = { fx[0] / a, fx[1] / a, fx[2] / a };
    const auto Lk = Normalised(-0.45f - 0.5f * bvx * 1.6f, 0.62f - 0.5f * bvy * 1.6f, 0.62f);
    const auto Lr = Normalised(0.75f, 0.25f, -0.35f);
    const auto Lf = Normalised(0.5f, -0.3f, 0.8f);
    const float dk = std::max(Lk[2], 0.0f), df = std::max(Lf[2], 0.0f);
    const float wrapR = Clamp((Lr[2] + 0.55f) / 1.55f, 0.0f, 1.0f);
    const auto Hk = Normalised(Lk[0], Lk[1], Lk[2] + 1.0f);
    const float coat = std::pow(Hk[2], 110.0f), broad = std::pow(Hk[2], 14.0f);
    const float ao = Mix(0.55f, 1.0f, Smoothstep(0.45f, 0.92f, wideMask));
    const float key[3] = { 1.0f, 0.96f, 0.9f }, fill[3] = { 0.75f, 0.85f, 1.0f }, spec[3] = { 1.0f, 0.97f, 0.92f };
    std::array<float, 3> lit{};
    for (int i = 0; i < 3; ++i) {
        const float raw = c[i] * (key[i] * dk + fill[i] * df * 0.28f + 0.4f) * ao + spec[i] * (0.95f * coat + 0.18f * broad);
        lit[i] = 1.0f - std::exp(-1.7f * raw);
    }
    (void)wrapR; // the rim term carries the Fresnel factor, 0 for a normal towards the viewer
    const float grey = 0.299f * lit[0] + 0.587f * lit[1] + 0.114f * lit[2];
    const float k = Clamp(1.1f * relief, 0.0f, 1.0f);
    Vec4 out{};
    for (int i = 0; i < 3; ++i)
        out[static_cast<std::size_t>(i)] = Mix(c[i], grey + (lit[i] - grey) * 1.18f, k) * a;
    out[3] = a;
    return out;
}

TEST_F(Studio3DTest, TheKeyLightRestsUpperLeftAndSwingsWithTheBody)
{
    struct Case {
        Vec4 fx;
        float relief;
        std::uint8_t wide;
        float bvx, bvy;
    };
    const Case cases[] = {
        { { 0.4f, 0.2f, 0.1f, 0.5f }, 1.0f, 255, 0.0f, 0.0f },  { { 0.9f, 0.9f, 0.9f, 1.0f }, 0.5f, 180, 0.0f, 0.0f },
        { { 0.1f, 0.5f, 0.8f, 1.0f }, 0.9f, 60, 0.0f, 0.0f },   { { 0.4f, 0.2f, 0.1f, 0.5f }, 1.0f, 255, 0.5f, -0.25f },
        { { 0.9f, 0.9f, 0.9f, 1.0f }, 0.5f, 180, -0.8f, 0.6f }, { { 0.1f, 0.5f, 0.8f, 1.0f }, 0.9f, 60, 0.3f, 0.9f },
    };
    for (const Case& c : cases) {
        host::GlTexture field = Texture(kField, kField, host::SolidPixels(kField, kField, { 200, 220, c.wide, 140 }));
        FloatTexture moving(1, 1, { c.bvx, c.bvy, 0.0f, 0.0f });
        GlslEvaluator evaluator = Evaluator("return make3DPM( arg1, arg0.xy, arg0.z, 0.0, 0.0 );", field.Handle(), moving.Handle());
        const std::vector<Vec4> r = Evaluate(evaluator, { Point({ 0.4f, 0.6f, c.relief, 0.0f }, c.fx) });
        ASSERT_EQ(r.size(), 1u);
        const Vec4 expected = LitOnAFlatField(c.fx, c.relief, c.wide / 255.0f, c.bvx, c.bvy);
        EXPECT_TRUE(Near(r[0], expected, 2e-5f)) << "velocity " << c.bvx << ", " << c.bvy;
    }
}

TEST_F(Studio3DTest, TheTubeFollowsTheWideMaskLevel)
{
    // One field row whose wide mask climbs from 0 to 1 along x.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < kField; ++y)
        for (int x = 0; x < kField; ++x) {
            const std::uint8_t b = static_cast<std::uint8_t>(std::lround(x * 255.0 / (kField - 1)));
            pixels.insert(pixels.end(), { 128, 128, b, 128 });
        }
    host::GlTexture field = Texture(kField, kField, pixels);
    FloatTexture still(1, 1, { 0.0f, 0.0f, 0.0f, 0.0f });

    // arg0: uv, width, inset; no lumps.
    GlslEvaluator evaluator = Evaluator(
        "return rimTube3( arg0.xy, arg0.z, vec3( 0.1, 0.2, 0.3 ), vec3( 0.8, 0.7, 0.6 ), vec3( 1.0 ), 0.9, arg0.w, 0.0 );",
        field.Handle(), still.Handle());
    std::vector<GlslPoint> points;
    for (int x = 0; x < kField; ++x)
        points.push_back(Point({ Centre(x), 0.5f, 1.0f, 0.0f }));
    for (float width : { 0.001f, 0.0f, -1.0f })
        points.push_back(Point({ Centre(16), 0.5f, width, 0.0f }));
    const std::vector<Vec4> r = Evaluate(evaluator, points);
    ASSERT_EQ(r.size(), points.size());

    int covered = 0;
    for (int x = 0; x < kField; ++x) {
        const float b = std::lround(x * 255.0 / (kField - 1)) / 255.0f;
        const float w = 1.0f - std::abs(b - 0.5f) / 0.19f;
        const float alpha = w > 0.0f ? Smoothstep(0.0f, 0.15f, w) : 0.0f;
        EXPECT_NEAR(r[static_cast<std::size_t>(x)][3], alpha, 1e-5f) << "b = " << b;
        if (w <= 0.0f) {
            EXPECT_TRUE(Near(r[static_cast<std::size_t>(x)], { 0.0f, 0.0f, 0.0f, 0.0f }, 0.0f)) << "b = " << b;
        }
        covered += alpha > 0.0f;
    }
    EXPECT_EQ(covered, 12) << "b within 0.19 of 0.5";
    for (std::size_t i = kField; i < points.size(); ++i)
        EXPECT_TRUE(Near(r[i], { 0.0f, 0.0f, 0.0f, 0.0f }, 0.0f)) << "width " << points[i].arg0[2];
}

TEST_F(Studio3DTest, BodyPhysicsInPSpaceAndInertiaOnlyWithItsControl)
{
    FloatTexture physics(1, 1, { 0.25f, -0.5f, 0.01f, -0.02f });
    host::GlTexture field = Texture(kField, kField, host::SolidPixels(kField, kField, { 0, 0, 0, 0 }));
    GlslEvaluator evaluator = Evaluator("return vec4( bodyVelP( arg0.xy ), inertiaP( arg0.xy ) );", field.Handle(), physics.Handle());
    const float aspect = 320.0f / 180.0f;
    for (float inertia : { 0.0f, 1.5f }) {
        evaluator.SetFloat("Inertia", inertia);
        const std::vector<Vec4> r = Evaluate(evaluator, { Point({ 0.3f, 0.7f, 0.0f, 0.0f }) });
        ASSERT_EQ(r.size(), 1u);
        EXPECT_TRUE(Near(r[0], { 0.25f * 1.6f * aspect, -0.5f * 1.6f, 0.01f * aspect * inertia, -0.02f * inertia }, 1e-6f))
            << "Inertia " << inertia;
    }
}

} // namespace
} // namespace fx::test
