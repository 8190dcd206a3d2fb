#include "tests/debris/DrawReference.h"

#include <algorithm>
#include <cmath>

namespace fx::test::debrisref {
namespace {

struct V2 {
    float x, y;
};
struct V3 {
    float x, y, z;
};
struct V4 {
    float r, g, b, a;
};

V2 operator+(V2 a, V2 b) { return { a.x + b.x, a.y + b.y }; }
V2 operator-(V2 a, V2 b) { return { a.x - b.x, a.y - b.y }; }
V2 operator*(V2 a, float s) { return { a.x * s, a.y * s }; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Len(V2 a) { return std::sqrt(Dot(a, a)); }
V3 operator+(V3 a, V3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
V3 operator*(V3 a, float s) { return { a.x * s, a.y * s, a.z * s }; }
V3 operator*(V3 a, V3 b) { return { a.x * b.x, a.y * b.y, a.z * b.z }; }
V3 Grey(float v) { return { v, v, v }; }
V3 Mix(V3 a, V3 b, float t) { return a + (b + a * -1.0f) * t; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V4 operator+(V4 a, V4 b) { return { a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a }; }
V4 operator*(V4 a, float s) { return { a.r * s, a.g * s, a.b * s, a.a * s }; }
V3 Rgb(V4 c) { return { c.r, c.g, c.b }; }
V4 WithAlpha(V3 c, float a) { return { c.x, c.y, c.z, a }; }
V4 Over(V4 top, V4 under) { return top + under * (1.0f - top.a); }
V4 ToV4(const Rgba& c) { return { c[0], c[1], c[2], c[3] }; }

float Fract(float x) { return x - std::floor(x); }
float Clamp(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }
float Smooth(float e0, float e1, float x)
{
    const float t = Clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
float MixF(float a, float b, float t) { return a + (b - a) * t; }
float GlslMod(float x, float y) { return x - y * std::floor(x / y); }

V3 Unpm(V4 c, V3 d) { return c.a > 1e-3f ? V3{ c.r / c.a, c.g / c.a, c.b / c.a } : d; }
float Satan(float y, float x) { return std::fabs(x) + std::fabs(y) < 1e-20f ? 0.0f : std::atan2(y, x); }

// reflect(-L, n).z for a unit n: -L.z + 2 dot(L, n) n.z.
float ReflectZ(V3 light, V3 n) { return -light.z + 2.0f * Dot(light, n) * n.z; }

constexpr float kPi = 3.14159f;
constexpr float kTwoPi = 6.28318f;
const V3 kKey{ -0.4472f, 0.6202f, 0.6202f };

// A bilinear sample of an 8-bit texture, exact or at one of the 8-bit steps
// around it (EightBitSamples): colour down and alpha up for the lowest straight
// colour, the other way round for the highest. A sample that falls on a step
// stays there.
struct EightBitTexture {
    const FloatImage& image;
    EightBitSamples samples;

    V4 At(float u, float v) const
    {
        Rgba c = Sample(image, u, v);
        if (samples == EightBitSamples::Exact)
            return ToV4(c);
        const bool lowest = samples == EightBitSamples::LowestStraightColour;
        for (std::size_t k = 0; k < 4; ++k) {
            const bool down = (k < 3) == lowest;
            const float steps = c[k] * 255.0f;
            c[k] = (down ? std::floor(steps + 1e-3f) : std::ceil(steps - 1e-3f)) / 255.0f;
        }
        return ToV4(c);
    }
};

struct Atlas {
    const EightBitTexture& texture;
    V2 tile;
    V4 At(V2 p) const
    {
        const float u = (tile.x + Clamp(p.x * 0.5f + 0.5f, 0.02f, 0.98f)) / 12.0f;
        const float v = (tile.y + Clamp(p.y * 0.5f + 0.5f, 0.02f, 0.98f)) / 8.0f;
        return texture.At(u, v);
    }
    V4 Centre() const { return texture.At((tile.x + 0.5f) / 12.0f, (tile.y + 0.5f) / 8.0f); }
};

} // namespace

std::array<FloatImage, 4> StateImages(const Pieces& pieces)
{
    std::array<FloatImage, 4> s{ FloatImage(kPieces, 1), FloatImage(kPieces, 1), FloatImage(kPieces, 1),
        FloatImage(kPieces, 1) };
    for (int i = 0; i < kPieces; ++i) {
        const Piece& p = pieces[static_cast<std::size_t>(i)];
        s[0].At(i, 0) = { p.x, p.y, p.vx, p.vy };
        s[1].At(i, 0) = { p.life, p.grav, p.ang, p.spin };
        s[2].At(i, 0) = { p.size, p.sd, p.spawned, p.lifeS };
        s[3].At(i, 0) = { p.z, p.vz, p.tilt, p.tspd };
    }
    return s;
}

float H21(float x, float y)
{
    float px = Fract(x * 123.34f);
    float py = Fract(y * 456.21f);
    const float d = px * (px + 45.32f) + py * (py + 45.32f);
    px += d;
    py += d;
    return Fract(px * py);
}

Rgba Sample(const FloatImage& image, float u, float v)
{
    const float fx = u * static_cast<float>(image.Width()) - 0.5f;
    const float fy = v * static_cast<float>(image.Height()) - 0.5f;
    const float x0f = std::floor(fx);
    const float y0f = std::floor(fy);
    const float tx = fx - x0f;
    const float ty = fy - y0f;
    // Far outside the image every tap is an edge texel; keep the int conversion defined.
    const int x0 = static_cast<int>(Clamp(x0f, -2.0f, static_cast<float>(image.Width() + 1)));
    const int y0 = static_cast<int>(Clamp(y0f, -2.0f, static_cast<float>(image.Height() + 1)));
    Rgba out{};
    for (std::size_t c = 0; c < 4; ++c) {
        const float bottom = MixF(image.Clamped(x0, y0)[c], image.Clamped(x0 + 1, y0)[c], tx);
        const float top = MixF(image.Clamped(x0, y0 + 1)[c], image.Clamped(x0 + 1, y0 + 1)[c], tx);
        out[c] = MixF(bottom, top, ty);
    }
    return out;
}

FloatImage AtlasPass(const FloatImage& fx, const FloatImage& previous, const Pieces& pieces, float aspect)
{
    FloatImage atlas(previous.Width(), previous.Height());
    for (int y = 0; y < atlas.Height(); ++y) {
        for (int x = 0; x < atlas.Width(); ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(atlas.Width());
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(atlas.Height());
            const int column = x / 32;
            const int row = y / 32;
            const Piece& p = pieces[static_cast<std::size_t>(12 * row + column)];
            if (p.spawned < 0.5f) {
                atlas.At(x, y) = previous.At(x, y);
                continue;
            }
            const float lx = Fract(u * 12.0f) * 2.0f - 1.0f;
            const float ly = Fract(v * 8.0f) * 2.0f - 1.0f;
            atlas.At(x, y) = Sample(fx, p.x + lx * p.size / aspect, p.y + ly * p.size);
        }
    }
    return atlas;
}

Rgba DrawPixel(const FloatImage& fxImage, const FloatImage& atlasImage, const Pieces& pieces, const DrawUniforms& u,
    float uvx, float uvy, EightBitSamples samples)
{
    const EightBitTexture fx{ fxImage, samples };
    const EightBitTexture atlas{ atlasImage, samples };
    const V4 f = fx.At(uvx, uvy);
    const float asp = u.aspect;
    const V2 P{ uvx * asp, uvy };
    const V2 C{ asp / 2.0f, 0.5f };
    const float dcam = 2.0f;
    const int shape = u.mShape >= 0 && u.mShape <= 7 ? u.mShape : 8;
    const bool shiny = u.mShape == 1 || u.mShape == 3 || u.mShape == 8;

    const V4 envS = fx.At(uvx + 0.05f / asp, uvy) + fx.At(uvx - 0.05f / asp, uvy) + fx.At(uvx, uvy + 0.05f) +
        fx.At(uvx, uvy - 0.05f);
    const V3 env = Unpm(envS * 0.25f, Grey(0.0f)) * std::min(envS.a / 4.0f + 0.15f, 1.0f);

    V4 front{ 0, 0, 0, 0 }, back{ 0, 0, 0, 0 };
    V3 glowF{ 0, 0, 0 }, glowB{ 0, 0, 0 };
    float floorShadow = 0.0f;

    for (int i = 0; i < kPieces; ++i) {
        const Piece& pc = pieces[static_cast<std::size_t>(i)];
        const float persp = dcam / std::max(dcam + pc.z, 0.35f);
        const V2 cp = C + (V2{ pc.x * asp, pc.y } - C) * persp;
        const V2 vP = V2{ pc.vx * asp, pc.vy } * persp;
        const float spd = Len(vP);
        const float sz0 = pc.size * persp;
        const float ext = sz0 * (1.0f + 8.0f * u.mStretch * spd) * (1.0f + u.mExpand) * 1.7f + 0.2f * u.mFlutA +
            1.5f * spd * u.lastDt;
        const V2 dp0 = P - cp;

        const float hgt = pc.y - 0.03f;
        if (hgt < 0.2f && uvy < 0.08f) {
            const V2 sp{ P.x - cp.x, 5.0f * (P.y - 0.03f) };
            const float s = std::exp(-Dot(sp, sp) / std::max(2.0f * sz0 * sz0, 1e-6f)) *
                std::exp(-12.0f * std::max(hgt, 0.0f)) * (pc.life >= 0.001f ? 1.0f : 0.0f) * 0.5f;
            floorShadow = std::max(floorShadow, s);
        }
        if (Dot(dp0, dp0) > ext * ext || pc.life <= 0.0f)
            continue;

        const float age = (1.0f - pc.life) * u.mLife;
        const float ph = pc.sd;
        const float endB = 1.0f - Smooth(0.0f, 0.5f, pc.life);
        const float sz = sz0 * (1.0f + u.mExpand * (1.0f - pc.life)) * (1.0f + 0.35f * endB);

        V2 dp = dp0 - V2{ u.mFlutA / std::max(u.mFlutW, 1e-3f) * std::sin(u.mFlutW * age + ph), 0.0f } * persp;
        const float blurLen = spd * u.lastDt * 0.5f / std::max(sz, 1e-4f);
        if (shape != 3 && shape != 6 && spd > 1e-4f) {
            const V2 e = vP * (1.0f / spd);
            dp = dp - e * (Dot(dp, e) * (1.0f - 1.0f / (1.0f + blurLen)));
        }
        if (u.mQuant > 0.5f) {
            const float q = std::max(sz, 0.004f);
            dp = P - V2{ (std::floor(cp.x / q) + 0.5f) * q, (std::floor(cp.y / q) + 0.5f) * q };
        }

        const float ang = pc.ang + (u.mFlutW > 0.0f ? 0.7f * std::sin(u.mFlutW * age + 1.3f * ph) : 0.0f);
        const float tilt = pc.tilt + (u.mFlutW > 0.0f ? 0.9f * std::sin(0.7f * u.mFlutW * age + ph) : 0.0f);
        const float ct = std::cos(tilt);
        const float fore = std::max(std::fabs(ct), u.mShape == 2 ? 0.38f : 0.2f);
        const V2 l = V2{ std::cos(ang) * dp.x + std::sin(ang) * dp.y, -std::sin(ang) * dp.x + std::cos(ang) * dp.y } *
            (1.0f / sz);
        const V2 lf{ l.x / fore, l.y };

        V3 n{ std::cos(ang) * std::sin(tilt), std::sin(ang) * std::sin(tilt), ct };
        n = n * (1.0f / std::sqrt(Dot(n, n)));
        float dif = std::fabs(Dot(n, kKey));
        float backside = ct < 0.0f ? 0.62f : 1.0f;

        const Atlas tile{ atlas, { static_cast<float>(i % 12), static_cast<float>(i / 12) } };
        float m = 0.0f, emissive = 0.0f, thick = 0.0f;
        V4 c{ 0, 0, 0, 0 };
        switch (shape) {
        case 0: {
            const float r = Len(lf);
            const float th = Satan(lf.y, lf.x);
            const float rr = 0.72f + 0.14f * std::sin(3.0f * th + ph) + 0.08f * std::sin(5.0f * th + 1.7f * ph);
            m = 1.0f - Smooth(rr - 0.06f, rr, r);
            c = tile.At(lf);
            thick = 0.35f * Smooth(rr - 0.12f - 0.25f * (1.0f - fore), rr - 0.04f, r);
            break;
        }
        case 1: {
            const float r = Len(lf);
            const float nn = 3.0f + std::floor(3.0f * Fract(0.37f * ph));
            const float th = Satan(lf.y, lf.x) + ph;
            const float rp = std::cos(kPi / nn) / std::cos(GlslMod(th, kTwoPi / nn) - kPi / nn);
            m = 1.0f - Smooth(0.82f * rp - 0.03f, 0.82f * rp, r);
            c = tile.At(lf);
            thick = Smooth(0.82f * rp - 0.1f - 0.35f * (1.0f - fore), 0.82f * rp - 0.02f, r);
            c = WithAlpha(Rgb(c) + Grey(0.3f * thick * c.a), c.a);
            break;
        }
        case 2: {
            const float w = 0.42f * std::pow(std::max(1.0f - lf.y * lf.y, 0.0f), 0.7f);
            m = std::fabs(lf.y) > 1.0f ? 0.0f : 1.0f - Smooth(w - 0.05f, w, std::fabs(lf.x));
            c = tile.At(lf);
            V3 rgb = Rgb(c) * (0.85f + 0.3f * Smooth(-0.4f, 0.4f, lf.x));
            rgb = rgb + V3{ 0.12f, 0.14f, 0.05f } * (std::exp(-90.0f * lf.x * lf.x) * c.a);
            c = WithAlpha(rgb, c.a);
            thick = 0.25f * Smooth(w - 0.1f, w - 0.02f, std::fabs(lf.x));
            break;
        }
        case 3: {
            const V2 e = spd > 1e-4f ? vP * (1.0f / spd) : V2{ 0.0f, -1.0f };
            V2 q = V2{ Dot(dp, e), e.x * dp.y - e.y * dp.x } * (1.0f / sz);
            q.x /= 1.0f + 8.0f * u.mStretch * spd + blurLen;
            m = 1.0f - Smooth(0.85f, 1.0f, Len(q));
            const V3 body = Unpm(tile.Centre(), Grey(0.6f));
            const V3 nd{ 0.9f * q.x, 0.9f * q.y, std::sqrt(std::max(1.0f - 0.81f * Dot(q, q), 0.0f)) };
            const float fr = (1.0f - nd.z) * (1.0f - nd.z) * (1.0f - nd.z);
            const float spec = 1.6f * std::pow(std::max(ReflectZ(kKey, nd), 0.0f), 50.0f);
            const V3 col = Mix(body * 1.05f + Grey(0.08f), env + body * 0.6f + Grey(0.25f), fr) + Grey(spec);
            c = WithAlpha(col, 0.85f + 0.15f * fr);
            n = nd;
            dif = 1.0f;
            backside = 1.0f;
            break;
        }
        case 4: {
            const float rot = age * (0.6f + 0.4f * Fract(ph));
            const V2 o1 = V2{ std::cos(ph + rot), std::sin(ph + rot) } * 0.45f;
            const V2 o2 = V2{ std::cos(1.7f * ph - rot), std::sin(1.7f * ph - rot) } * 0.4f;
            const float r = Len(l);
            m = 0.32f * (std::exp(-2.2f * r * r) + 0.7f * std::exp(-3.0f * Dot(l - o1, l - o1)) +
                            0.6f * std::exp(-3.5f * Dot(l - o2, l - o2)));
            c = WithAlpha(Unpm(tile.At(l * 0.3f), Grey(0.5f)), 1.0f);
            emissive = u.mAdditive;
            break;
        }
        case 5: {
            const float r = Len(l);
            const float tw = 0.55f + 0.45f * std::sin(u.ptime * (14.0f + 10.0f * Fract(ph)) + 5.0f * ph);
            m = (std::exp(-14.0f * r * r) +
                    0.5f * (std::exp(-22.0f * std::fabs(l.x)) * std::exp(-1.5f * l.y * l.y) +
                               std::exp(-22.0f * std::fabs(l.y)) * std::exp(-1.5f * l.x * l.x))) *
                MixF(1.0f, tw, u.mTwinkle);
            c = WithAlpha(Mix(Unpm(tile.Centre(), Grey(1.0f)), Grey(1.0f), 0.35f) * 1.6f, 1.0f);
            emissive = 1.0f;
            break;
        }
        case 6: {
            const V2 e = spd > 1e-4f ? vP * (1.0f / spd) : V2{ 0.0f, 1.0f };
            const V2 q = V2{ Dot(dp, e), e.x * dp.y - e.y * dp.x } * (1.0f / sz);
            const float len = 1.0f + 14.0f * u.mStretch * spd + blurLen;
            const float along = Clamp(q.x / len, -1.0f, 0.3f);
            m = std::exp(-6.0f * q.y * q.y) * Smooth(-1.0f, -0.2f, along) * (1.0f - Smooth(0.0f, 0.3f, q.x / len));
            m *= MixF(1.0f, 0.7f + 0.3f * std::sin(30.0f * u.ptime + 7.0f * ph), u.mTwinkle);
            const float cool = Smooth(0.0f, 1.0f, age / std::max(u.mLife, 1e-3f));
            const V3 hot = Mix(Unpm(tile.Centre(), V3{ 1.0f, 0.7f, 0.3f }), V3{ 1.0f, 0.95f, 0.8f }, 0.4f) * 1.8f;
            c = WithAlpha(Mix(hot, V3{ 1.0f, 0.35f, 0.08f }, 0.6f * cool), 1.0f);
            emissive = 1.0f;
            break;
        }
        case 7:
            m = 1.0f - Smooth(0.7f, 1.0f, Len(l));
            c = WithAlpha(Unpm(tile.Centre(), Grey(0.7f)) * (0.8f + 0.4f * H21(static_cast<float>(i), 3.0f)), 1.0f);
            break;
        default: {
            if (H21(static_cast<float>(i), std::floor(15.0f * u.ptime)) < 0.18f)
                continue; // blinked out for this slot
            const V2 lq = dp * (1.0f / sz);
            const float box = std::max(std::fabs(lq.x), std::fabs(lq.y));
            m = box <= 0.7f ? 1.0f : 0.0f;
            c = tile.At(lq);
            thick = box >= 0.55f ? 0.4f : 0.0f;
            break;
        }
        }

        if (emissive < 0.5f && shape != 3) {
            const V3 alb = Unpm(c, Grey(0.5f));
            const float nearFloor = std::exp(-10.0f * std::max(pc.y - 0.03f, 0.0f));
            const V3 bounce = Unpm(fx.At(uvx, 0.04f), env) * (0.25f * nearFloor);
            V3 col = alb * ((0.34f + 0.8f * dif) * backside) + (env * alb) * 0.45f + bounce * alb;
            col = Mix(col, col * 0.55f, thick);
            if (shiny)
                col = col + Grey(std::pow(std::max(ReflectZ(kKey, n), 0.0f), 40.0f) * 0.8f);
            c = WithAlpha(V3{ std::min(col.x, 1.0f), std::min(col.y, 1.0f), std::min(col.z, 1.0f) } * c.a, c.a);
        }
        c = WithAlpha(Rgb(c) * (0.72f + 0.56f * Fract(3.17f * ph)), c.a);

        if (shape == 4) {
            const float g = 1.0f + u.mExpand * (1.0f - pc.life);
            m /= g * g;
        } else if (shape == 5) {
            m += 0.18f / (1.0f + 10.0f * Dot(l, l));
        }
        const float rb = Len(lf);
        const float blob = 0.85f * std::exp(-1.6f * rb * rb);
        m = MixF(m, std::min(m, blob) + 0.35f * blob, endB) * (1.0f - 0.85f * endB);
        const float dof = Clamp(0.35f * std::fabs(pc.z), 0.0f, 0.6f);
        m *= 1.0f - 0.35f * dof;
        if (pc.z > 0.0f)
            c = WithAlpha(Rgb(c) * (1.0f - Clamp(0.18f * pc.z, 0.0f, 0.45f)), c.a);
        m *= Smooth(0.0f, 0.3f, pc.life) / (1.0f + 0.3f * blurLen);
        if (m <= 0.001f)
            continue;

        const bool isFront = pc.z < -0.05f;
        if (emissive > 0.0f) {
            const V3 glow = Rgb(c) * (m * emissive);
            (isFront ? glowF : glowB) = (isFront ? glowF : glowB) + glow;
            c = c * (1.0f - emissive);
        }
        c = c * m;
        V4& layer = isFront ? front : back;
        layer = Over(c, layer);
    }

    const auto glowLayer = [](V3 g) {
        return WithAlpha(g, Clamp(std::max(g.x, std::max(g.y, g.z)), 0.0f, 1.0f));
    };
    V4 behind = Over(back, glowLayer(glowB));
    behind = Over(behind, V4{ 0.0f, 0.0f, 0.0f, floorShadow });
    const V4 res = Over(f, behind);
    const V4 o = Over(Over(front, glowLayer(glowF)), res);
    const float a = Clamp(o.a, 0.0f, 1.0f);
    return { Clamp(o.r, 0.0f, a), Clamp(o.g, 0.0f, a), Clamp(o.b, 0.0f, a), a };
}

FloatImage DrawImage(const FloatImage& fx, const FloatImage& atlas, const Pieces& pieces, const DrawUniforms& u,
    int width, int height)
{
    FloatImage out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.At(x, y) = DrawPixel(fx, atlas, pieces, u, (static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
    return out;
}

} // namespace fx::test::debrisref
