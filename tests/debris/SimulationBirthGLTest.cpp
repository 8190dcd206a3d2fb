// Births: where pieces may be cut from the picture, how often, and the whole
// state a new piece starts with, against the reference.
//
// The hashes that pick the birth test and the candidate points are chaotic
// in their last bit: the program evaluates them exactly as written, so the
// GPU agrees with the single-precision reference. Still, the scenes are built
// so that nothing hinges on a rounding step: fields constant or linear where
// pieces are born, region borders checked with a margin of a texel, and a
// birth decision compared with the reference only when its hash lies clear of
// the threshold.
#include "tests/debris/SimulationFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace fx::test {
namespace {

using debrisref::H21;
using debrisref::Piece;

constexpr float kHashMargin = 2e-3f;

class DebrisBirthGLTest : public DebrisSimGLTest {
protected:
    // Solid, moving and on the outline everywhere: the first candidate is
    // always taken. The wide blur rises along x from 0.38 to 0.62, so the
    // outward normal points to -x; the body moves right and a little up.
    void AcceptEverywhere()
    {
        for (int y = 0; y < kFieldH; ++y)
            for (int x = 0; x < kFieldW; ++x) {
                const float s = (static_cast<float>(x) + 0.5f) / kFieldW;
                colour.At(x, y) = { 0.4f, 0.2f, 0.7f, 1.0f };
                field.At(x, y) = { 1.0f, 0.7f, 0.38f + 0.24f * s, 0.3f };
                physics.At(x, y) = { 0.3f, 0.1f, 0.0f, 0.0f };
                motion.At(x, y) = { 1.0f, 0.0f, 0.0f, 0.0f };
            }
    }

