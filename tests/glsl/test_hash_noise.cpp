// Hashes and noise against C++ evaluations of their formulas. The hashes
// multiply values of about 30 .. 100 together before fract(), so one rounding
// step anywhere moves the result by up to ~1e-3, and single and double
// precision disagree by ~1e-3 on average. The GPU is compared with the
// single-precision evaluation, which follows the GLSL step by step (llvmpipe
// matches it bit for bit at most points, within 2.5e-3 at all), and only at
// points where the formula is well-conditioned: single and double precision
// agree within kStable. A wrong constant, swizzle or octave step gives an
// unrelated value, far outside the tolerance at nearly every point.
#include "tests/glsl/GlslReference.h"
#include "tests/glsl/GlslTest.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace fx::test {
namespace {

// Agreement of the float and double C++ evaluations that makes a point count.
constexpr double kStable = 2e-3;
// GPU against the single-precision evaluation.
constexpr float kTolerance = 4e-3f;

// Deterministic points spread over -200 .. 200, on a 1/64 grid so that every
// coordinate is exact in single precision; a few hand-picked ones first.
std::vector<ref::V2<float>> SamplePoints(int count)
{
    std::vector<ref::V2<float>> points = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.5f, 0.25f }, { -3.5f, 7.75f },
                                           { 12.0f, -40.0f }, { 123.456f, 78.9f } };
    std::uint32_t state = 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int>(state >> 8) % 25600 - 12800) / 64.0f;
    };
    while (static_cast<int>(points.size()) < count)
        points.push_back({ next(), next() });
    return points;
}

struct ScalarCheck {
    const char* name;
    int component; // which result component holds it
    bool wraps;    // a fract() result: 0.999 is close to 0.001
    std::function<float(ref::V2<float>)> single;
    std::function<double(ref::V2<double>)> exact;
};

double Distance(const ScalarCheck& check, double a, double b)
{
    return check.wraps ? ref::WrappedDistance(a, b) : std::fabs(a - b);
}

// Compares every stable point of every check; at least a quarter of the
// points of each check must be stable, or the check would say little.
void ExpectMatches(const std::vector<ScalarCheck>& checks, const std::vector<ref::V2<float>>& points,
    const std::vector<Vec4>& gpu)
{
    ASSERT_EQ(gpu.size(), points.size());
    for (const ScalarCheck& check : checks) {
        int compared = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const ref::V2<float> p = points[i];
            const float single = check.single(p);
            const double exact = check.exact({ p[0], p[1] });
            if (Distance(check, single, exact) > kStable)
                continue;
            ++compared;
            const float actual = gpu[i][static_cast<std::size_t>(check.component)];
            EXPECT_LE(Distance(check, actual, single), kTolerance)
                << check.name << " at (" << p[0] << ", " << p[1] << "): GPU " << actual << ", C++ " << single;
        }
        EXPECT_GE(compared, static_cast<int>(points.size()) / 4) << check.name << ": too few stable points";
    }
}

std::vector<GlslPoint> AsPoints(const std::vector<ref::V2<float>>& points)
{
    std::vector<GlslPoint> out;
    for (const ref::V2<float>& p : points)
        out.push_back(Point({ p[0], p[1], 0.0f, 0.0f }));
    return out;
}

using HashNoiseTest = GlslTest;

TEST_F(HashNoiseTest, HashesMatchTheirArithmetic)
{
    const std::vector<ref::V2<float>> points = SamplePoints(GlslEvaluator::kMaxPoints);
    GlslEvaluator pairs = GlslEvaluator::FromExpression("vec4( hash11( arg0.x ), hash21( arg0.xy ), hash22( arg0.xy ) )");
    GlslEvaluator triple = GlslEvaluator::FromExpression("hash32( arg0.xy )");

    const std::vector<ScalarCheck> pairChecks = {
        { "hash11", 0, true, [](auto p) { return ref::Hash11(p[0]); }, [](auto p) { return ref::Hash11(p[0]); } },
        { "hash21", 1, true, [](auto p) { return ref::Hash21(p); }, [](auto p) { return ref::Hash21(p); } },
        { "hash22.x", 2, true, [](auto p) { return ref::Hash22(p)[0]; }, [](auto p) { return ref::Hash22(p)[0]; } },
        { "hash22.y", 3, true, [](auto p) { return ref::Hash22(p)[1]; }, [](auto p) { return ref::Hash22(p)[1]; } },
    };
    const std::vector<ScalarCheck> tripleChecks = {
        { "hash32.x", 0, true, [](auto p) { return ref::Hash32(p)[0]; }, [](auto p) { return ref::Hash32(p)[0]; } },
        { "hash32.y", 1, true, [](auto p) { return ref::Hash32(p)[1]; }, [](auto p) { return ref::Hash32(p)[1]; } },
        { "hash32.z", 2, true, [](auto p) { return ref::Hash32(p)[2]; }, [](auto p) { return ref::Hash32(p)[2]; } },
    };
    ExpectMatches(pairChecks, points, Evaluate(pairs, AsPoints(points)));
    ExpectMatches(tripleChecks, points, Evaluate(triple, AsPoints(points)));
}

