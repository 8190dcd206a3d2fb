// What the shape models look like, checked on the picture itself rather than
// only against the reference: the Digital pixel square and its blinking, the
// Light twinkle and its push towards white, the half-additive unlit gas, the
// contact shadow on the floor band, and growth and fading at the end of life.
#include "tests/debris/DebrisDrawFixture.h"

#include <cmath>

namespace fx::test {
namespace {

using debrisref::Piece;

constexpr int kW = 160;
constexpr int kH = 90;
constexpr float kAspect = 16.0f / 9.0f;

DebrisScene OverTransparent(int row, float ptime)
{
    DebrisScene scene;
    scene.fx = Flat(64, 36, { 0.0f, 0.0f, 0.0f, 0.0f });
    scene.atlas = PatternAtlas();
    scene.uniforms = UniformsOf(debris::kMaterialPresets[row], ptime);
    return scene;
}

struct Coverage {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
    float peak = 0.0f;
};

Coverage CoverageOf(const FloatImage& image, float threshold)
{
    Coverage c;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float a = image.At(x, y)[3];
            c.peak = std::max(c.peak, a);
            if (a <= threshold)
                continue;
            c.x0 = std::min(c.x0, x);
            c.y0 = std::min(c.y0, y);
            c.x1 = std::max(c.x1, x);
            c.y1 = std::max(c.y1, y);
            ++c.count;
        }
    return c;
}

float MaxDifference(const FloatImage& a, const FloatImage& b)
{
    float d = 0.0f;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (std::size_t c = 0; c < 4; ++c)
                d = std::max(d, std::fabs(a.At(x, y)[c] - b.At(x, y)[c]));
    return d;
}

void ExpectMatchesReference(const FloatImage& gpu, const DebrisScene& scene)
{
    const Comparison cmp = CompareWithReference(gpu, scene);
    EXPECT_TRUE(cmp.ok) << cmp.where << " worst " << cmp.worst;
}

// A clock in a 1/15 s slot where piece i shows, well away from the blink threshold.
float VisibleSlotTime(int piece)
{
    for (int slot = 0;; ++slot)
        if (debrisref::H21(static_cast<float>(piece), static_cast<float>(slot)) > 0.25f)
            return (static_cast<float>(slot) + 0.5f) / 15.0f;
}

TEST_F(DebrisDrawGLTest, DigitalPiecesAreUprightSquaresOnAGridOfTheirOwnSize)
{
    const int i = 10;
    DebrisScene scene = OverTransparent(debris::kDigital, VisibleSlotTime(i));
    const float size = 0.05f;
    Piece p = LivePiece(0.503f, 0.52f, size, 4.2f);
    p.ang = 0.6f; // not rotated all the same
    p.vx = 0.3f;  // and neither blurred nor fluttered
    scene.pieces[i] = p;
    const FloatImage gpu = Draw(scene, kW, kH);
    ExpectMatchesReference(gpu, scene);

    const Coverage c = CoverageOf(gpu, 0.02f);
    ASSERT_GT(c.count, 0);
    const int w = c.x1 - c.x0 + 1;
    const int h = c.y1 - c.y0 + 1;
    EXPECT_EQ(c.count, w * h) << "a filled box";
    EXPECT_NEAR(w, h, 1) << "square on screen";
    EXPECT_NEAR(static_cast<float>(h), 1.4f * size * kH, 1.0f);
    // The centre lies on the grid of the piece's size in frame heights.
    const float snappedX = (std::floor(0.503f * kAspect / size) + 0.5f) * size;
    const float snappedY = (std::floor(0.52f / size) + 0.5f) * size;
    EXPECT_NEAR(0.5f * static_cast<float>(c.x0 + c.x1 + 1), snappedX * kH, 0.6f);
    EXPECT_NEAR(0.5f * static_cast<float>(c.y0 + c.y1 + 1), snappedY * kH, 0.6f);

    // Anywhere in the same grid cell the piece is drawn at the same place.
    scene.pieces[i].x -= 0.01f;
    ASSERT_EQ(std::floor(scene.pieces[i].x * kAspect / size), std::floor(0.503f * kAspect / size));
    EXPECT_LE(MaxDifference(Draw(scene, kW, kH), gpu), 1e-6f);
}

TEST_F(DebrisDrawGLTest, DigitalPiecesBlinkOutInAboutOneSlotInSix)
{
    const int i = 41;
    DebrisScene scene = OverTransparent(debris::kDigital, 0.0f);
    scene.pieces[i] = LivePiece(0.5f, 0.5f, 0.1f, 9.0f);
    const int slots = 150;
    int hidden = 0;
    for (int slot = 0; slot < slots; ++slot) {
        scene.uniforms.ptime = (static_cast<float>(slot) + 0.5f) / 15.0f;
        const bool shown = CoverageOf(Draw(scene, 32, 18), 0.1f).count > 0;
        hidden += shown ? 0 : 1;
        const float h = debrisref::H21(static_cast<float>(i), static_cast<float>(slot));
        if (std::fabs(h - 0.18f) > 1e-3f) { // the hash right at the threshold may round either way
            EXPECT_EQ(shown, h >= 0.18f) << "slot " << slot;
        }
    }
    EXPECT_GT(hidden, slots / 12);
    EXPECT_LT(hidden, slots * 3 / 10);
}

TEST_F(DebrisDrawGLTest, LightTwinklesItsCoreNotItsHaloAndGlowsTowardsWhite)
{
    const int i = 7;
    DebrisScene scene = OverTransparent(debris::kLight, 0.0f);
    scene.atlas = Flat(384, 256, { 1.0f, 0.0f, 0.0f, 1.0f }); // a pure red picture
    const float size = 0.12f;
    scene.pieces[i] = LivePiece(0.5f, 0.5f, size, 0.0f);
    // With sd 0 the twinkle is 0.55 + 0.45 sin( 14 ptime ).
    scene.uniforms.ptime = 1.5f * 3.14159265f / 14.0f;
    const FloatImage dim = Draw(scene, kW, kH);
    ExpectMatchesReference(dim, scene);
    scene.uniforms.ptime = 0.5f * 3.14159265f / 14.0f;
    const FloatImage bright = Draw(scene, kW, kH);
    ExpectMatchesReference(bright, scene);

    const int cx = kW / 2;
    const int cy = kH / 2;
    const int core = static_cast<int>(0.25f * size * kH);   // |l| about 0.35 on the diagonal
    const int halo = static_cast<int>(0.707f * size * kH); // |l| about 1
    EXPECT_LT(dim.At(cx + core, cy + core)[0], 0.5f * bright.At(cx + core, cy + core)[0]);
    EXPECT_GT(bright.At(cx + halo, cy + halo)[0], 3.0f / 255.0f);
    EXPECT_NEAR(dim.At(cx + halo, cy + halo)[0], bright.At(cx + halo, cy + halo)[0], 1.0f / 255.0f);

    // Red pushed 35 % towards white: green and blue at 0.35 of red wherever
    // the glow is not clipped.
    int checked = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgba& px = bright.At(x, y);
            if (px[0] < 0.1f || px[3] > 0.98f)
                continue;
            EXPECT_NEAR(px[1] / px[0], 0.35f, 0.02f) << x << ", " << y;
            EXPECT_NEAR(px[2], px[1], 1e-4f);
            ++checked;
        }
    EXPECT_GT(checked, 20);
}