    // Frames from fresh, dead pieces over a run of seeds; for each, the
    // pieces whose birth test is clear of the threshold must agree in being
    // born and, when born, in their whole state.
    int ExpectBirthsMatch(int frames, float tol, const std::string& what,
        const std::function<void(const Piece&)>& eachBorn = [](const Piece&) {})
    {
        int born = 0;
        for (int f = 0; f < frames; ++f) {
            u.seed = debris::DebrisSeed(static_cast<uint32_t>(100 + 37 * f));
            pieces.assign(kPieces, Piece{});
            const Frame frame = Advance();
            for (int i = 0; i < kPieces; ++i) {
                const Piece& g = frame.gpu[static_cast<std::size_t>(i)];
                const Piece& r = frame.ref[static_cast<std::size_t>(i)];
                const float h = H21(static_cast<float>(i), u.seed);
                if (std::fabs(h - debrisref::BirthChance(u)) < kHashMargin)
                    continue;
                const std::string at = what + ", seed " + std::to_string(u.seed) + ", piece " + std::to_string(i);
                EXPECT_EQ(g.spawned, r.spawned) << at;
                EXPECT_EQ(g.life, r.life) << at;
                if (g.spawned == 1.0f)
                    eachBorn(g);
                if (g.spawned == 1.0f && r.spawned == 1.0f) {
                    ++born;
                    ExpectPieceNear(g, r, tol, at);
                }
            }
        }
        return born;
    }
};

TEST_F(DebrisBirthGLTest, ANewPieceStartsWithTheReferenceStateForEveryMaterial)
{
    AcceptEverywhere();
    for (int row = 0; row < debris::kMaterialCount; ++row) {
        u.row = debris::kMaterialPresets[row];
        u.amount = 0.8f;
        const int born = ExpectBirthsMatch(4, 1e-6f, "row " + std::to_string(row));
        EXPECT_GT(born, 20) << "row " << row;
    }
}

// Born pieces that were tested for birth, whatever the candidates did.
struct BirthCount {
    int tried = 0;
    int born = 0;
    int drips = 0;
};

TEST_F(DebrisBirthGLTest, PiecesAreCutOnlyFromSolidMovingPartsNearTheOutline)
{
    // Left of x 0.5 the picture is solid (alpha 1), right of it 55 % opaque;
    // above y 0.5 it moves (motion 1), below it does not (0.2); left of x 0.25
    // the body stands still. The wide blur rises with y, so the outline band
    // (edge >= 0.35) is 0.175 < y < 0.825. Pieces may start only in
    // 0.25 .. 0.5 x 0.5 .. 0.825; a texel of margin covers linear filtering.
    for (int y = 0; y < kFieldH; ++y)
        for (int x = 0; x < kFieldW; ++x) {
            const float sx = (static_cast<float>(x) + 0.5f) / kFieldW;
            const float sy = (static_cast<float>(y) + 0.5f) / kFieldH;
            colour.At(x, y) = { 0.5f, 0.5f, 0.5f, sx < 0.5f ? 1.0f : 0.55f };
            motion.At(x, y) = { sy > 0.5f ? 1.0f : 0.2f, 0.0f, 0.0f, 0.0f };
            physics.At(x, y) = { sx > 0.25f ? 0.4f : 0.0f, 0.0f, 0.0f, 0.0f };
            field.At(x, y) = { 1.0f, 0.8f, sy, 0.2f };
        }
    u.row = debris::kMaterialPresets[debris::kSolid];
    u.amount = 1.0f;
    const float mx = 1.0f / kFieldW, my = 1.0f / kFieldH;
    int born = 0, referenceBorn = 0, inside = 0;
    for (int f = 0; f < 40; ++f) {
        u.seed = debris::DebrisSeed(static_cast<uint32_t>(1 + 251 * f));
        pieces.assign(kPieces, Piece{});
        const Frame frame = Advance();
        for (int i = 0; i < kPieces; ++i) {
            referenceBorn += frame.ref[static_cast<std::size_t>(i)].spawned == 1.0f;
            const Piece& p = frame.gpu[static_cast<std::size_t>(i)];
            if (p.spawned != 1.0f)
                continue;
            ++born;
            EXPECT_GE(p.pos.x, 0.25f - mx) << "still part";
            EXPECT_LE(p.pos.x, 0.5f + mx) << "not solid enough";
            EXPECT_GE(p.pos.y, 0.5f - my) << "no motion";
            EXPECT_LE(p.pos.y, 0.825f + my) << "off the outline";
            inside += p.pos.x > 0.25f + mx && p.pos.x < 0.5f - mx && p.pos.y > 0.5f + my && p.pos.y < 0.825f - my;
        }
    }
    EXPECT_GT(born, 100);
    EXPECT_GT(inside, born / 2) << "most pieces start well inside the region";
    EXPECT_NEAR(born, referenceBorn, 3);
}

TEST_F(DebrisBirthGLTest, ScenesThatOfferNoPieceShedNothing)
{
    struct Case {
        const char* name;
        float alpha, motionValue, wideBlur;
        bool useMotion;
        bool expectBirths;
    };
    const Case cases[] = {
        { "everything allows births", 1.0f, 1.0f, 0.5f, true, true },
        { "picture nowhere 60 % opaque", 0.58f, 1.0f, 0.5f, true, false },
        { "no motion", 1.0f, 0.25f, 0.5f, true, false },
        { "motion not measured is not read", 1.0f, 0.25f, 0.5f, false, true },
        { "far from the outline", 1.0f, 1.0f, 0.85f, true, false },
    };
    u.row = debris::kMaterialPresets[debris::kFragment];
    u.amount = 1.0f;
    for (const Case& c : cases) {
        for (int y = 0; y < kFieldH; ++y)
            for (int x = 0; x < kFieldW; ++x) {
                colour.At(x, y) = { 0.3f, 0.3f, 0.3f, c.alpha };
                motion.At(x, y) = { c.motionValue, 0.0f, 0.0f, 0.0f };
                physics.At(x, y) = { 0.3f, -0.2f, 0.0f, 0.0f };
                field.At(x, y) = { 1.0f, 0.8f, c.wideBlur, 0.2f };
            }
        u.useMotion = c.useMotion;
        int born = 0;
        for (int f = 0; f < 4; ++f) {
            u.seed = debris::DebrisSeed(static_cast<uint32_t>(7 + f));
            pieces.assign(kPieces, Piece{});
            for (const Piece& p : Advance().gpu)
                born += p.spawned == 1.0f;
        }
        if (c.expectBirths)
            EXPECT_GT(born, 100) << c.name;
        else
            EXPECT_EQ(born, 0) << c.name;
    }
}

TEST_F(DebrisBirthGLTest, AStillBodyShedsOnlyDripsOfWaterAndViscousFromEdgesFacingDown)
{
    struct Case {
        debris::MaterialRow row;
        bool edgeFacesDown;
        bool expectDrips;
    };
    const Case cases[] = {
        { debris::kWater, true, true },
        { debris::kViscous, true, true },
        { debris::kWater, false, false },
        { debris::kSolid, true, false },
        { debris::kSandDust, true, false },
    };
    for (const Case& c : cases) {
        // The wide blur rises towards the body: upwards for an edge facing down.
        for (int y = 0; y < kFieldH; ++y)
            for (int x = 0; x < kFieldW; ++x) {
                const float sy = (static_cast<float>(y) + 0.5f) / kFieldH;
                colour.At(x, y) = { 0.2f, 0.4f, 0.9f, 1.0f };
                motion.At(x, y) = { 1.0f, 0.0f, 0.0f, 0.0f };
                physics.At(x, y) = { 0.05f, 0.02f, 0.0f, 0.0f }; // below 0.15 true speed
                field.At(x, y) = { 1.0f, 0.8f, c.edgeFacesDown ? 0.3f + 0.4f * sy : 0.7f - 0.4f * sy, 0.2f };
            }
        u.row = debris::kMaterialPresets[c.row];
        u.amount = 1.0f;
        const std::string what = "row " + std::to_string(c.row) + (c.edgeFacesDown ? ", edge down" : ", edge up");
        const int born = ExpectBirthsMatch(12, 1e-5f, what, [&](const Piece& p) {
            EXPECT_EQ(p.vel.x, 0.0f) << what;
            EXPECT_EQ(p.vel.y, -0.05f) << what;
            EXPECT_EQ(p.vz, 0.0f) << what;
        });
        if (c.expectDrips) {
            EXPECT_GT(born, 5) << what;
            // A drip is taken only a quarter of the times a candidate offers one.
            EXPECT_LT(born, 12 * kPieces * 0.95 * 0.5) << what;
        } else {
            EXPECT_EQ(born, 0) << what;
        }
    }
}

TEST_F(DebrisBirthGLTest, BirthChanceFollowsAmountAndSpawnRateUpToNinetyFivePercent)
{
    struct Case {
        debris::MaterialRow row;
        float amount;
        float chance;
    };
    const Case cases[] = {
        { debris::kSandDust, 1.0f, 0.95f }, // 1.8 capped
        { debris::kSolid, 0.5f, 0.3f },
        { debris::kWater, 0.25f, 0.33f },
        { debris::kFragment, 0.0f, 0.0f },
    };
    AcceptEverywhere();
    for (const Case& c : cases) {
        u.row = debris::kMaterialPresets[c.row];
        u.amount = c.amount;
        int above = 0, below = 0;
        for (int f = 0; f < 10; ++f) {
            u.seed = debris::DebrisSeed(static_cast<uint32_t>(3 + 97 * f));
            pieces.assign(kPieces, Piece{});
            const Pieces born = Advance().gpu;
            for (int i = 0; i < kPieces; ++i) {
                const float h = H21(static_cast<float>(i), u.seed);
                if (std::fabs(h - c.chance) < kHashMargin)
                    continue;
                const bool expected = h < c.chance;
                (expected ? below : above) += 1;
                EXPECT_EQ(born[static_cast<std::size_t>(i)].spawned == 1.0f, expected)
                    << "row " << c.row << ", amount " << c.amount << ", piece " << i << ", hash " << h;
            }
        }
        if (c.chance > 0.0f) {
            EXPECT_GT(below, 0) << "row " << c.row;
        }
        EXPECT_GT(above, 0) << "row " << c.row << ": some pieces must stay dead";
    }
}

TEST_F(DebrisBirthGLTest, WithoutInertiaNewPiecesMoveOnlyByTheirJitter)
{
    AcceptEverywhere();
    u.row = debris::kMaterialPresets[debris::kSolid];
    u.amount = 1.0f;
    u.inertia = 0.0f;
    // Body velocity (0.3, 0.1) x 1.6: true speed 0.87, so strong is 0.763.
    const float strong = debrisref::Smoothstep(0.15f, 1.2f, std::hypot(0.48f * u.aspect, 0.16f));
    const float sMid = (u.row.mSizeMin + u.row.mSizeMax) / 2.0f;
    const int born = ExpectBirthsMatch(6, 1e-5f, "inertia 0", [&](const Piece& p) {
        const float mass = std::sqrt(std::clamp(p.size / sMid, 0.4f, 2.5f));
        EXPECT_LE(std::fabs(p.vel.x), 0.07f * (0.5f + strong) / u.aspect / mass + 1e-6f);
        EXPECT_LE(std::fabs(p.vel.y), 0.07f * (0.5f + strong) / mass + 1e-6f);
        EXPECT_EQ(p.vz, 0.0f);
    });
    EXPECT_GT(born, 100);
}

} // namespace
} // namespace fx::test
