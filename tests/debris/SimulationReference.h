// The debris simulation evaluated on the CPU in single precision, written from
// its definition for the GPU tests to compare with: one piece's step, the
// birth search included, over fields sampled as GL samples them (linear,
// clamped to the edge). Nothing here is shared with the code under test.
#pragma once

#include "debris/MaterialPreset.h"
#include "tests/passes/PassTestKit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx::test::debrisref {

// Step moves one piece on by one frame. A live piece goes through StepLive; a dead one must first
// win a draw against BirthChance, after which TryCandidate tests points of the picture until one
// is accepted and Born fills the piece in from it. Every random number is H21 of the piece's index
// and the frame's seed, so equal inputs give equal results and nothing is kept between calls.
// Positions and velocities are in uv, with x scaled by the aspect wherever a true direction or
// length is needed.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return { a.x + b.x, a.y + b.y }; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return { a.x - b.x, a.y - b.y }; }
inline Vec2 operator*(Vec2 a, float s) { return { a.x * s, a.y * s }; }
inline Vec2 operator*(Vec2 a, Vec2 b) { return { a.x * b.x, a.y * b.y }; }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec2 a) { return std::sqrt(Dot(a, a)); }

// Floor, not truncation, keeps the result from going negative: Fract(-0.25) is 0.75.
inline float Fract(float x) { return x - std::floor(x); }

inline float Smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

inline float Mix(float a, float b, float t) { return a + (b - a) * t; }

// The arguments are not interchangeable, as each has its own multiplier, so H21(i, seed) and
// H21(seed, i) are different draws. H21(0, 0) is 0.
inline float H21(float a, float b)
{
    float px = Fract(a * 123.34f);
    float py = Fract(b * 456.21f);
    const float d = px * (px + 45.32f) + py * (py + 45.32f);
    px += d;
    py += d;
    return Fract(px * py);
}

// One piece: the four state texels by name.
struct Piece {
    Vec2 pos, vel;
    float life = 0.0f, grav = 0.0f, ang = 0.0f, spin = 0.0f;
    float size = 0.0f, sd = 0.0f, spawned = 0.0f, lifeS = 0.0f;
    float z = 0.0f, vz = 0.0f, tilt = 0.0f, tspd = 0.0f;

    // The order here is mirrored by FromTexels; change both together or fields swap places on the
    // way back.
    std::array<Rgba, 4> Texels() const
    {
        return { Rgba{ pos.x, pos.y, vel.x, vel.y }, Rgba{ life, grav, ang, spin }, Rgba{ size, sd, spawned, lifeS },
            Rgba{ z, vz, tilt, tspd } };
    }
    static Piece FromTexels(const Rgba& s0, const Rgba& s1, const Rgba& s2, const Rgba& s3)
    {
        Piece p;
        p.pos = { s0[0], s0[1] };
        p.vel = { s0[2], s0[3] };
        p.life = s1[0], p.grav = s1[1], p.ang = s1[2], p.spin = s1[3];
        p.size = s2[0], p.sd = s2[1], p.spawned = s2[2], p.lifeS = s2[3];
        p.z = s3[0], p.vz = s3[1], p.tilt = s3[2], p.tspd = s3[3];
        return p;
    }
};

// Linear filtering with clamp to edge: texel centres at (i + 0.5) / size.
inline Rgba Sample(const FloatImage& image, Vec2 uv)
{
    // With a width of 4, uv.x = 0.5 gives x = 1.5: an even blend of texels 1 and 2. At uv.x = 0 it
    // gives -0.5, whose floor of -1 is clamped back to the edge texel.
    const float x = uv.x * static_cast<float>(image.Width()) - 0.5f;
    const float y = uv.y * static_cast<float>(image.Height()) - 0.5f;
    const float x0 = std::floor(x), y0 = std::floor(y);
    const float fx = x - x0, fy = y - y0;
    const int i = static_cast<int>(x0), j = static_cast<int>(y0);
    Rgba out{};
    for (int c = 0; c < 4; ++c) {
        const float bottom = Mix(image.Clamped(i, j)[c], image.Clamped(i + 1, j)[c], fx);
        const float top = Mix(image.Clamped(i, j + 1)[c], image.Clamped(i + 1, j + 1)[c], fx);
        out[c] = Mix(bottom, top, fy);
    }
    return out;
}

// Holds references only, so the four images must outlive it.
struct Scene {
    const FloatImage& colour;  // as the colour target stores it
    const FloatImage& physics; // rg body velocity
    const FloatImage& field;   // r mask, g soft blur, b wide blur
    const FloatImage& motion;  // r motion history
};

