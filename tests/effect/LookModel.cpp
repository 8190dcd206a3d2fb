/*
 * Computes one frame of the look on the CPU and returns it as premultiplied RGBA floats. The input
 * bytes become a float texture; from it comes a 480-wide field of masks and blurs, then a pre-pass
 * at picture size that samples the field, and at last each output pixel combines input, field and
 * pre-pass. The order is fixed because later stages read the earlier ones. Both intermediate
 * textures are rounded to half-float precision, the final pixels are not. Nothing carries over
 * between calls.
 */
#include "tests/effect/LookModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace fx::test::look {
namespace {

struct V2 {
    float x, y;
};
struct V3 {
    float x, y, z;
};
using V4 = std::array<float, 4>;

V2 operator+(V2 a, V2 b) { return { a.x + b.x, a.y + b.y }; }
V2 operator-(V2 a, V2 b) { return { a.x - b.x, a.y - b.y }; }
V2 operator*(V2 a, float s) { return { a.x * s, a.y * s }; }
V2 operator+(V2 a, float s) { return { a.x + s, a.y + s }; }
V2 operator-(V2 a, float s) { return { a.x - s, a.y - s }; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }

V3 operator+(V3 a, V3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
V3 operator-(V3 a, V3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
V3 operator*(V3 a, float s) { return { a.x * s, a.y * s, a.z * s }; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Negative input wraps upwards as well: -0.25 gives 0.75.
float Fract(float x) { return x - std::floor(x); }
float Clamp(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }
float Mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
V2 Mix(V2 a, V2 b, float t) { return { Mix(a.x, b.x, t), Mix(a.y, b.y, t) }; }
V3 Mix(V3 a, V3 b, float t) { return { Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t) }; }
V3 Clamp01(V3 c) { return { Clamp(c.x, 0.0f, 1.0f), Clamp(c.y, 0.0f, 1.0f), Clamp(c.z, 0.0f, 1.0f) }; }

// The guarded forms the library's calls are rewritten to.
float Smoothstep(float a, float b, float x)
{
    // The two edges must differ, or this divides by zero. Between edges 0.2 and 0.8, an x of 0.5
    // gives t = 0.5 and a result of 0.5.
    const float t = Clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
// The tiny floor keeps a zero or slightly negative base from producing NaN with a fractional
// exponent.
float Pow(float x, float y) { return std::pow(std::max(x, 1e-30f), y); }
V3 Normalize(V3 v)
{
    // A vector too short to have a direction becomes +z, the direction of a flat surface, instead
    // of dividing by zero.
    const float l = std::sqrt(Dot(v, v));
    return l > 1e-20f ? v * (1.0f / l) : V3{ 0.0f, 0.0f, 1.0f };
}

float Luma(V3 c) { return Dot(c, { 0.299f, 0.587f, 0.114f }); }

// A half-float render target keeps 11 significant bits, rounded to nearest.
float Half(float x)
{
    const float a = std::fabs(x);
    if (!std::isfinite(a) || a == 0.0f)
        return x;
    int exponent = 0;
    std::frexp(a, &exponent);
    // The step is the spacing of half floats around the value: 0.3 has exponent -1, so the step is
    // 1/4096 and 0.3 becomes 1229/4096, about 0.30005. The floor of -13 keeps the spacing constant
    // at 2^-24 for the smallest values, as half-float subnormals have it.
    const float step = std::ldexp(1.0f, std::max(exponent, -13) - 11);
    return std::copysign(std::nearbyint(a / step) * step, x);
}

// ---- hashes and noise, with the rounding nudge of the header ----

struct Hashes {
    int nudge;

    // Moves the product by that many neighbouring floats, up for a positive nudge and down for a
    // negative one; zero leaves it alone. The hashes keep just the fraction of a large product, so
    // a last-bit rounding difference there shows in the result, and this lets a caller try the
    // neighbours.
    float Nudged(float product) const
    {
        for (int i = 0; i < nudge; ++i)
            product = std::nextafter(product, INFINITY);
        for (int i = 0; i > nudge; --i)
            product = std::nextafter(product, -INFINITY);
        return product;
    }

    float Hash11(float p) const
    {
        p = Fract(p * 0.1031f);
        p = p * (p + 33.33f);
        return Fract(Nudged(p * (p + p)));
    }

    float Hash21(V2 p) const
    {
        V3 q = { Fract(p.x * 0.1031f), Fract(p.y * 0.1031f), Fract(p.x * 0.1031f) };
        const float d = q.x * (q.y + 33.33f) + q.y * (q.z + 33.33f) + q.z * (q.x + 33.33f);
        q = { q.x + d, q.y + d, q.z + d };
        // The product can reach about 21,600, where neighbouring floats lie about 0.002 apart, so
        // one nudge shifts the hash by that much or wraps it past 1.
        return Fract(Nudged((q.x + q.y) * q.z));
    }

    float VNoise(V2 p) const
    {
        const V2 i = { std::floor(p.x), std::floor(p.y) };
        const V2 f = p - i;
        // These weights have zero slope at the cell borders, so neighbouring cells join without a
        // crease. At a whole-number point both are 0 and the result is that corner's hash.
        const V2 u = { f.x * f.x * (3.0f - 2.0f * f.x), f.y * f.y * (3.0f - 2.0f * f.y) };
        const float c00 = Hash21(i);
        const float c10 = Hash21(i + V2{ 1.0f, 0.0f });
        const float c01 = Hash21(i + V2{ 0.0f, 1.0f });
        const float c11 = Hash21(i + V2{ 1.0f, 1.0f });
        return Mix(Mix(c00, c10, u.x), Mix(c01, c11, u.x), u.y);
    }

    float Fbm2(V2 p) const
    {
        const float c = std::cos(0.5f);
        const float s = std::sin(0.5f);
        float sum = 0.0f;
        float a = 0.5f;
        for (int k = 0; k < 5; ++k) {
            sum += a * VNoise(p);
            // Each octave is turned by half a radian, scaled by 2.03 and shifted, so that the
            // lattices of the octaves do not line up.
            p = V2{ c * p.x - s * p.y, s * p.x + c * p.y } * 2.03f + 11.7f;
            a *= 0.5f;
        }
        // The weights 0.5, 0.25, 0.125, 0.0625 and 0.03125 add up to 0.96875, so dividing by it
        // brings the sum back to the range 0 to 1.
        return sum / 0.96875f;
    }

    float Marble(V2 q, float t) const
    {
        // Noise bends the coordinates of further noise: w1 displaces the lookup for w2, and w2 the
        // final one. The constant offsets make the two components of each pair differ; time slides
        // some of the lookups, which makes the pattern flow.
        const V2 w1 = { Fbm2(q + V2{ 0.05f * t, 0.0f }), Fbm2(q + V2{ 5.2f, 1.3f } - 0.04f * t) };
        const V2 w2 = { Fbm2(q + w1 * 3.0f + V2{ 1.7f, 9.2f }), Fbm2(q + w1 * 3.0f + V2{ 8.3f, 2.8f } + 0.03f * t) };
        return Fbm2(q + w2 * 3.5f);
    }
};

V3 NeonPal(float x)
{
    static const V3 stops[5] = { { 0.945f, 0.068f, 0.060f }, { 0.934f, 0.070f, 0.483f }, { 0.865f, 0.068f, 0.920f },
        { 0.135f, 0.289f, 0.830f }, { 0.088f, 0.809f, 0.922f } };
    x = Fract(x) * 5.0f;
    // The palette is a closed ring: x = 0.9 becomes 4.5, halfway between the last stop and the
    // first. The clamp keeps the index inside the table when Fract rounds up to 1.0 for a tiny
    // negative x.
    const int i = std::clamp(static_cast<int>(std::floor(x)), 0, 4);
    return Mix(stops[i], stops[(i + 1) % 5], Fract(x));
}

// ---- textures ----

// A float texture with linear filtering and clamp-to-edge wrapping.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<V4> texels;

    Texture(int w, int h)
        : width(w)
        , height(h)
        , texels(static_cast<std::size_t>(w) * h, V4{})
    {
    }
    // Unchecked access for writing; coordinates must lie inside the texture. Reads that may step
    // over the edge go through Clamped.
    V4& At(int x, int y) { return texels[static_cast<std::size_t>(y) * width + x]; }
    const V4& Clamped(int x, int y) const
    {
        return texels[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)];
    }
    V4 Sample(V2 uv) const
    {
        // Texel centres lie at half positions, hence the 0.5. In a texture 4 wide, uv.x = 0.375
        // gives fx = 1.0, so tx is 0 and texel 1 comes back unblended.
        const float fx = uv.x * static_cast<float>(width) - 0.5f;
        const float fy = uv.y * static_cast<float>(height) - 0.5f;
        const int x0 = static_cast<int>(std::floor(fx));
        const int y0 = static_cast<int>(std::floor(fy));
        const float tx = fx - static_cast<float>(x0);
        const float ty = fy - static_cast<float>(y0);
        V4 out{};
        for (int c = 0; c < 4; ++c) {
            const float bottom = Mix(Clamped(x0, y0)[c], Clamped(x0 + 1, y0)[c], tx);
            const float top = Mix(Clamped(x0, y0 + 1)[c], Clamped(x0 + 1, y0 + 1)[c], tx);
            out[static_cast<std::size_t>(c)] = Mix(bottom, top, ty);
        }
        return out;
    }
    // At a uv clamped to the picture, as the library's accessors read.
    V4 At01(V2 uv) const { return Sample({ Clamp(uv.x, 0.0f, 1.0f), Clamp(uv.y, 0.0f, 1.0f) }); }
};

V2 TexelCentre(int x, int y, int width, int height)
{
    return { (static_cast<float>(x) + 0.5f) / static_cast<float>(width),
        (static_cast<float>(y) + 0.5f) / static_cast<float>(height) };
}

V3 Straight(const V4& c)
{
    // Undoes premultiplication: red 0.4 at alpha 0.5 becomes 0.8. Almost transparent pixels count
    // as black, which avoids dividing by nearly zero.
    return c[3] > 1e-4f ? V3{ c[0] / c[3], c[1] / c[3], c[2] / c[3] } : V3{ 0.0f, 0.0f, 0.0f };
}

// ---- parameters ----

class Values {
public:
    explicit Values(const Parameters& given)
        : values_{ { "Dissolve", 0.65f }, { "Direction", 20.0f }, { "Streak", 0.5f }, { "Scale", 2.5f },
            { "Speed", 0.3f }, { "Gloss", 0.6f }, { "Particles", 0.5f }, { "Volume_3D", 0.0f }, { "Mix", 1.0f },
            { "Scope", 1.0f }, { "Mask_Source", 0.0f }, { "Luma_Key", 0.12f } }
    {
        // Given values replace the defaults. An unknown name throws, so a misspelt parameter
        // cannot silently leave its default in force.
        for (const auto& [name, value] : given) {
            auto it = values_.find(name);
            if (it == values_.end())
                throw std::invalid_argument("the look model has no parameter " + name);
            it->second = value;
        }
    }
    float operator()(const std::string& name) const { return values_.at(name); }

private:
    std::map<std::string, float> values_;
};

// ---- the frame ----

class Frame {
public:
    Frame(const ModelInput& input, float time, const Parameters& parameters, int hashNudge)
        : w_(input.width)
        , h_(input.height)
        , time_(time)
        , p_(parameters)
        , hashes_{ hashNudge }
        , input_(input.width, input.height)
        , fieldW_(480)
        , fieldH_(std::max(16, static_cast<int>(std::lround(480.0 * input.height / input.width))))
        , field_(fieldW_, fieldH_)
        , pre_(input.width, input.height)
    {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                for (int c = 0; c < 4; ++c)
                    input_.At(x, y)[static_cast<std::size_t>(c)] =
                        static_cast<float>((*input.rgba)[(static_cast<std::size_t>(y) * w_ + x) * 4 + c]) / 255.0f;
        // The field must come first, because the pre-pass samples its widely blurred mask.
        BuildMaskField();
        BuildPrePass();
    }

    std::vector<float> Render() const
    {
        std::vector<float> out(static_cast<std::size_t>(w_) * h_ * 4);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const V4 c = MainPixel(x, y);
                std::copy(c.begin(), c.end(), out.begin() + static_cast<std::ptrdiff_t>((y * w_ + x) * 4));
            }
        return out;
    }

private:
    float Aspect() const { return static_cast<float>(w_) / static_cast<float>(std::max(h_, 1)); }
    // Converts to units of picture height, so one distance means the same in both directions and
    // angles are true on wide pictures.
    V2 ToP(V2 uv) const { return { uv.x * Aspect(), uv.y }; }
    V2 ToUV(V2 P) const { return { P.x / Aspect(), P.y }; }
    V4 Src(V2 uv) const { return input_.At01(uv); }
    float LU(V2 uv) const { return Luma(Straight(Src(uv))); }

    // A Scope below one half overrides Mask_Source and selects mode 2, which covers the whole
    // picture. Otherwise Mask_Source is rounded: 1 keys on brightness, 0 uses alpha.
    int MaskMode() const { return p_("Scope") < 0.5f ? 2 : static_cast<int>(p_("Mask_Source") + 0.5f); }

    float MaskOf(const V4& c) const
    {
        const int mode = MaskMode();
        if (mode == 1) {
            const float key = p_("Luma_Key");
            // With the key at 0.12 the mask rises from 0 at luma 0.08 to 1 at 0.16. The alpha
            // factor is needed for low keys: at key 0, a transparent pixel has luma 0 and would
            // otherwise get a mask of 0.5.
            return Smoothstep(key - 0.04f, key + 0.04f, Luma(Straight(c))) * (c[3] < 1e-4f ? 0.0f : 1.0f);
        }
        return mode == 2 ? 1.0f : c[3];
    }

    // Mask pass, then the separable small and wide blurs, each pass stored
    // in half floats. A still input leaves the temporal step with nothing to smooth.
    void BuildMaskField()
    {
        const V2 texel = { 1.0f / static_cast<float>(fieldW_), 1.0f / static_cast<float>(fieldH_) };
        const V2 o = texel * 0.25f;
        Texture raw(fieldW_, fieldH_);
        for (int y = 0; y < fieldH_; ++y)
            for (int x = 0; x < fieldW_; ++x) {
                const V2 uv = TexelCentre(x, y, fieldW_, fieldH_);
                float mask = 0.0f, luma = 0.0f;
                // Four samples a quarter texel from the centre are averaged. Luma is weighted by
                // alpha, so transparent areas add no brightness.
                for (const V2 d : { V2{ -o.x, -o.y }, V2{ o.x, -o.y }, V2{ -o.x, o.y }, V2{ o.x, o.y } }) {
                    const V4 c = Src(uv + d);
                    mask += MaskOf(c);
                    luma += Luma(Straight(c)) * c[3];
                }
                raw.At(x, y) = { Half(mask * 0.25f), 0.0f, 0.0f, Half(luma * 0.25f) };
            }
        Texture across(fieldW_, fieldH_);
        // The horizontal pass takes both blurs from the raw mask in channel 0. The vertical pass
        // must then read channels 1 and 2, where the half-finished blurs lie; reading 0 again
        // would lose the horizontal part.
        Blur(raw, across, 1, 0, 0, 0);
        Blur(across, field_, 0, 1, 1, 2);
    }

    static void Blur(const Texture& src, Texture& dst, int dx, int dy, int smallChannel, int wideChannel)
    {
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x) {
                float small = 0.0f, smallWeight = 0.0f, wide = 0.0f, wideWeight = 0.0f;
                for (int i = -4; i <= 4; ++i) {
                    const float w = std::exp(-static_cast<float>(i * i) / 8.0f);
                    small += w * src.Clamped(x + i * dx, y + i * dy)[static_cast<std::size_t>(smallChannel)];
                    smallWeight += w;
                }
                // The wide blur takes 15 samples three texels apart, reaching 21 texels each way,
                // while the small one above reaches 4. Dividing by the summed weights keeps a
                // constant mask constant.
                for (int i = -7; i <= 7; ++i) {
                    const float w = std::exp(-static_cast<float>(i * i) / 32.0f);
                    wide += w * src.Clamped(x + 3 * i * dx, y + 3 * i * dy)[static_cast<std::size_t>(wideChannel)];
                    wideWeight += w;
                }
                const V4& c = src.Clamped(x, y);
                // Channels 0 and 3, the sharp mask and the luma, pass through unblurred for later
                // use.
                dst.At(x, y) = { c[0], Half(small / smallWeight), Half(wide / wideWeight), c[3] };
            }
    }

