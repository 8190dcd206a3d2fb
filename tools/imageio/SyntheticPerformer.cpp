/*
 * Draws one frame of a swaying, arm-swinging figure as premultiplied RGBA8 pixels, keeping nothing
 * that changes between calls. The seed is turned into a Style of colours, rates and phases, then
 * the time into a Pose, a list of capsule limbs in picture units. For pixels in a box around those
 * limbs, the signed distances to the limbs are blended into one outline that gives the coverage,
 * while the single nearest limb picks the material to shade. Edge noise comes from seed, pixel and
 * time step, so the same arguments repeat the same frame.
 */
#include "tools/imageio/SyntheticPerformer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace fx::imageio {
namespace {

constexpr float kPi = 3.14159265358979f;

// --- Small maths: everything below works in picture units, where the
// picture is 1 high and x runs from 0 to width / height; y points up. ---

struct Vec2 {
    float x = 0;
    float y = 0;
};

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Length(Vec2 a) { return std::sqrt(Dot(a, a)); }
// Positive angles turn counterclockwise, since y points up: (1, 0) turned by a quarter circle
// becomes (0, 1).
Vec2 Rotate(Vec2 v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
// edge0 may lie above edge1, which gives a falling ramp; the alpha calculation relies on this. The
// two must differ, as their difference is the divisor.
float Smoothstep(float edge0, float edge1, float v)
{
    const float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}
// Rounded union of two distances, so limbs grow into the body instead of
// meeting it in a crease.
float SmoothMin(float a, float b, float k)
{
    const float h = Clamp01(0.5f + 0.5f * (b - a) / k);
    return b + (a - b) * h - k * h * (1 - h);
}

struct Colour {
    float r = 0;
    float g = 0;
    float b = 0;
};

Colour operator*(Colour c, float s) { return {c.r * s, c.g * s, c.b * s}; }
Colour Mix(Colour a, Colour b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Each channel is the same trapezoid wave over the hue circle, shifted by its offset. At hue 0 red
// has k = 5 and keeps the full value, while green (k = 3) and blue (k = 1) drop to value * (1 -
// saturation).
Colour FromHsv(float hue, float saturation, float value)
{
    const auto channel = [&](float offset) {
        const float k = std::fmod(offset + hue * 6, 6.0f);
        return value - value * saturation * Clamp01(std::min(k, 4 - k));
    };
    return {channel(5), channel(3), channel(1)};
}

// --- Deterministic randomness ---

std::uint32_t Hash(std::uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

float Unit(std::uint32_t seed, std::uint32_t salt)
{
    // The shift keeps 24 bits, which a float holds exactly, so the result stays below 1; dividing
    // all 32 bits could round up to 1. The constant added to the salt matters because Hash(0) is
    // 0.
    return static_cast<float>(Hash(seed * 0x9E3779B9U ^ Hash(salt + 0x632BE5ABU)) >> 8) / 16777216.0f;
}

float Between(std::uint32_t seed, std::uint32_t salt, float low, float high)
{
    return low + (high - low) * Unit(seed, salt);
}

// --- The figure ---

enum class Material { Skin, Head, Top, Trousers, Shoe };

// A capsule: all points within radius of the segment from a to b, in picture units.
struct Limb {
    Vec2 a;
    Vec2 b;
    float radius = 0;
    Material material = Material::Skin;
};

// Signed distance to the capsule's surface: -radius on the segment, 0 at the rim, positive
// outside. A segment of zero length is treated as a disc around a, which avoids dividing by zero.
float CapsuleDistance(Vec2 p, const Limb& limb)
{
    const Vec2 pa = p - limb.a;
    const Vec2 ba = limb.b - limb.a;
    const float along = Dot(ba, ba) > 0 ? Clamp01(Dot(pa, ba) / Dot(ba, ba)) : 0;
    return Length(pa - ba * along) - limb.radius;
}

// What the seed decides once for the whole clip.
struct Style {
    Colour skin;
    Colour hair;
    Colour topLow;
    Colour topHigh;
    Colour trousers;
    // Radians per picture height, not stripes: 90 to 160 gives about 14 to 25 stripes over the
    // full height.
    float stripeFrequency = 0;
    float size = 1;
    float swayRate = 0; // radians per second
    float swayPhase = 0;
    float lean = 0; // radians at the height of a sway
    float armRate = 0;
    float armPhase = 0;
    float armLift = 0; // radians the arms rise at the top of a swing
    float edgePhase = 0;
};

// Each property draws with its own salt and no generator state is carried along, so the order of
// these lines is free. Changing a salt or a range gives existing seeds a different look.
Style StyleFor(std::uint32_t seed)
{
    static const std::array<Colour, 4> kSkins = {
        {{0.96f, 0.80f, 0.69f}, {0.87f, 0.67f, 0.52f}, {0.68f, 0.48f, 0.35f}, {0.45f, 0.31f, 0.22f}}};
    static const std::array<Colour, 3> kHair = {{{0.10f, 0.07f, 0.05f}, {0.30f, 0.18f, 0.09f}, {0.55f, 0.25f, 0.10f}}};
    Style style;
    style.skin = kSkins[Hash(seed ^ 0x51U) % kSkins.size()];
    style.hair = kHair[Hash(seed ^ 0x7AU) % kHair.size()];
    const float topHue = Unit(seed, 1);
    style.topLow = FromHsv(topHue, 0.75f, 0.55f);
    style.topHigh = FromHsv(std::fmod(topHue + Between(seed, 2, 0.08f, 0.2f), 1.0f), 0.6f, 0.95f);
    style.trousers = FromHsv(Unit(seed, 3), 0.45f, 0.3f);
    style.stripeFrequency = Between(seed, 4, 90, 160);
    style.size = Between(seed, 5, 0.9f, 1.0f);
    style.swayRate = 2 * kPi * Between(seed, 6, 0.35f, 0.55f);
    style.swayPhase = Between(seed, 7, 0, 2 * kPi);
    style.lean = Between(seed, 8, 0.06f, 0.11f);
    style.armRate = 2 * kPi * Between(seed, 9, 0.7f, 1.1f);
    style.armPhase = Between(seed, 10, 0, 2 * kPi);
    style.armLift = Between(seed, 11, 0.9f, 1.7f);
    style.edgePhase = Between(seed, 12, 0, 2 * kPi);
    return style;
}

// The limbs for one moment, plus the heights Shade needs to place the hairline and the top's
// colour gradient.
struct Pose {
    std::vector<Limb> limbs;
    Vec2 headCentre;
    float hipY = 0;
    float neckY = 0;
};

// Direction of a limb hanging down and turned `angle` away from the body
// on the given side (-1 the figure's right, shown on the left; +1 the other).
Vec2 Outward(float angle, float side, float lean) { return Rotate({side * std::sin(angle), -std::cos(angle)}, lean); }

Pose PoseAt(const Style& style, float aspect, float t)
{
    const float s = style.size;
    const float sway = std::sin(style.swayRate * t + style.swayPhase);
    const float lean = style.lean * sway;
    const Vec2 up = Rotate({0, 1}, lean);
    const Vec2 right = Rotate({1, 0}, lean);
    // The hips move against the lean, as a body keeps its balance.
    const Vec2 hip{aspect * 0.5f - 0.035f * s * sway,
        0.44f * s + 0.008f * std::sin(2 * style.swayRate * t) + (1 - s) * 0.2f};

    Pose pose;
    pose.hipY = hip.y;
    pose.neckY = (hip + up * (0.27f * s)).y;
    auto add = [&pose](Vec2 a, Vec2 b, float radius, Material material) {
        pose.limbs.push_back({a, b, radius, material});
    };
    add(hip + up * (0.03f * s), hip + up * (0.2f * s), 0.075f * s, Material::Top);
    add(hip - right * (0.035f * s), hip + right * (0.035f * s), 0.06f * s, Material::Trousers);
    add(hip + up * (0.25f * s), hip + up * (0.29f * s), 0.024f * s, Material::Skin);
    pose.headCentre = hip + up * (0.355f * s);
    add(pose.headCentre - up * (0.012f * s), pose.headCentre + up * (0.012f * s), 0.056f * s, Material::Head);

    for (const float side : {-1.0f, 1.0f}) {
        // Arms in opposite phase, each rising out to its side and falling back.
        const float swing = 0.5f + 0.5f * std::sin(style.armRate * t + style.armPhase + (side > 0 ? kPi : 0));
        // From 0.15 radians, nearly hanging, up to 1.85 at the largest armLift, slightly above
        // horizontal (about 1.57).
        const float upper = 0.15f + style.armLift * swing;
        // The bend, 0.35 to 0.85 radians, is added to the upper arm's angle, so the forearm always
        // points further out than the upper arm. Its phase offset keeps it from moving in step
        // with the shoulder.
        const float elbow = 0.35f + 0.5f * (0.5f + 0.5f * std::sin(style.armRate * t + style.armPhase + 1.3f * side));
        const Vec2 shoulder = hip + up * (0.235f * s) + right * (side * 0.085f * s);
        const Vec2 elbowAt = shoulder + Outward(upper, side, lean) * (0.15f * s);
        const Vec2 wrist = elbowAt + Outward(upper + elbow, side, lean) * (0.14f * s);
        add(shoulder, elbowAt, 0.027f * s, Material::Top);
        add(elbowAt, wrist, 0.022f * s, Material::Skin);
        add(wrist, wrist + Outward(upper + elbow, side, lean) * (0.02f * s), 0.03f * s, Material::Skin);

        // Weight shifts with the sway: the loaded leg straightens, the other bends.
        const float load = 0.5f + 0.5f * sway * side;
        const Vec2 hipJoint = hip + right * (side * 0.04f * s);
        // Legs pass a lean of 0, so they hang from the leaning hips without tilting along with the
        // torso.
        const Vec2 knee = hipJoint + Outward(0.05f + 0.06f * (1 - load), side, 0) * (0.19f * s);
        // The negative angle brings the shin back inward below the knee. Fully loaded, thigh and
        // shin turn by 0.05 and -0.04, almost straight; unloaded, by 0.11 and -0.16.
        const Vec2 ankle = knee + Outward(-0.04f - 0.12f * (1 - load), side, 0) * (0.18f * s);
        add(hipJoint, knee, 0.04f * s, Material::Trousers);
        add(knee, ankle, 0.034f * s, Material::Trousers);
        add(ankle, ankle + Vec2{side * 0.045f * s, -0.005f}, 0.022f * s, Material::Shoe);
    }
    return pose;
}

// Expects the distance to the given limb, at most 0. Brightness runs from 0.72 at the rim to 1 on
// the limb's centre line; halfway in it is already about 0.92 because of the square root.
Colour Shade(const Style& style, const Pose& pose, const Limb& limb, Vec2 p, float distance)
{
    // Rounder towards the middle of a limb, darker at its rim.
    const float volume = 0.72f + 0.28f * std::sqrt(Clamp01(-distance / limb.radius));
    switch (limb.material) {
    case Material::Skin: return style.skin * volume;
    case Material::Head: {
        const float hairline = pose.headCentre.y + 0.01f + 0.012f * std::sin(p.x * 90);
        return (p.y > hairline ? style.hair : style.skin) * volume;
    }
    case Material::Top: {
        // 0 at the hips, 1 at the neck. The sleeves share this material, so the clamp gives an arm
        // raised above the neck the plain upper colour.
        const float height = Clamp01((p.y - pose.hipY) / std::max(pose.neckY - pose.hipY, 1e-3f));
        const float weave = 0.9f + 0.1f * std::sin(style.stripeFrequency * (p.y + 0.35f * p.x));
        return Mix(style.topLow, style.topHigh, height) * (volume * weave);
    }
    case Material::Trousers: return style.trousers * (volume * (0.85f + 0.15f * std::sin(p.x * 140)));
    case Material::Shoe: return Colour{0.08f, 0.08f, 0.09f} * volume;
    }
    return {};
}

std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255)); }

} // namespace

