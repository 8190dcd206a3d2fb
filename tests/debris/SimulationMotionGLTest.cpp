// Live pieces: drag, the floor, the frame's sides, the moving body and the
// bounds, each against the reference step and against what the behaviour
// must come to (the exact drag solution, a piece at rest on the floor, a
// death beyond the bounds).
#include "tests/debris/SimulationFixture.h"

#include <cmath>
#include <string>

namespace fx::test {
namespace {

using debrisref::Piece;

constexpr float kTol = 2e-5f;

class DebrisMotionGLTest : public DebrisSimGLTest {
protected:
    void SetUp() override
    {
        DebrisSimGLTest::SetUp();
        u.amount = 0.0f; // no births: only the pieces put in move
        u.seed = 17.0f;
    }

    static Piece Live(float x, float y, float vx, float vy, float grav, float size)
    {
        Piece p;
        p.pos = { x, y };
        p.vel = { vx, vy };
        p.life = 1.0f;
        p.grav = grav;
        p.size = size;
        p.lifeS = 1.4f;
        return p;
    }

    // Frames until the piece in `slot` dies or `frames` pass, each compared
    // with the reference; returns the last live state.
    Piece Follow(int slot, int frames, const std::string& what)
    {
        Piece last = pieces[static_cast<std::size_t>(slot)];
        for (int f = 0; f < frames; ++f) {
            const Frame frame = Advance();
            ExpectPieceNear(frame.gpu[static_cast<std::size_t>(slot)], frame.ref[static_cast<std::size_t>(slot)], kTol,
                what + ", frame " + std::to_string(f));
            // Go on from the reference so the comparison stays one step deep.
            pieces = frame.ref;
            if (pieces[static_cast<std::size_t>(slot)].life == 0.0f)
                break;
            last = pieces[static_cast<std::size_t>(slot)];
        }
        return last;
    }
};

TEST_F(DebrisMotionGLTest, AFreePieceFollowsTheExactDragSolution)
{
    u.ground = 0.0f;
    // Sizes below, at and above the range the drag constant follows.
    const float sizes[] = { 0.002f, 0.025f, 0.3f };
    for (debris::MaterialRow row : { debris::kSolid, debris::kLeafPaper, debris::kSparks }) {
        u.row = debris::kMaterialPresets[row];
        const float sMid = (u.row.mSizeMin + u.row.mSizeMax) / 2.0f;
        pieces.assign(kPieces, Piece{});
        for (int s = 0; s < 3; ++s)
            pieces[static_cast<std::size_t>(30 * s + 3)] = Live(0.5f, 0.8f, 0.3f, 1.2f, 2.0f, sizes[s]);
        const int frames = 24;
        for (int f = 0; f < frames; ++f) {
            const Frame frame = Advance();
            for (int s = 0; s < 3; ++s)
                ExpectPieceNear(frame.gpu[static_cast<std::size_t>(30 * s + 3)],
                    frame.ref[static_cast<std::size_t>(30 * s + 3)], kTol, "row " + std::to_string(row));
        }
        // After t seconds, whatever the frame steps: v = g + (u - g) e^(-t / tau)
        // and x = x0 + g t + (u - g) tau (1 - e^(-t / tau)).
        const double t = frames * static_cast<double>(u.dt);
        for (int s = 0; s < 3; ++s) {
            const Piece& p = pieces[static_cast<std::size_t>(30 * s + 3)];
            const double tau = u.row.mTau * std::clamp(static_cast<double>(sizes[s] / sMid), 0.35, 2.8);
            const double g = -2.0 * tau;
            const double e = std::exp(-t / tau);
            const std::string what = "row " + std::to_string(row) + ", size " + std::to_string(sizes[s]);
            // Single precision over 24 steps: a few 1e-4 at most.
            EXPECT_NEAR(p.vel.x, 0.3 * e, 4e-4) << what;
            EXPECT_NEAR(p.vel.y, g + (1.2 - g) * e, 4e-4) << what;
            EXPECT_NEAR(p.pos.x, 0.5 + 0.3 * tau * (1.0 - e), 4e-4) << what;
            EXPECT_NEAR(p.pos.y, 0.8 + g * t + (1.2 - g) * tau * (1.0 - e), 4e-4) << what;
            EXPECT_NEAR(p.life, 1.0 - t / (u.row.mLife * 1.4), 1e-5) << what;
        }
    }
}

TEST_F(DebrisMotionGLTest, TurbulenceKicksEveryPieceItsOwnWay)
{
    u.row = debris::kMaterialPresets[debris::kGasFire];
    u.ground = 0.0f;
    for (int i = 0; i < kPieces; ++i)
        pieces[static_cast<std::size_t>(i)] = Live(0.5f, 0.5f, 0.0f, 0.0f, -0.9f, 0.03f);
    const Frame frame = Advance();
    for (int i = 0; i < kPieces; ++i)
        ExpectPieceNear(frame.gpu[static_cast<std::size_t>(i)], frame.ref[static_cast<std::size_t>(i)], kTol,
            "piece " + std::to_string(i));
    EXPECT_NE(frame.gpu[0].vel.x, frame.gpu[1].vel.x);
}

TEST_F(DebrisMotionGLTest, AFallingPieceComesToRestLyingOnTheFloor)
{
    u.row = debris::kMaterialPresets[debris::kSolid];
    Piece p = Live(0.4f, 0.3f, 0.2f, 0.0f, 4.9f, 0.02f);
    p.tilt = 2.0f;
    p.tspd = 1.0f;
    p.spin = 3.0f;
    pieces[7] = p;
    bool bounced = false;
    for (int f = 0; f < 150; ++f) {
        const Frame frame = Advance();
        ExpectPieceNear(frame.gpu[7], frame.ref[7], kTol, "frame " + std::to_string(f));
        bounced = bounced || frame.gpu[7].vel.y > 0.5f;
        pieces = frame.ref;
    }
    const Piece& rest = pieces[7];
    EXPECT_TRUE(bounced);
    EXPECT_GT(rest.life, 0.0f);
    EXPECT_EQ(rest.pos.y, 0.03f + 0.02f * 0.5f);
    EXPECT_EQ(rest.vel.y, 0.0f);
    EXPECT_NEAR(rest.vel.x, 0.0f, 1e-4f);
    const float turns = rest.tilt / 3.14159f;
    EXPECT_NEAR(turns, std::round(turns), 1e-3f) << "lies flat: tilt " << rest.tilt;
}

TEST_F(DebrisMotionGLTest, FloorBouncesBelowSixHundredthsAreCut)
{
    u.row = debris::kMaterialPresets[debris::kSolid]; // restitution 0.45
    struct Case {
        float vy;
        bool settles;
    };
    for (const Case c : { Case{ -0.12f, true }, Case{ -0.2f, false }, Case{ -1.0f, false } }) {
        pieces.assign(kPieces, Piece{});
        pieces[0] = Live(0.5f, 0.0405f, 0.1f, c.vy, 0.1f, 0.02f);
        const Frame frame = Advance();
        ExpectPieceNear(frame.gpu[0], frame.ref[0], kTol, "vy " + std::to_string(c.vy));
        EXPECT_EQ(frame.gpu[0].pos.y, 0.04f);
        if (c.settles)
            EXPECT_EQ(frame.gpu[0].vel.y, 0.0f) << c.vy;
        else
            EXPECT_NEAR(frame.gpu[0].vel.y, -0.45f * c.vy, 0.01f) << c.vy;
    }
}

TEST_F(DebrisMotionGLTest, SideWallsReflectWithTheMaterialsRestitution)
{
    u.ground = 0.0f;
    for (debris::MaterialRow row : { debris::kSolid, debris::kSandDust, debris::kViscous }) {
        u.row = debris::kMaterialPresets[row];
        pieces.assign(kPieces, Piece{});
        pieces[10] = Live(0.995f, 0.5f, 1.5f, 0.0f, 0.1f, 0.02f);
        pieces[20] = Live(0.004f, 0.5f, -1.0f, 0.0f, 0.1f, 0.02f);
        debrisref::Uniforms noWalls = u;
        noWalls.collide = 0.0f;
        const Pieces before = pieces;
        const Frame frame = Advance();
        const std::string what = "row " + std::to_string(row);
        for (int slot : { 10, 20 }) {
            const Piece& g = frame.gpu[static_cast<std::size_t>(slot)];
            ExpectPieceNear(g, frame.ref[static_cast<std::size_t>(slot)], kTol, what);
            const Piece unhindered = debrisref::Step(before[static_cast<std::size_t>(slot)], slot, noWalls, Scene());
            EXPECT_EQ(g.pos.x, slot == 10 ? 1.0f : 0.0f) << what;
            EXPECT_NEAR(g.vel.x, -u.row.mRest * unhindered.vel.x, 1e-5f) << what;
        }
    }
}

// The body: mask 1 everywhere, soft blur 0.8, the wide blur falling to the
// upper right so the outward normal points there; the body moves.
class DebrisBodyGLTest : public DebrisMotionGLTest {
protected:
    void SetUp() override
    {
        DebrisMotionGLTest::SetUp();
        u.row = debris::kMaterialPresets[debris::kSolid];
        u.ground = 0.0f;
        for (int y = 0; y < kFieldH; ++y)
            for (int x = 0; x < kFieldW; ++x) {
                const float sx = (static_cast<float>(x) + 0.5f) / kFieldW;
                const float sy = (static_cast<float>(y) + 0.5f) / kFieldH;
                field.At(x, y) = { 1.0f, 0.8f, 0.9f - 0.45f * sx - 0.15f * sy, 0.3f };
                physics.At(x, y) = { 0.1f, -0.05f, 0.0f, 0.0f };
            }
    }