TEST_F(DebrisDrawGLTest, GasHalfGlowsHalfCompositesUnlit)
{
    const int i = 50;
    DebrisScene scene = OverTransparent(debris::kGasFire, 0.3f);
    scene.atlas = Flat(384, 256, { 0.5f, 0.4f, 0.3f, 1.0f });
    Piece p = LivePiece(0.5f, 0.5f, 0.05f, 2.5f);
    p.life = 0.8f;
    scene.pieces[i] = p;
    const auto render = [&](float additive, float tilt) {
        DebrisScene s = scene;
        s.uniforms.mAdditive = additive;
        s.pieces[i].tilt = tilt;
        return Draw(s, kW, kH);
    };
    const FloatImage half = render(0.5f, 0.0f);
    ExpectMatchesReference(half, scene);
    // Unlit: turning the piece out of the picture plane changes nothing; a
    // lit gas (mAdditive below one half) does change.
    EXPECT_LE(MaxDifference(render(0.5f, 1.2f), half), 1e-6f);
    EXPECT_GT(MaxDifference(render(0.45f, 1.2f), render(0.45f, 0.0f)), 0.02f);

    // Over nothing: a0 is the puff composited whole (lit, alpha = coverage),
    // a1 all glow (alpha = brightest channel); half and half gives
    // 0.5 a0 + 0.5 a1 (1 - 0.5 a0).
    const FloatImage whole = render(0.0f, 0.0f);
    const FloatImage glow = render(1.0f, 0.0f);
    for (const int dx : { 0, 3, -5 }) {
        const int x = kW / 2 + dx;
        const int y = kH / 2 - dx / 2;
        const float a0 = whole.At(x, y)[3];
        const float a1 = glow.At(x, y)[3];
        ASSERT_GT(a0, 0.05f);
        EXPECT_NEAR(half.At(x, y)[3], 0.5f * a0 + 0.5f * a1 * (1.0f - 0.5f * a0), 2.0f / 255.0f) << dx;
    }
}