std::vector<std::uint8_t> SyntheticPerformer(int width, int height, double timeSeconds, std::uint32_t seed)
{
    // Has to come before the division by height below.
    if (width < 1 || height < 1)
        return {};
    // Starts fully transparent, so pixels outside the box or skipped in the loop need no write.
    // The sizes are widened before multiplying to keep the product out of int range limits.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);

    const auto t = static_cast<float>(timeSeconds);
    const float pixel = 1.0f / static_cast<float>(height);
    const float aspect = static_cast<float>(width) * pixel;
    const Style style = StyleFor(seed);
    const Pose pose = PoseAt(style, aspect, t);

    // Half the width of the key's soft edge, at least a pixel and a half.
    const float soft = std::max(1.6f * pixel, 0.004f);
    const float blend = 0.02f;
    // The key's noise changes about 30 times a second, like a camera's.
    const auto tick = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(timeSeconds * 30)));

    // Only the figure's neighbourhood can be anything but transparent.
    float minX = aspect;
    float maxX = 0;
    float minY = 1;
    float maxY = 0;
    for (const Limb& limb : pose.limbs) {
        // Must cover the 3 * soft cut-off in the pixel loop as well as the swelling from
        // SmoothMin, or the soft edge would be cut along a straight line.
        const float reach = limb.radius + blend + 3 * soft;
        minX = std::min({minX, limb.a.x - reach, limb.b.x - reach});
        maxX = std::max({maxX, limb.a.x + reach, limb.b.x + reach});
        minY = std::min({minY, limb.a.y - reach, limb.b.y - reach});
        maxY = std::max({maxY, limb.a.y + reach, limb.b.y + reach});
    }
    const auto toPixel = [&](float v, int limit) {
        return std::min(std::max(static_cast<int>(std::floor(v / pixel)), 0), limit);
    };
    const int x0 = toPixel(minX, width);
    // The end is exclusive, so one pixel is added to keep the last one touched: at height 100, a
    // maxX of 0.505 lies in column 50 and x1 becomes 51.
    const int x1 = toPixel(maxX + pixel, width);
    const int y0 = toPixel(minY, height);
    const int y1 = toPixel(maxY + pixel, height);

    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Vec2 p{(static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel};
            // Large enough that the first SmoothMin returns the first limb's distance unchanged.
            float body = 1e9f;
            float nearest = 1e9f;
            const Limb* owner = nullptr;
            for (const Limb& limb : pose.limbs) {
                const float d = CapsuleDistance(p, limb);
                body = SmoothMin(body, d, blend);
                // Ownership goes by depth, not drawing order: where limbs overlap, the one with
                // the smallest distance gives the colour, and a tie goes to the limb added first.
                if (d < nearest) {
                    nearest = d;
                    owner = &limb;
                }
            }
            // Wobble adds at most 0.6 * soft and flicker 0.4 * soft, so alpha is already 0 from
            // body = 2 * soft outward and skipping here loses nothing. Stronger noise would need a
            // larger margin both here and in reach.
            if (body > 3 * soft)
                continue;
            // A slow wobble of the key's edge plus per-pixel flicker.
            const float wobble =
                0.6f * soft * std::sin(p.x * 53 + t * 6.1f + style.edgePhase) * std::sin(p.y * 41 - t * 4.7f);
            const std::uint32_t pixelId = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(width) +
                static_cast<std::uint32_t>(x);
            const float flicker = 0.8f * soft * (Unit(seed ^ tick * 0x85EBCA6BU, pixelId) - 0.5f);
            // Edges are given in reverse so that alpha rises inward: 0 at +soft, 0.5 on the
            // outline, 1 at -soft.
            const float alpha = Smoothstep(soft, -soft, body + wobble + flicker);
            if (alpha <= 0)
                continue;
            // In the soft rim and the blended joints a pixel can lie outside every capsule;
            // limiting the distance to 0 gives it the rim shade of its nearest limb.
            const Colour colour = Shade(style, pose, *owner, p, std::min(nearest, 0.0f));
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(x)) * 4];
            // Colour clamped before it is weighted, so no channel exceeds alpha.
            out[0] = ToByte(Clamp01(colour.r) * alpha);
            out[1] = ToByte(Clamp01(colour.g) * alpha);
            out[2] = ToByte(Clamp01(colour.b) * alpha);
            // With alpha 0.5 and red 0.8 the stored bytes are 128 and 102.
            out[3] = ToByte(alpha);
        }
    }
    return pixels;
}

} // namespace fx::imageio