struct Uniforms {
    bool useMotion = true;
    float dt = 1.0f / 60.0f;
    float amount = 1.0f;
    float inertia = 1.0f;
    float seed = 1.0f;
    float aspect = 16.0f / 9.0f;
    debris::MaterialPreset row{};
    float collide = 1.0f; // the Collide parameter; the row's mCollide scales it
    float ground = 1.0f;
};

inline float WideBlur(const Scene& s, Vec2 p) { return Sample(s.field, p)[2]; }

inline Vec2 WideBlurGradient(const Scene& s, Vec2 p)
{
    // A central difference that is not divided by the distance 2e, and the callers' length
    // thresholds apply to it as it is. A blur falling by 0.45 per unit of uv gives -0.0036.
    const float e = 0.004f;
    return { WideBlur(s, { p.x + e, p.y }) - WideBlur(s, { p.x - e, p.y }),
        WideBlur(s, { p.x, p.y + e }) - WideBlur(s, { p.x, p.y - e }) };
}

// The chance that a dead piece tries to be born this frame.
inline float BirthChance(const Uniforms& u)
{
    // The cap keeps some dead pieces waiting even at high settings: amount 1 with mSpawn 2 would
    // give 1.2 and is held at 0.95.
    return std::min(u.amount * 0.6f * u.row.mSpawn, 0.95f);
}

inline void StepLive(Piece& p, float i, const Uniforms& u, const Scene& s)
{
    const debris::MaterialPreset& m = u.row;
    // Zero in either factor turns off the body, the floor and the side walls together.
    const float mCollide = u.collide * m.mCollide;
    // Larger pieces take longer to reach their final speed. The ratio to the middle size is held
    // to 0.35 .. 2.8, so a piece ten times that size gets 2.8 times mTau.
    const float tau = m.mTau * std::clamp(p.size / std::max((m.mSizeMin + m.mSizeMax) / 2.0f, 1e-4f), 0.35f, 2.8f);
    const float k = std::exp(-u.dt / tau);
    const Vec2 start = p.vel;
    // The speed at which drag balances gravity; a negative grav makes it point up. The velocity
    // closes in on it by the factor k per step.
    const Vec2 gv{ 0.0f, -p.grav * tau };
    p.vel = gv + (start - gv) * k;
    // The square root of dt keeps the spread of the summed random kicks independent of the frame
    // rate. The position below is integrated from start, so a kick first moves the piece in the
    // next frame.
    const Vec2 kick{ H21(i, u.seed) - 0.5f, H21(u.seed, i + 5.0f) - 0.5f };
    p.vel = p.vel + kick * m.mTurb * Vec2{ 1.0f / u.aspect, 1.0f } * std::sqrt(u.dt) * 4.0f;
    p.pos = p.pos + gv * u.dt + (start - gv) * tau * (1.0f - k);
    const float age = (1.0f - p.life) * m.mLife;

    // Born places pieces at the body's edge with z = 0, so without the age test they would collide
    // as soon as they appear.
    if (mCollide > 0.0f && age > 0.08f && std::fabs(p.z) < 0.28f && Sample(s.field, p.pos)[0] > 0.5f) {
        const Vec2 gn = WideBlurGradient(s, p.pos);
        const Vec2 gP{ gn.x / u.aspect, gn.y };
        if (Length(gP) > 1e-6f) {
            // The wide blur falls towards the outside, so the outward normal is the negated
            // gradient. It is taken after the aspect correction, as are the velocities it is
            // combined with.
            const Vec2 n = gP * (-1.0f / Length(gP));
            const Vec2 vP{ p.vel.x * u.aspect, p.vel.y };
            const Rgba body = Sample(s.physics, p.pos);
            const Vec2 bP{ body[0] * 1.6f * u.aspect, body[1] * 1.6f };
            Vec2 vr = vP - bP;
            const float vn = Dot(vr, n);
            // Only a piece approaching the surface is reflected, relative to the body's own
            // motion; one already leaving is just pushed out below. With vn = -0.8, mRest 0.45 and
            // full Collide it leaves at 0.36.
            if (vn < 0.0f) {
                const Vec2 vt = vr - n * vn;
                const float r = m.mRest * mCollide;
                const float fr = m.mFric * mCollide;
                vr = n * (-r * vn) + vt * (1.0f - fr);
                p.spin += (vt.x * n.y - vt.y * n.x) * 40.0f * fr;
                p.tspd += std::fabs(vn) * 6.0f * fr;
                p.vel = { (bP + vr).x / u.aspect, (bP + vr).y };
            }
            const float pen = std::max((Sample(s.field, p.pos)[1] - 0.5f) * 0.03f, 0.0f) + 0.004f;
            p.pos = p.pos + Vec2{ n.x / u.aspect, n.y } * pen * mCollide;
        }
    }

    // Rising and nearly weightless pieces pass the floor. A floater from Born with hx = 0.1 has
    // grav 0.032 and falls through, one with hx = 0.5 has 0.08 and lands.
    if (u.ground > 0.5f && mCollide > 0.0f && p.grav > 0.05f) {
        const float fy = 0.03f + p.size * 0.5f;
        if (p.pos.y < fy) {
            p.pos.y = fy;
            if (p.vel.y < 0.0f) {
                p.vel.y = -p.vel.y * m.mRest;
                // Ends the series of ever smaller hops: at mRest 0.45 an impact at 0.12 would
                // return 0.054 and becomes 0.
                if (p.vel.y < 0.06f)
                    p.vel.y = 0.0f;
                p.vel.x *= 1.0f - 0.7f * m.mFric;
                p.spin *= 0.4f;
                p.tspd *= 0.3f;
            }
            p.vel.x *= std::exp(-u.dt * 6.0f * m.mFric);
            // Goes a quarter of the way per frame to the nearest half turn, where the piece lies
            // flat: a tilt of 2.0 heads for 3.14159 and becomes 2.285.
            p.tilt = Mix(p.tilt, std::floor(p.tilt / 3.14159f + 0.5f) * 3.14159f, 0.25f);
        }
    }

    if (mCollide > 0.0f) {
        // The velocity test keeps a piece that is already on its way back in from being turned
        // round again.
        if (p.pos.x < 0.0f && p.vel.x < 0.0f) {
            p.pos.x = 0.0f;
            p.vel.x = -p.vel.x * m.mRest;
        }
        if (p.pos.x > 1.0f && p.vel.x > 0.0f) {
            p.pos.x = 1.0f;
            p.vel.x = -p.vel.x * m.mRest;
        }
    }

    p.vz *= k;
    p.z = std::clamp(p.z + p.vz * u.dt, -1.1f, 3.0f);
    p.ang += p.spin * u.dt;
    p.spin *= std::exp(-u.dt / 1.5f);
    p.tilt += p.tspd * u.dt;
    p.tspd *= std::exp(-u.dt / 2.0f);
    // lifeS stretches the material's life: mLife 2 with lifeS 1.4 lasts 2.8 s.
    p.life -= u.dt / (m.mLife * p.lifeS);
    if (p.pos.x < -0.2f || p.pos.x > 1.2f || p.pos.y < -0.2f || p.pos.y > 1.35f)
        p.life = 0.0f;
}