TEST_F(DebrisDrawGLTest, PiecesNearTheFloorCastAShadowOnTheBottomBand)
{
    DebrisScene scene = OverTransparent(debris::kSandDust, 0.2f);
    const float size = 0.03f;
    scene.pieces[20] = LivePiece(0.5f, 0.1f, size, 1.0f);
    scene.pieces[21] = LivePiece(0.2f, 0.24f, size, 1.0f); // too high to cast one
    const FloatImage gpu = Draw(scene, kW, kH);
    ExpectMatchesReference(gpu, scene);

    const int band = static_cast<int>(0.08f * kH); // rows below uv.y 0.08
    const int line = static_cast<int>(0.03f * kH); // the shadow lies along uv.y 0.03
    const int cx = kW / 2;
    EXPECT_GT(gpu.At(cx, line)[3], 0.1f) << "under the piece";
    for (int y = 0; y < band - 2; ++y)
        EXPECT_EQ(gpu.At(cx, y)[0], 0.0f) << "shadow is black, row " << y;
    // Beside the piece, beyond its reach but within the shadow's spread.
    const int side = cx + static_cast<int>(2.0f * size * kH);
    EXPECT_GT(gpu.At(side, line)[3], 3.0f / 255.0f);
    for (int y = band + 1; y < band + 6; ++y)
        EXPECT_EQ(gpu.At(side, y)[3], 0.0f) << "above the band, row " << y;
    // Nothing under the high piece.
    for (int y = 0; y < band; ++y)
        EXPECT_EQ(gpu.At(static_cast<int>(0.2f * kW), y)[3], 0.0f) << "row " << y;
}

TEST_F(DebrisDrawGLTest, AtTheEndOfLifeAPieceGrowsSoftensAndFades)
{
    DebrisScene scene = OverTransparent(debris::kFragment, 0.2f);
    const auto at = [&](float life) {
        DebrisScene s = scene;
        Piece p = LivePiece(0.5f, 0.5f, 0.06f, 31.0f);
        p.life = life;
        s.pieces[64] = p;
        const FloatImage gpu = Draw(s, kW, kH);
        ExpectMatchesReference(gpu, s);
        return gpu;
    };
    const FloatImage young = at(1.0f);
    const FloatImage middle = at(0.5f);
    const FloatImage late = at(0.25f);
    const FloatImage last = at(0.08f);
    EXPECT_LE(MaxDifference(middle, young), 1e-6f) << "nothing changes in the first half of life";
    const Coverage c1 = CoverageOf(young, 0.01f);
    const Coverage c2 = CoverageOf(late, 0.01f);
    const Coverage c3 = CoverageOf(last, 0.01f);
    EXPECT_GT(c2.x1 - c2.x0, c1.x1 - c1.x0) << "grows";
    EXPECT_LT(c2.peak, 0.6f * c1.peak) << "fades";
    EXPECT_LT(c3.peak, 0.4f * c2.peak) << "ramps out in the last 30 %";
}

} // namespace
} // namespace fx::test
