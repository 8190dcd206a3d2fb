// What the host may send: amounts, inertia, Collide and Ground that are NaN,
// infinite or far out of range never put a non-finite value into the state;
// a NaN acts as the neutral value. And the seed sequence of the debris frames.
#include "tests/debris/SimulationFixture.h"

#include <cmath>
#include <limits>
#include <string>

namespace fx::test {
namespace {

using debrisref::Piece;

class DebrisLimitsGLTest : public DebrisSimGLTest {
protected:
    // Births possible nearly everywhere; the body fills the frame with its
    // outline facing the upper right, steep enough that filtering leaves its
    // normal alone; half the pieces alive, in every kind of contact.
    void SetUp() override
    {
        DebrisSimGLTest::SetUp();
        for (int y = 0; y < kFieldH; ++y)
            for (int x = 0; x < kFieldW; ++x) {
                const float sx = (static_cast<float>(x) + 0.5f) / kFieldW;
                const float sy = (static_cast<float>(y) + 0.5f) / kFieldH;
                colour.At(x, y) = { 0.4f, 0.2f, 0.7f, 1.0f };
                field.At(x, y) = { 1.0f, 0.8f, 0.85f - 0.4f * sx - 0.15f * sy, 0.3f };
                physics.At(x, y) = { 0.5f, 0.3f, 0.0f, 0.0f };
                motion.At(x, y) = { 1.0f, 0.0f, 0.0f, 0.0f };
            }
        for (int i = 0; i < kPieces; i += 2) {
            Piece& p = pieces[static_cast<std::size_t>(i)];
            const float s = static_cast<float>(i) / kPieces;
            p.pos = { s, 0.04f + 0.5f * s };
            p.vel = { (s - 0.5f) * 4.0f, -1.0f };
            p.life = 0.6f;
            p.grav = 4.9f;
            p.size = 0.02f;
            p.lifeS = 1.0f;
            p.z = 0.05f;
        }
    }
};

TEST_F(DebrisLimitsGLTest, HostValuesOutOfRangeNeverMakeTheStateNonFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = { nan, inf, -inf, 1e30f, -1e30f, 7.0f };
    const Pieces start = pieces;
    for (int which = 0; which < 4; ++which)
        for (float v : values)
            for (debris::MaterialRow row : { debris::kSolid, debris::kWater }) {
                u = debrisref::Uniforms{};
                u.row = debris::kMaterialPresets[row];
                float* const target[] = { &u.amount, &u.inertia, &u.collide, &u.ground };
                *target[which] = v;
                pieces = start;
                for (int f = 0; f < 3; ++f) {
                    u.seed = debris::DebrisSeed(static_cast<uint32_t>(f + 1));
                    Advance();
                    for (int i = 0; i < kPieces; ++i) {
                        const Piece& p = pieces[static_cast<std::size_t>(i)];
                        ASSERT_TRUE(AllFinite(p)) << "parameter " << which << " = " << v << ", row " << row
                                                  << ", frame " << f << ", piece " << i;
                        ASSERT_GE(p.life, 0.0f);
                    }
                }
            }
}

TEST_F(DebrisLimitsGLTest, NotANumberActsAsTheNeutralValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // amount -> no births, inertia -> 0, Collide -> 0, Ground -> 0.
    for (int which = 0; which < 4; ++which) {
        u = debrisref::Uniforms{};
        u.row = debris::kMaterialPresets[debris::kSolid];
        u.seed = 5.0f;
        float* const target[] = { &u.amount, &u.inertia, &u.collide, &u.ground };
        *target[which] = nan;
        const Pieces gpu = Draw(pieces);
        *target[which] = 0.0f;
        const Pieces ref = Reference(pieces);
        int born = 0;
        for (int i = 0; i < kPieces; ++i) {
            // Grazing contacts multiply the tangential speed by 40 into spin,
            // and with it the rounding of filtered texels: a loose tolerance,
            // far below what a NaN taken as anything but neutral would change.
            ExpectPieceNear(gpu[static_cast<std::size_t>(i)], ref[static_cast<std::size_t>(i)], 3e-3f,
                "parameter " + std::to_string(which) + ", piece " + std::to_string(i));
            born += gpu[static_cast<std::size_t>(i)].spawned == 1.0f;
        }
        if (which != 0) {
            EXPECT_GT(born, 5) << "parameter " << which;
        }
    }
}

TEST(DebrisSeed, RepeatsEveryDebrisFramesOf9973)
{
    EXPECT_EQ(debris::DebrisSeed(0), 1.0f);
    EXPECT_FLOAT_EQ(debris::DebrisSeed(1), 1.61803f);
    EXPECT_FLOAT_EQ(debris::DebrisSeed(9972), 9972.0f * 0.61803f + 1.0f);
    for (uint32_t n : { 0u, 1u, 500u, 9972u, 123456u, 4294957000u })
        EXPECT_EQ(debris::DebrisSeed(n), debris::DebrisSeed(n + 9973u)) << n;
    // Within one period every frame has its own seed.
    float previous = debris::DebrisSeed(0);
    for (uint32_t n = 1; n < 9973u; ++n) {
        const float seed = debris::DebrisSeed(n);
        ASSERT_GT(seed, previous) << n;
        previous = seed;
    }
    EXPECT_EQ(debris::DebrisSeed(9973u * 400000u), 1.0f);
}

} // namespace
} // namespace fx::test