// Why a birth candidate is taken or not; the tests use it to find the first
// accepted candidate and how far it lies from a decision.
struct Candidate {
    Vec2 c, bv, nout;
    float spd = 0.0f;
    bool accepted = false;
    bool drip = false;
};

// A rejected candidate returns with only the fields worked out so far, so nout and drip may still
// hold their defaults.
inline Candidate TryCandidate(int k, float i, const Uniforms& u, const Scene& s)
{
    const float fk = static_cast<float>(k);
    Candidate cand;
    cand.c = { H21(1.37f * i + fk, 1.1f * u.seed), H21(2.11f * fk + i, 1.7f * u.seed + 3.0f) };
    const Rgba body = Sample(s.physics, cand.c);
    cand.bv = { body[0] * 1.6f, body[1] * 1.6f };
    cand.spd = Length({ cand.bv.x * u.aspect, cand.bv.y });
    // 1 where the wide blur is 0.5, falling to 0 at 0 and 1. The limit of 0.35 admits blurs from
    // 0.175 to 0.825, a band along the outline.
    const float edge = 1.0f - std::fabs(WideBlur(s, cand.c) - 0.5f) * 2.0f;
    const float mot = u.useMotion ? Sample(s.motion, cand.c)[0] : 1.0f;
    if (edge < 0.35f || mot < 0.3f || Sample(s.colour, cand.c)[3] < 0.6f)
        return cand;
    const Vec2 gn = WideBlurGradient(s, cand.c);
    cand.nout = Length(gn) > 1e-5f ? gn * (-1.0f / Length(gn)) : Vec2{};
    // A slow body sheds pieces only as drips, and only where its outline faces down.
    cand.drip = u.row.mDrip > 0.0f && cand.nout.y < -0.55f && cand.spd < 0.15f;
    if (cand.spd < 0.15f && !cand.drip)
        return cand;
    // The draw leaves out k, so it falls the same way for all 24 candidates: a piece that fails it
    // cannot drip this frame at any point.
    if (cand.drip && H21(i + 3.0f, 2.3f * u.seed) > 0.25f)
        return cand;
    cand.accepted = true;
    return cand;
}