    V2 Dir() const
    {
        // The parameter is in degrees: 0 points along +x and 90 along +y.
        const float a = p_("Direction") * 0.017453292519943295f;
        return { std::cos(a), std::sin(a) };
    }

    // The pre target has the render size here (no more than 720 rows).
    void BuildPrePass()
    {
        const float t = time_ * p_("Speed");
        const V2 dir = Dir();
        const float streak = p_("Streak");
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const V2 uv = TexelCentre(x, y, w_, h_);
                const V2 P = ToP(uv);
                float infl = field_.At01(uv)[2];
                // Looks back against the direction in six steps of 0.05 picture heights and keeps
                // the strongest mask, faded by distance: 6/7 at the first step, 1/7 at the last.
                // The mask's influence so trails up to 0.3 heights past the figure on the side dir
                // points to.
                for (int k = 1; k <= 6; ++k)
                    infl = std::max(infl, field_.At01(ToUV(P - dir * (0.05f * static_cast<float>(k))))[2]
                            * (1.0f - static_cast<float>(k) / 7.0f));
                // Position along the direction, measured from the picture centre, plus noise
                // shifted to the range -0.5 to 0.5, so the dissolve front is ragged instead of a
                // straight line.
                const float bias = Dot(P - V2{ Aspect() * 0.5f, 0.5f }, dir) * 1.8f
                    + hashes_.Fbm2(P * 3.0f + 0.1f * t) - 0.5f;
                const V2 q = P * p_("Scale");
                // Shrinking the coordinate along the direction stretches the pattern that way: at
                // full streak the factor 0.15 makes features nearly seven times longer. The next
                // line applies this gradually, where bias is high.
                const V2 qs = { Dot(q, dir) * Mix(1.0f, 0.15f, streak), Dot(q, V2{ -dir.y, dir.x }) };
                const V2 mq = Mix(q, qs, Smoothstep(0.2f, 0.8f, bias) * streak);
                pre_.At(x, y) = { Half(hashes_.Marble(mq, t)), Half(bias), Half(infl), 0.0f };
            }
    }

    V3 Vol3D(V3 col, V2 uv, float amt) const
    {
        if (amt <= 0.001f)
            return col;
        const V2 e = V2{ 1.0f / static_cast<float>(fieldW_), 1.0f / static_cast<float>(fieldH_) } * 2.0f;
        const V4 F = field_.At01(uv);
        const V4 x1 = field_.At01(uv + V2{ e.x, 0.0f }), x0 = field_.At01(uv - V2{ e.x, 0.0f });
        const V4 y1 = field_.At01(uv + V2{ 0.0f, e.y }), y0 = field_.At01(uv - V2{ 0.0f, e.y });
        const auto height = [](const V4& f) { return 0.65f * f[2] + 0.35f * f[1]; };
        const V2 gB = { height(x1) - height(x0), height(y1) - height(y0) };
        const float inside = F[0] < 0.2f ? 0.0f : 1.0f;
        const V2 gL = V2{ x1[3] - x0[3], y1[3] - y0[3] } * inside;
        const V2 gM = { x1[0] - x0[0], y1[0] - y0[0] };
        const V2 slope = gB * 7.0f + gM * 1.2f + gL * 1.8f;
        // Without any slope this is exactly +z, the reference that the two flat terms below are
        // based on.
        const V3 N = Normalize({ -slope.x, -slope.y, 1.0f });
        const V3 Ld = Normalize({ -0.45f, 0.55f, 0.7f });
        const V3 H = Normalize(Ld + V3{ 0.0f, 0.0f, 1.0f });
        // Light on a flat surface is divided out here and its highlight subtracted further down. A
        // flat area whose wide mask exceeds 0.98 therefore keeps its colour, and just relief
        // brightens or darkens it.
        const float flatD = 0.3f + Ld.z;
        const float flatS = Pow(H.z, 40.0f);
        const float dif = (0.3f + Clamp(Dot(N, Ld), 0.0f, 1.0f)) / flatD;
        const float rim = Pow(1.0f - Clamp(N.z, 0.0f, 1.0f), 1.6f);
        const float spc = std::max(Pow(Clamp(Dot(N, H), 0.0f, 1.0f), 40.0f) - flatS, 0.0f);
        const float ao = F[2] > 0.98f ? 1.0f : 0.55f + 0.45f * Smoothstep(0.0f, 0.6f, F[2]);
        const V3 lit = col * (dif * ao) + (col * 0.6f + V3{ 0.4f, 0.4f, 0.4f }) * (rim * 0.7f)
            + V3{ spc, spc, spc } * 0.55f;
        return Mix(col, lit, amt * Smoothstep(0.02f, 0.25f, F[0] + 0.5f * F[1]));
    }

    static V4 OutPM(V3 c, float a)
    {
        a = Clamp(a, 0.0f, 1.0f);
        const V3 s = Clamp01(c) * a;
        return { s.x, s.y, s.z, a };
    }
    static V4 Over(const V4& top, const V4& under)
    {
        V4 out{};
        for (std::size_t c = 0; c < 4; ++c)
            out[c] = top[c] + under[c] * (1.0f - top[3]);
        return out;
    }
    static V4 SafePM(V4 c)
    {
        // This test must precede the clamp, which lets NaN through and would turn infinity into 1.
        // A pixel with either becomes fully transparent.
        for (float v : c)
            if (!std::isfinite(v))
                return {};
        for (float& v : c)
            v = Clamp(v, 0.0f, 1.0f);
        for (std::size_t i = 0; i < 3; ++i)
            c[i] = std::min(c[i], c[3]);
        return c;
    }

    V4 MainPixel(int x, int y) const
    {
        const V2 uv = TexelCentre(x, y, w_, h_);
        const V3 s = Straight(Src(uv));
        const float m = MaskOf(Src(uv));
        const V4 F = field_.At01(uv);
        const float t = time_ * p_("Speed");
        const V4 pre = pre_.At01(uv);
        const float mv = pre[0], bias = pre[1], infl = pre[2];

        const float dissolve = p_("Dissolve");
        // Dissolve moves the threshold on bias: at 0.65 the liquid starts at -0.14 and is full at
        // 0.26, at 0 the same ramp runs from 0.9 to 1.3. The second factor confines it to where
        // the mask has influence.
        const float region =
            Smoothstep(0.9f - dissolve * 1.6f, 1.3f - dissolve * 1.6f, bias) * Smoothstep(0.05f, 0.3f, infl);
        V3 liq = NeonPal(mv * 2.2f + 0.05f * t) * (0.8f + 0.5f * mv * mv);
        // Thin bright lines where six times the marble value is halfway between whole numbers; the
        // high power narrows them and 0.35 is their peak.
        const float ridge = Pow(1.0f - std::fabs(Fract(6.0f * mv) - 0.5f) * 2.0f, 12.0f) * 0.35f;
        liq = liq + V3{ ridge, ridge, ridge };

        const V2 o = { 2.0f / static_cast<float>(w_), 2.0f / static_cast<float>(h_) };
        const V2 g = { LU(uv + V2{ o.x, 0.0f }) - LU(uv - V2{ o.x, 0.0f }),
            LU(uv + V2{ 0.0f, o.y }) - LU(uv - V2{ 0.0f, o.y }) };
        const V3 N = Normalize({ -6.0f * g.x, -6.0f * g.y, 1.0f });
        const V3 in = Normalize({ 0.3f, 0.5f, 0.8f }) * -1.0f;
        const V3 refl = in - N * (2.0f * Dot(N, in));
        const float sp = Pow(std::max(refl.z, 0.0f), 30.0f) * p_("Gloss");
        // The small blur is near 0.5 at the mask's edge, so the glow peaks there at 0.3 and falls
        // to zero where the blur is 0 or 1.
        const float band = (1.0f - std::fabs(F[1] - 0.5f) * 2.0f) * 0.3f;
        const V3 body = s * 0.07f + V3{ 0.0f, 0.0f, 0.02f } + V3{ 0.8f, 0.85f, 1.0f } * sp
            + NeonPal(uv.y + 0.1f * t) * band;

        V4 res = Over(OutPM(liq, region), OutPM(body, m));

        const V2 block = { std::floor((static_cast<float>(x) + 0.5f) / 2.0f),
            std::floor((static_cast<float>(y) + 0.5f) / 2.0f) };
        // One roll is shared by a block of 2 by 2 pixels and changes six times a second. It uses
        // the unscaled time, so Speed does not affect it.
        const float roll = hashes_.Hash21(block + std::floor(6.0f * time_));
        // With Particles at 0.5 the threshold is 0.975, so about one block in forty lights up; at
        // 0 none does, as a hash stays below 1.
        const float lit = roll < 1.0f - 0.05f * p_("Particles") ? 0.0f : 1.0f;
        const float pd = lit * Smoothstep(0.02f, 0.2f, infl) * (1.0f - region) * Smoothstep(-0.4f, 0.3f, bias);
        const V3 spark = hashes_.Hash11(static_cast<float>(x)) < 0.5f ? V3{ 0.02f, 0.02f, 0.02f }
                                                                      : NeonPal(hashes_.Hash11(static_cast<float>(y)));
        res = Over(OutPM(spark, pd), res);

        // finish(): volume, the Mix blend with the input, the final guard.
        const V3 straight = Straight(res);
        const V4 orig4 = Src(uv);
        const V3 orig = Straight(orig4);
        const float mix = p_("Mix");
        // Colours are blended without alpha and multiplied by the blended alpha afterwards, so a
        // nearly transparent side does not darken the mix. At Mix 0 this leads back to the input.
        const V3 colour = Mix(orig, Clamp01(Vol3D(Clamp01(straight), uv, p_("Volume_3D"))), mix);
        const float outA = Mix(orig4[3], Clamp(res[3], 0.0f, 1.0f), mix);
        return SafePM({ colour.x * outA, colour.y * outA, colour.z * outA, outA });
    }

    int w_, h_;
    float time_;
    Values p_;
    Hashes hashes_;
    Texture input_;
    // Members are initialised in declaration order, so these sizes must stay ahead of field_,
    // which is built from them.
    int fieldW_, fieldH_;
    Texture field_;
    Texture pre_;
};

} // namespace

std::vector<float> ModelFrame(const ModelInput& input, float time, const Parameters& parameters, int hashNudge)
{
    // Each call builds its own frame, so calls share no state; an unknown parameter name ends in
    // an exception from Values.
    return Frame(input, time, parameters, hashNudge).Render();
}

} // namespace fx::test::look