    // A piece at the centre, old enough to collide, at the body's depth.
    static Piece InBody(float vx, float vy)
    {
        Piece p = Live(0.5f, 0.5f, vx, vy, 0.1f, 0.02f);
        p.life = 0.5f;
        p.z = 0.1f;
        p.spin = 1.0f;
        p.tspd = 0.5f;
        return p;
    }
};

TEST_F(DebrisBodyGLTest, PiecesBounceOffAndArePushedOutOfTheMovingBody)
{
    struct Case {
        const char* name;
        Piece piece;
        float collide;
        float mask;
        bool collides;
    };
    Piece young = InBody(-0.8f, -0.3f);
    young.life = 0.97f; // 0.066 s old
    Piece deep = InBody(-0.8f, -0.3f);
    deep.z = 0.3f;
    const Case cases[] = {
        { "moving in", InBody(-0.8f, -0.3f), 1.0f, 1.0f, true },
        { "grazing", InBody(-0.2f, 0.9f), 1.0f, 1.0f, true },
        { "moving out: pushed only", InBody(0.8f, 0.3f), 1.0f, 1.0f, true },
        { "half Collide", InBody(-0.8f, -0.3f), 0.5f, 1.0f, true },
        { "no Collide", InBody(-0.8f, -0.3f), 0.0f, 1.0f, false },
        { "too young", young, 1.0f, 1.0f, false },
        { "too far in depth", deep, 1.0f, 1.0f, false },
        { "outside the body", InBody(-0.8f, -0.3f), 1.0f, 0.45f, false },
    };
    for (const Case& c : cases) {
        SetChannel(field, 0, c.mask);
        u.collide = c.collide;
        pieces.assign(kPieces, Piece{});
        pieces[40] = c.piece;
        const Frame frame = Advance();
        ExpectPieceNear(frame.gpu[40], frame.ref[40], kTol, c.name);

        // The same step with nothing to collide with.
        debrisref::Uniforms free = u;
        free.collide = 0.0f;
        const Piece unhindered = debrisref::Step(c.piece, 40, free, Scene());
        if (c.collides) {
            // Pushed out along the normal by (0.8 - 0.5) x 0.03 + 0.004, times
            // Collide; the normal is true to the picture, the step in uv.
            const float nx = 0.45f / u.aspect, ny = 0.15f, len = std::hypot(nx, ny);
            const float push = 0.013f * c.collide;
            EXPECT_NEAR(frame.gpu[40].pos.x - unhindered.pos.x, nx / len / u.aspect * push, 1e-4f) << c.name;
            EXPECT_NEAR(frame.gpu[40].pos.y - unhindered.pos.y, ny / len * push, 1e-4f) << c.name;
        } else {
            ExpectPieceNear(frame.gpu[40], unhindered, kTol, std::string(c.name) + " against the free step");
        }
    }
}

TEST_F(DebrisBodyGLTest, PiecesMeetingTheBodyLeaveWithItsMomentum)
{
    // Moving straight into the surface with the body at rest: the normal part
    // reverses with mRest, the tangential part keeps 1 - mFric.
    physics = FloatImage(kFieldW, kFieldH);
    pieces[5] = InBody(-0.8f, -0.3f);
    const Frame frame = Advance();
    ExpectPieceNear(frame.gpu[5], frame.ref[5], kTol, "at rest");
    const float nx = 0.45f / u.aspect, ny = 0.15f, len = std::hypot(nx, ny);
    const float vnAfter = (frame.gpu[5].vel.x * u.aspect * nx + frame.gpu[5].vel.y * ny) / len;
    EXPECT_GT(vnAfter, 0.0f) << "moves away from the surface";

    // With the body moving fast, a piece at rest is carried along.
    physics = FloatImage(kFieldW, kFieldH, { 0.6f, 0.2f, 0.0f, 0.0f });
    pieces.assign(kPieces, Piece{});
    pieces[5] = InBody(0.0f, 0.0f);
    const Frame carried = Advance();
    ExpectPieceNear(carried.gpu[5], carried.ref[5], kTol, "carried");
    EXPECT_GT(carried.gpu[5].vel.x, 0.5f);
}

TEST_F(DebrisMotionGLTest, PiecesDieWhereTheyLeaveTheFrame)
{
    struct Case {
        const char* name;
        debris::MaterialRow row;
        float collide, ground;
        Piece piece;
        int side; // 0 left, 1 right, 2 below, 3 above
    };
    const Case cases[] = {
        { "no Collide: out through the side", debris::kSolid, 0.0f, 1.0f, Live(0.8f, 0.6f, 1.5f, 2.0f, 0.1f, 0.02f), 1 },
        { "Light never collides", debris::kLight, 1.0f, 1.0f, Live(0.2f, 0.6f, -1.5f, 0.5f, 0.1f, 0.02f), 0 },
        { "no floor: falls out", debris::kSolid, 1.0f, 0.5f, Live(0.5f, 0.2f, 0.0f, 0.0f, 4.9f, 0.02f), 2 },
        { "Gas Fire rises", debris::kGasFire, 1.0f, 1.0f, Live(0.5f, 0.9f, 0.0f, 0.0f, -0.9f, 0.03f), 3 },
    };
    for (const Case& c : cases) {
        u.row = debris::kMaterialPresets[c.row];
        u.collide = c.collide;
        u.ground = c.ground;
        pieces.assign(kPieces, Piece{});
        pieces[60] = c.piece;
        pieces[60].lifeS = 1.4f;
        Piece last = Follow(60, 400, c.name);
        ASSERT_EQ(pieces[60].life, 0.0f) << c.name << ": still alive";
        const Piece& dead = pieces[60];
        switch (c.side) {
        case 0: EXPECT_LT(dead.pos.x, -0.2f) << c.name; break;
        case 1: EXPECT_GT(dead.pos.x, 1.2f) << c.name; break;
        case 2: EXPECT_LT(dead.pos.y, -0.2f) << c.name; break;
        default: EXPECT_GT(dead.pos.y, 1.35f) << c.name; break;
        }
        EXPECT_GT(last.life, 0.2f) << c.name << ": died of the bounds, not of age";
    }
}

} // namespace
} // namespace fx::test