inline void Born(Piece& p, const Candidate& cand, float i, const Uniforms& u)
{
    const debris::MaterialPreset& m = u.row;
    // These four draws are shared by several properties, which ties them together: hz, for one,
    // enters the pop, the tumbling and the size.
    const float hx = H21(i, u.seed + 7.0f), hy = H21(i + 9.0f, u.seed), hz = H21(u.seed, 3.0f * i),
                hw = H21(0.7f * u.seed, i + 11.0f);
    const float strong = Smoothstep(0.15f, 1.2f, cand.spd);
    p.pos = cand.c;
    p.z = 0.0f;
    p.life = 1.0f;
    p.ang = 0.0f;
    p.tilt = 0.0f;
    // Kept apart from the piece's own velocity because the mass scaling below treats the two
    // differently.
    const Vec2 B = cand.bv * (m.mInherit * u.inertia);
    if (cand.drip) {
        p.vel = { 0.0f, -0.05f };
        p.vz = 0.0f;
    } else {
        const Vec2 pop = cand.nout * (m.mPop * (0.6f + 0.8f * hz) * (0.5f + strong)) * Vec2{ 1.0f / u.aspect, 1.0f } *
            u.inertia;
        const Vec2 jitter = Vec2{ hx - 0.5f, hy - 0.5f } * Vec2{ 0.14f / u.aspect, 0.14f } * (0.5f + strong);
        p.vel = B + pop + jitter;
        p.vz = (hw - 0.5f) * 2.0f * (1.8f * m.mPop + 0.15f) * (0.4f + strong) * u.inertia;
    }
    p.grav = (m.mG >= 0.0f && m.mG < 0.5f) ? 0.02f + 0.12f * hx : m.mG * (0.8f + 0.4f * hx);
    p.spin = (hy - 0.5f) * 2.0f * m.mSpin * (0.5f + strong);
    p.tspd = (hz - 0.5f) * 2.0f * (1.2f * m.mSpin + 0.4f) * (0.4f + strong);
    const float sMid = (m.mSizeMin + m.mSizeMax) / 2.0f;
    // The sign of mSizeBy picks the end that fast bodies push sizes towards, its magnitude how
    // far; a slow body stays at the middle size.
    const float target = m.mSizeBy >= 0.0f ? m.mSizeMax : m.mSizeMin;
    p.size = Mix(sMid, target, strong * std::fabs(m.mSizeBy)) * (0.65f + 0.7f * hz) * std::exp((hw - 0.5f) * 1.9f);
    p.size = std::clamp(p.size, 0.4f * m.mSizeMin, 2.0f * m.mSizeMax);
    if (!cand.drip) {
        // Heavy pieces get less of the pop and jitter: four times the middle size is held to 2.5,
        // a factor of 0.63. The inherited part varies between 0.7 and 1.3 instead.
        const float massK = std::clamp(p.size / std::max(sMid, 1e-4f), 0.4f, 2.5f);
        p.vel = (p.vel - B) * (1.0f / std::sqrt(massK)) + B * (0.7f + 0.6f * Fract(5.3f * hy));
    }
    p.lifeS = 0.6f + 0.8f * Fract(7.31f * hx + hw);
    p.sd = 97.0f * hx;
    p.spawned = 1.0f;
}

// The piece's next state; index i of 0 .. 95.
inline Piece Step(Piece p, int index, const Uniforms& u, const Scene& s)
{
    const float i = static_cast<float>(index);
    p.spawned = 0.0f;
    // Written as a negation so that a NaN is replaced too, as well as the 0 of a piece never born;
    // StepLive divides by lifeS.
    if (!(p.lifeS > 0.1f))
        p.lifeS = 1.0f;
    // A piece that dies in this step stays dead until the next one, since the birth branch is not
    // reached in the same call.
    if (p.life > 0.0f) {
        StepLive(p, i, u, s);
        p.life = std::max(p.life, 0.0f);
    } else if (H21(i, u.seed) < BirthChance(u)) {
        // The first accepted candidate wins; if all 24 fail, the piece stays dead and draws again
        // next frame.
        for (int k = 0; k < 24; ++k) {
            const Candidate cand = TryCandidate(k, i, u, s);
            if (cand.accepted) {
                Born(p, cand, i, u);
                break;
            }
        }
    }
    return p;
}

} // namespace fx::test::debrisref
