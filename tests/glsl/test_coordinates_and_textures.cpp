// Coordinate helpers and the accessors of the framework's textures: which
// texture and channels each reads, clamping, and the unfiltered cell reads.
#include "tests/glsl/GlslTest.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fx::test {
namespace {

// Runs small GLSL expressions at chosen points and compares the four-component results with values
// worked out on the CPU. The coordinate tests need only the resolution uniform, while the texture
// tests upload small patterned images, bind them by sampler name and look up the expected texel in
// the same byte arrays. Points and expected values are built in the same order, so result i
// belongs to point i. The result count is asserted before any indexing, because a short result
// would otherwise be read past its end.
Vec4 Texel(const std::vector<std::uint8_t>& pixels, int width, int x, int y)
{
    // Dividing by 255 matches how GL normalises 8-bit channels, so a byte of 50 is expected as
    // about 0.196.
    const host::Rgba8 p = host::PixelAt(pixels, width, x, y);
    return { p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f };
}

// Every texel different: r from x, g from y, b and a fixed per texture.
std::vector<std::uint8_t> IndexedPixels(int width, int height, std::uint8_t tag)
{
    std::vector<std::uint8_t> pixels;
    // Rows are the outer loop, so texel (x, y) starts at byte 4 * (y * width + x). The red and
    // green steps stay distinct only while they fit a byte: x up to 6 (250) and y up to 4 (250). A
    // larger image would wrap and repeat values.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), { static_cast<std::uint8_t>(10 + 40 * x), static_cast<std::uint8_t>(10 + 60 * y), tag, 255 });
    return pixels;
}

using CoordinatesTest = GlslTest;
using TextureAccessTest = GlslTest;

TEST_F(CoordinatesTest, AspectAndPixelSizeDivideByAtLeastOne)
{
    // One evaluator serves all the cases; only the resolution uniform changes between runs.
    GlslEvaluator evaluator = GlslEvaluator::FromExpression("vec4( ASPECT(), PX(), toP( arg0.xy ) )");
    struct Case {
        float width, height, aspect, px;
    };
    // Only the height is held to at least 1. With 640 x 0 the aspect is 640 / 1 and the pixel size
    // 1 / 1, while a width of 0 passes through and gives aspect 0. The last two components show
    // that toP scales x by the aspect and leaves y alone: at 640 x 0, x = 0.5 becomes 320.
    for (const Case& c : { Case{ 1920, 1080, 1920.0f / 1080.0f, 1.0f / 1080.0f }, Case{ 640, 0, 640, 1 },
             Case{ 100, 0.5f, 100, 1 }, Case{ 0, 0, 0, 1 } }) {
        evaluator.SetVec2("resolution", c.width, c.height);
        const std::vector<Vec4> r = Evaluate(evaluator, { Point({ 0.5f, 0.25f }) });
        ASSERT_EQ(r.size(), 1u);
        EXPECT_TRUE(Near(r[0], { c.aspect, c.px, 0.5f * c.aspect, 0.25f }, 1e-5f))
            << "resolution " << c.width << " x " << c.height;
    }
}

TEST_F(CoordinatesTest, ToUVUndoesToPAndRot2TurnsCounterClockwise)
{
    // The rotated vector is (1, 0), so the last two components are the cosine and sine of the
    // angle. A quarter turn must give (0, 1); a transposed matrix would give (0, -1).
    GlslEvaluator evaluator = GlslEvaluator::FromExpression("vec4( toUV( toP( arg0.xy ) ), rot2( arg0.z ) * vec2( 1.0, 0.0 ) )");
    evaluator.SetVec2("resolution", 1280, 720);
    const float halfPi = 1.57079633f;
    const std::vector<Vec4> r = Evaluate(evaluator, { Point({ 0.3f, 0.7f, halfPi }), Point({ 0.9f, 0.1f, -halfPi }) });
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(Near(r[0], { 0.3f, 0.7f, 0.0f, 1.0f }, 1e-5f));
    EXPECT_TRUE(Near(r[1], { 0.9f, 0.1f, 0.0f, -1.0f }, 1e-5f));
}

TEST_F(TextureAccessTest, CellReadsTakeTheTexelUnderThePointAndStopAtTheLast)
{
    // The two textures differ in size on both axes and in their blue tag, so a read from the wrong
    // texture, or one scaled by the other's size, shows up.
    const std::vector<std::uint8_t> statePixels = IndexedPixels(5, 3, 1);
    const std::vector<std::uint8_t> prePixels = IndexedPixels(3, 4, 2);
    host::GlTexture state = Texture(5, 3, statePixels);
    host::GlTexture pre = Texture(3, 4, prePixels);
    ASSERT_TRUE(state.Valid() && pre.Valid());

    GlslEvaluator evaluator = GlslEvaluator::FromExpression("arg0.z < 0.5 ? stateCell( arg0.xy ) : preCell( arg0.xy )");
    evaluator.BindTexture("stateTex", state.Handle());
    evaluator.BindTexture("preTex", pre.Handle());

    struct Case {
        float x, y;
        int stateX, stateY; // texel of the 5 x 3 state texture
        int preX, preY;     // texel of the 3 x 4 pre texture
    };
    // The expected cell is the coordinate times the size, rounded down and held to the valid
    // range. For (0.3, 0.4) the state texture gives 1.5 and 1.2, so texel (1, 1); the pre texture
    // gives 0.9 and 1.6, so texel (0, 1).
    const std::vector<Case> cases = {
        { 1.0f, 1.0f, 4, 2, 2, 3 },   // the far corner: the last texel, not one past it
        { 0.0f, 0.0f, 0, 0, 0, 0 },
        { 0.5f, 0.5f, 2, 1, 1, 2 },
        { 0.3f, 0.4f, 1, 1, 0, 1 },
        { 0.99f, 0.01f, 4, 0, 2, 0 },
        { -0.3f, 1.7f, 0, 2, 0, 3 },   // outside: clamped per axis
    };
    std::vector<GlslPoint> points;
    for (const Case& c : cases)
        points.push_back(Point({ c.x, c.y, 0.0f }));
    // The same positions again with z = 1, which selects preCell. The second half of the results
    // is therefore offset by cases.size().
    for (const Case& c : cases)
        points.push_back(Point({ c.x, c.y, 1.0f }));
    const std::vector<Vec4> r = Evaluate(evaluator, points);
    ASSERT_EQ(r.size(), points.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_TRUE(Near(r[i], Texel(statePixels, 5, c.stateX, c.stateY), 1e-6f)) << "stateCell at " << c.x << ", " << c.y;
        EXPECT_TRUE(Near(r[cases.size() + i], Texel(prePixels, 3, c.preX, c.preY), 1e-6f))
            << "preCell at " << c.x << ", " << c.y;
    }
}

TEST_F(TextureAccessTest, EchoAtRoutesIndicesToTheirFramesAndClamps)
{
    // Frame k: a 2 x 1 texture whose two texels differ, tagged k in blue.
    std::vector<std::vector<std::uint8_t>> pixels;
    std::vector<host::GlTexture> frames;
    for (std::uint8_t k = 0; k < 4; ++k) {
        // The blue tags are 50, 100, 150 and 200, so the frame that was read can be told from the
        // result alone.
        pixels.push_back(IndexedPixels(2, 1, static_cast<std::uint8_t>(50 * (k + 1))));
        frames.push_back(Texture(2, 1, pixels.back()));
        ASSERT_TRUE(frames.back().Valid());
    }
    GlslEvaluator evaluator = GlslEvaluator::FromExpression("echoAt( int( arg0.z ), arg0.xy )");
    for (int k = 0; k < 4; ++k)
        evaluator.BindTexture("echoTex" + std::to_string(k), frames[static_cast<std::size_t>(k)].Handle());

    struct Case {
        int index, frame;
    };
    // The textures wrap mirrored: unclamped, x = 1.7 would read the left
    // texel and x = -0.8 the right one.
    struct Where {
        float x;
        int texel;
    };
    std::vector<GlslPoint> points;
    std::vector<Vec4> expected;
    // Indices outside 0 .. 3 all land on frame 3, and that includes -1, which does not go to frame
    // 0. The positions 0.25 and 0.75 are the centres of the two texels.
    for (const Case& c : { Case{ 0, 0 }, Case{ 1, 1 }, Case{ 2, 2 }, Case{ 3, 3 }, Case{ 7, 3 }, Case{ -1, 3 }, Case{ 4, 3 } })
        for (const Where& w : { Where{ 0.25f, 0 }, Where{ 0.75f, 1 }, Where{ 1.7f, 1 }, Where{ -0.8f, 0 } }) {
            points.push_back(Point({ w.x, 0.5f, static_cast<float>(c.index) }));
            expected.push_back(Texel(pixels[static_cast<std::size_t>(c.frame)], 2, w.texel, 0));
        }
    const std::vector<Vec4> r = Evaluate(evaluator, points);
    ASSERT_EQ(r.size(), points.size());
    for (std::size_t i = 0; i < r.size(); ++i)
        EXPECT_TRUE(Near(r[i], expected[i], 1e-6f)) << "echoAt( " << points[i].arg0[2] << ", (" << points[i].arg0[0] << ", 0.5) )";
}

TEST_F(TextureAccessTest, FieldAccessorsReadTheirTextureAndChannelsClamped)
{
    struct Source {
        const char* sampler;
        std::uint8_t tag;
    };
    // The order matters: Accessor::source is an index into this list.
    const std::vector<Source> sources = { { "motionField", 11 }, { "physField", 22 }, { "maskField", 33 },
                                          { "stateTex", 44 }, { "preTex", 55 }, { "inputTexture", 66 } };
    std::vector<std::vector<std::uint8_t>> pixels;
    std::vector<host::GlTexture> textures;
    for (const Source& s : sources) {
        pixels.push_back(IndexedPixels(2, 1, s.tag));
        textures.push_back(Texture(2, 1, pixels.back()));
        ASSERT_TRUE(textures.back().Valid());
    }
    // Expression, source, and the order of the source's channels in the result.
    struct Accessor {
        const char* expression;
        std::size_t source;
        std::array<int, 4> channels;
    };
    // In the second entry inertiaD fills the first two components from blue and alpha, and bodyVel
    // the last two from red and green. For the right texel of physField, with bytes (50, 10, 22,
    // 255), the expected result is (22, 255, 50, 10) / 255.
    const std::vector<Accessor> accessors = {
        { "motionAt( arg0.xy )", 0, { 0, 1, 2, 3 } },
        { "vec4( inertiaD( arg0.xy ), bodyVel( arg0.xy ) )", 1, { 2, 3, 0, 1 } },
        { "field( arg0.xy )", 2, { 0, 1, 2, 3 } },
        { "stateAt( arg0.xy )", 3, { 0, 1, 2, 3 } },
        { "preAt( arg0.xy )", 4, { 0, 1, 2, 3 } },
        { "srcPM( arg0.xy )", 5, { 0, 1, 2, 3 } },
    };
    struct Where {
        float x;
        int texel;
    };
    std::vector<std::string> expressions;
    std::vector<GlslPoint> points;
    std::vector<Vec4> expected;
    for (const Accessor& a : accessors)
        for (const Where& w : { Where{ 0.25f, 0 }, Where{ 0.75f, 1 }, Where{ 1.7f, 1 }, Where{ -0.8f, 0 } }) {
            // Expressions, points and expected values grow together, one entry per accessor and
            // position, so that expression i is evaluated at point i.
            expressions.push_back(a.expression);
            points.push_back(Point({ w.x, 0.5f }));
            const Vec4 t = Texel(pixels[a.source], 2, w.texel, 0);
            expected.push_back({ t[static_cast<std::size_t>(a.channels[0])], t[static_cast<std::size_t>(a.channels[1])],
                t[static_cast<std::size_t>(a.channels[2])], t[static_cast<std::size_t>(a.channels[3])] });
        }
    GlslEvaluator evaluator = GlslEvaluator::FromExpressions(expressions);
    // All six textures are bound at once, so an accessor that samples the wrong one returns
    // another source's blue tag.
    for (std::size_t s = 0; s < sources.size(); ++s)
        evaluator.BindTexture(sources[s].sampler, textures[s].Handle());
    const std::vector<Vec4> r = Evaluate(evaluator, points);
    ASSERT_EQ(r.size(), points.size());
    for (std::size_t i = 0; i < r.size(); ++i)
        EXPECT_TRUE(Near(r[i], expected[i], 1e-6f)) << expressions[i] << " at x = " << points[i].arg0[0];
}

} // namespace
} // namespace fx::test