TEST_F(HashNoiseTest, ValueNoiseAndItsFbmMatchTheirFormulas)
{
    const std::vector<ref::V2<float>> points = SamplePoints(GlslEvaluator::kMaxPoints);
    GlslEvaluator noise = GlslEvaluator::FromExpression("vec2( vnoise( arg0.xy ), fbm2( arg0.xy ) )");
    const std::vector<ScalarCheck> checks = {
        { "vnoise", 0, false, [](auto p) { return ref::VNoise(p); }, [](auto p) { return ref::VNoise(p); } },
        { "fbm2", 1, false, [](auto p) { return ref::Fbm2(p); }, [](auto p) { return ref::Fbm2(p); } },
    };
    const std::vector<Vec4> gpu = Evaluate(noise, AsPoints(points));
    ExpectMatches(checks, points, gpu);
    for (const Vec4& v : gpu) {
        EXPECT_GE(v[0], 0.0f);
        EXPECT_LE(v[0], 1.0f);
        EXPECT_GE(v[1], 0.0f);
        EXPECT_LE(v[1], 1.0f);
    }
}

TEST_F(HashNoiseTest, SimplexNoiseAndItsFbmMatchTheirFormulas)
{
    // Away from the lattice, at the lattice and at larger coordinates, where
    // the mod-289 wrap matters.
    const std::vector<ref::V3<float>> points = {
        { 0.0f, 0.0f, 0.0f }, { 0.3f, 0.7f, 0.1f }, { 1.25f, -2.5f, 3.75f }, { 10.1f, 20.2f, 30.3f },
        { -5.5f, 0.25f, 1.125f }, { 2.0f, 3.0f, 4.0f }, { 300.5f, -290.25f, 17.0f }, { 0.49f, 0.51f, 0.5f },
        { -0.9f, -0.1f, 0.6f }, { 7.77f, 1.11f, -3.33f }, { 55.0f, 66.5f, 77.25f }, { 0.1f, 0.2f, 0.3f },
    };
    std::vector<GlslPoint> in;
    for (const auto& p : points)
        in.push_back(Point({ p[0], p[1], p[2], 0.0f }));
    GlslEvaluator noise = GlslEvaluator::FromExpression("vec2( snoise( arg0.xyz ), fbm3( arg0.xyz ) )");
    const std::vector<Vec4> gpu = Evaluate(noise, in);
    ASSERT_EQ(gpu.size(), points.size());
    int compared = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ref::V3<float> p = points[i];
        const ref::V3<double> pd = { p[0], p[1], p[2] };
        const float sn = ref::SNoise(p);
        const float fb = ref::Fbm3(p);
        if (std::fabs(sn - ref::SNoise(pd)) > kStable || std::fabs(fb - ref::Fbm3(pd)) > kStable)
            continue;
        ++compared;
        EXPECT_NEAR(gpu[i][0], sn, 1e-4f) << "snoise at " << Describe({ p[0], p[1], p[2], 0.0f });
        EXPECT_NEAR(gpu[i][1], fb, 1e-4f) << "fbm3 at " << Describe({ p[0], p[1], p[2], 0.0f });
        EXPECT_LE(std::fabs(gpu[i][0]), 1.0f);
    }
    EXPECT_GE(compared, 10);
}

} // namespace
} // namespace fx::test
