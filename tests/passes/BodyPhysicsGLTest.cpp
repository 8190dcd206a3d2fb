// The body physics on synthetic mask fields: what a still figure and a
// moving disc give for the body velocity, the warm-up, the spring's
// ring-down without drive and its displacement limit, and the inertia
// pre-filter's disc of taps, each against the formulas on the CPU.
#include "FrameworkShaders.h"
#include "targets/FieldSet.h"
#include "passes/BodyPhysics.h"
#include "tests/passes/PassTestKit.h"
#include "tests/passes/PhysicsReference.h"
#include "tests/passes/Reference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace fx::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class BodyPhysicsGLTest : public PassGlTest {
protected:
    void SetUp() override
    {
        PassGlTest::SetUp();
        terms_ = std::make_unique<PassProgram>(Build(glsl::flow_terms_fs));
        model_ = std::make_unique<PassProgram>(Build(glsl::physics_fs));
    }
    void TearDown() override
    {
        fields_.Release();
        PassGlTest::TearDown();
    }

    void Create(Size size)
    {
        FrameStep step;
        ASSERT_TRUE(fields_.Ensure(size, false, false, step));
    }

    // One frame: the mask field as given, then both physics stages.
    void Step(const FloatImage& maskField, float inertia, float dt = kDt)
    {
        Upload(fields_.field.Newest(), maskField);
        passes::StepBodyPhysics(Programs(), fields_, dt, inertia);
    }

    FieldSet fields_;
    passes::PhysicsPrograms Programs() const { return { *terms_, *model_ }; }

    std::unique_ptr<PassProgram> terms_;
    std::unique_ptr<PassProgram> model_;
};

// The mask field of a figure shaped as a disc: r the hard mask, g its soft
// edge (about what the small blur of sigma 2 texels makes of it), a some luma.
FloatImage DiscField(Size size, float centreX, float centreY, float radius)
{
    FloatImage field(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - centreX, static_cast<float>(y) + 0.5f - centreY);
            const float soft = 0.5f * std::erfc((d - radius) / (2.0f * std::sqrt(2.0f)));
            field.At(x, y) = { d < radius ? 1.0f : 0.0f, soft, soft, 0.3f * soft };
        }
    }
    return field;
}

// Mean body velocity over the disc's inner part.
std::array<double, 2> MeanVelocityInside(const FloatImage& physics, float centreX, float centreY, float radius)
{
    double vx = 0.0, vy = 0.0;
    int count = 0;
    for (int y = 0; y < physics.Height(); ++y)
        for (int x = 0; x < physics.Width(); ++x)
            if (std::hypot(static_cast<float>(x) + 0.5f - centreX, static_cast<float>(y) + 0.5f - centreY) < radius) {
                vx += physics.At(x, y)[0];
                vy += physics.At(x, y)[1];
                ++count;
            }
    return { vx / count, vy / count };
}

float MaxAbs(const FloatImage& image, int firstChannel, int lastChannel)
{
    float largest = 0.0f;
    for (const Rgba& texel : image.Texels())
        for (int c = firstChannel; c <= lastChannel; ++c)
            largest = std::max(largest, std::fabs(texel[c]));
    return largest;
}

TEST_F(BodyPhysicsGLTest, AStillFigureHasNoVelocityAndNoDisplacement)
{
    const Size size{ 96, 48 };
    Create(size);
    const FloatImage disc = DiscField(size, 40.0f, 24.0f, 10.0f);
    for (int frame = 0; frame < 8; ++frame) {
        Step(disc, 1.0f);
        const FloatImage physics = Read(fields_.physics.Newest());
        ASSERT_EQ(MaxAbs(physics, 0, 3), 0.0f) << "frame " << frame;
    }
    // The velocity target keeps the tracked signal for the next frame.
    const FloatImage velocity = Read(fields_.physicsVelocity.Newest());
    EXPECT_NEAR(velocity.At(40, 24)[2], disc.At(40, 24)[1], 1e-3f);
    EXPECT_NEAR(velocity.At(40, 24)[3], disc.At(40, 24)[3], 1e-3f);
}

TEST_F(BodyPhysicsGLTest, ADiscMovingRightGetsThatVelocityAfterAFewFrames)
{
    // 0.25 uv per second across 240 texels: one texel per frame at 60 fps.
    const Size size{ 240, 80 };
    Create(size);
    const float speed = 0.25f;
    const float radius = 14.0f;
    float centreX = 60.0f;
    for (int frame = 0; frame < 24; ++frame) {
        Step(DiscField(size, centreX, 40.0f, radius), 1.0f);
        const FloatImage physics = Read(fields_.physics.Newest());
        if (frame < 2) {
            ASSERT_EQ(MaxAbs(physics, 0, 3), 0.0f) << "warming up, frame " << frame;
        }
        ASSERT_LE(MaxAbs(physics, 2, 3), 0.08f + 1e-4f) << "frame " << frame;
        if (frame == 23) {
            const auto v = MeanVelocityInside(physics, centreX, 40.0f, 0.75f * radius);
            EXPECT_GT(v[0], 0.6 * speed);
            EXPECT_LT(v[0], 1.4 * speed);
            EXPECT_LT(std::fabs(v[1]), 0.05 * speed);
            EXPECT_GT(physics.At(static_cast<int>(centreX), 40)[0], 0.6f * speed) << "at the centre";
            EXPECT_LT(std::fabs(physics.At(5, 5)[0]), 0.01f) << "far from the body";
            EXPECT_GT(MaxAbs(physics, 2, 3), 0.005f) << "the motion drives the spring";
        }
        centreX += speed * static_cast<float>(size.width) * kDt;
    }
}

// Each frame both stages come from one draw into a framebuffer that holds
// both targets; without that framebuffer, two draws. The results must be the
// same to the bit, warm-up and spring included.
TEST_F(BodyPhysicsGLTest, OneDrawGivesBothStagesExactlyAsTwoDrawsDo)
{
    const Size size{ 120, 40 };
    Create(size);
    ASSERT_TRUE(fields_.physicsBoth[0].Exists() && fields_.physicsBoth[1].Exists());
    FieldSet twoDraws;
    FrameStep step;
    ASSERT_TRUE(twoDraws.Ensure(size, false, false, step));
    for (MultiTargetFramebuffer& both : twoDraws.physicsBoth)
        both.Release();

    float centreX = 30.0f;
    for (int frame = 0; frame < 8; ++frame) {
        const FloatImage disc = DiscField(size, centreX, 20.0f, 9.0f);
        Step(disc, 1.3f);
        Upload(twoDraws.field.Newest(), disc);
        passes::StepBodyPhysics(Programs(), twoDraws, kDt, 1.3f);
        EXPECT_EQ(Read(fields_.physics.Newest()).Texels(), Read(twoDraws.physics.Newest()).Texels()) << frame;
        EXPECT_EQ(Read(fields_.physicsVelocity.Newest()).Texels(), Read(twoDraws.physicsVelocity.Newest()).Texels())
            << frame;
        centreX += 1.5f;
    }
    EXPECT_GT(MaxAbs(Read(twoDraws.physics.Newest()), 0, 3), 0.01f) << "the body moved";
    twoDraws.Release();
}

TEST_F(BodyPhysicsGLTest, SpeedsBelowThreeHundredthsAreNotMotion)
{
    const Size size{ 96, 48 };
    Create(size);
    const float speed = 0.015f; // uv per second
    float centreX = 40.0f;
    for (int frame = 0; frame < 12; ++frame) {
        Step(DiscField(size, centreX, 24.0f, 10.0f), 1.0f);
        centreX += speed * static_cast<float>(size.width) * kDt;
    }
    EXPECT_EQ(MaxAbs(Read(fields_.physics.Newest()), 0, 3), 0.0f);
}

// Seeds the newest physics state everywhere: body velocity (rg) and
// displacement (ba) of the physics field, spring velocity of the velocity target.
void Seed(FieldSet& fields, Size size, Rgba physics, Rgba velocity)
{
    Upload(fields.physics.Newest(), FloatImage(size.width, size.height, physics));
    Upload(fields.physicsVelocity.Newest(), FloatImage(size.width, size.height, velocity));
    fields.physicsWarm = 0;
}

struct Spring {
    double d, v;
};

// One semi-implicit Euler step of the 1.6 Hz spring with damping ratio 0.35.
Spring SpringStep(Spring s, double drive, double dt)
{
    const double k = 101.0;
    const double c = 2.0 * 0.35 * std::sqrt(k);
    s.v += (-k * s.d - c * s.v + drive) * dt;
    s.d = std::clamp(s.d + s.v * dt, -0.08, 0.08);
    return s;
}

TEST_F(BodyPhysicsGLTest, WithoutInertiaADisplacementRingsDownToZeroWhateverTheBodyDoes)
{
    const Size size{ 48, 24 };
    Create(size);
    Seed(fields_, size, { 0.0f, 0.0f, 0.05f, -0.03f }, { 0.0f, 0.0f, 0.0f, 0.0f });
    Spring x{ 0.05, 0.0 }, y{ -0.03, 0.0 };
    bool overshot = false;
    float centreX = 10.0f;
    for (int frame = 0; frame < 150; ++frame) {
        // A disc racing across the field would drive the spring if Inertia allowed.
        Step(DiscField(size, centreX, 12.0f, 6.0f), 0.0f);
        centreX += 0.5f;
        x = SpringStep(x, 0.0, kDt);
        y = SpringStep(y, 0.0, kDt);
        const Rgba at = Read(fields_.physics.Newest()).At(24, 12);
        ASSERT_NEAR(at[2], x.d, 1e-3) << "frame " << frame;
        ASSERT_NEAR(at[3], y.d, 1e-3) << "frame " << frame;
        overshot = overshot || at[2] < -1e-3f;
    }
    EXPECT_TRUE(overshot) << "a damping ratio of 0.35 overshoots";
    EXPECT_LT(MaxAbs(Read(fields_.physics.Newest()), 2, 3), 1e-3f);
}

TEST_F(BodyPhysicsGLTest, DisplacementIsLimitedToEightHundredths)
{
    const Size size{ 16, 8 };
    Create(size);
    // Each seed: displacement x, y and spring velocity x, y; the first one
    // overshoots the limit in one step.
    for (const Rgba seed : { Rgba{ 0.07f, -0.07f, 3.0f, -3.0f }, Rgba{ 0.01f, -0.02f, 0.5f, 0.25f } }) {
        Seed(fields_, size, { 0.0f, 0.0f, seed[0], seed[1] }, { seed[2], seed[3], 0.0f, 0.0f });
        Step(FloatImage(size.width, size.height), 1.0f);
        const Rgba physics = Read(fields_.physics.Newest()).At(8, 4);
        const Rgba velocity = Read(fields_.physicsVelocity.Newest()).At(8, 4);
        const Spring x = SpringStep({ seed[0], seed[2] }, 0.0, kDt);
        const Spring y = SpringStep({ seed[1], seed[3] }, 0.0, kDt);
        EXPECT_NEAR(physics[2], x.d, 2e-4);
        EXPECT_NEAR(physics[3], y.d, 2e-4);
        EXPECT_NEAR(velocity[0], x.v, 4e-3) << "the spring velocity is kept unclamped";
        EXPECT_NEAR(velocity[1], y.v, 4e-3);
    }

    // A figure jumping back and forth, driving the spring as hard as it goes.
    const Size large{ 96, 48 };
    fields_.Release();
    Create(large);
    float reached = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        Step(DiscField(large, frame % 6 < 3 ? 30.0f : 60.0f, 24.0f, 12.0f), 2.0f);
        const float largest = MaxAbs(Read(fields_.physics.Newest()), 2, 3);
        ASSERT_LE(largest, 0.08f + 1e-4f) << "frame " << frame;
        reached = std::max(reached, largest);
    }
    EXPECT_GT(reached, 0.079f) << "the limit was not reached, so not tested";
}

// Bilinear sampling of channels ba with clamp-to-edge, as the GL samples a field.
std::array<float, 2> SampleDisplacement(const FloatImage& field, float u, float v)
{
    const float fx = u * static_cast<float>(field.Width()) - 0.5f;
    const float fy = v * static_cast<float>(field.Height()) - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    std::array<float, 2> out{};
    for (int c = 0; c < 2; ++c) {
        const float bottom = ref::Mix(field.Clamped(x0, y0)[2 + c], field.Clamped(x0 + 1, y0)[2 + c], tx);
        const float top = ref::Mix(field.Clamped(x0, y0 + 1)[2 + c], field.Clamped(x0 + 1, y0 + 1)[2 + c], tx);
        out[static_cast<std::size_t>(c)] = ref::Mix(bottom, top, ty);
    }
    return out;
}

TEST_F(BodyPhysicsGLTest, InertiaPreFilterAveragesNineTapsOnARoundDisc)
{
    const Size size{ 64, 32 };
    FloatImage physics(size.width, size.height);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            physics.At(x, y) = { 0.3f, -0.2f, 0.05f * std::sin(static_cast<float>(x) * 0.7f),
                0.04f * std::cos(static_cast<float>(y) * 0.9f + static_cast<float>(x) * 0.2f) };
    TestTarget source(size.width, size.height, GL_RGBA16F);
    TestTarget out(size.width, size.height, GL_RGBA16F);
    Upload(source.target, physics);
    const FloatImage stored = Read(source.target);
    const PassProgram pass = Build(glsl::inertia_prefilter_fs);
    const float aspYX = 1080.0f / 1920.0f;
    passes::DrawInertiaPreFilter(pass, out.target, source.target.Texture(), aspYX);
    const FloatImage result = Read(out.target);

    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size.height);
            float sum[2] = { 0.0f, 0.0f };
            for (int k = 0; k < 9; ++k) {
                const float angle = 2.39996f * static_cast<float>(k);
                const float radius = k == 0 ? 0.0f : 0.04f * std::sqrt(static_cast<float>(k) / 8.0f);
                const float weight = k == 0 ? 2.0f : 1.0f;
                const auto d = SampleDisplacement(stored, ref::Clamp01(u + std::cos(angle) * radius * aspYX),
                    ref::Clamp01(v + std::sin(angle) * radius));
                sum[0] += weight * d[0];
                sum[1] += weight * d[1];
            }
            const Rgba& got = result.At(x, y);
            ASSERT_NEAR(got[0], sum[0] / 10.0f, 5e-4f) << x << ", " << y;
            ASSERT_NEAR(got[1], sum[1] / 10.0f, 5e-4f) << x << ", " << y;
            ASSERT_EQ(got[2], 0.0f);
            ASSERT_EQ(got[3], 1.0f);
        }
    }
}

// One frame of the physics on controlled inputs, every output value at a few
// texels against the formulas evaluated on the CPU from the same stored
// inputs, plus what the case is there to show in closed form where there is one.
using TexelFn = std::function<Rgba(int x, int y)>;

struct PhysicsCase {
    const char* name;
    TexelFn field;    // g soft mask, a luma: the tracked signal is 0.75 g + 0.25 a
    TexelFn physics;  // body velocity, displacement of the previous frame
    TexelFn velocity; // spring velocity, and the signal the previous frame stored
    float dt = kDt;
    float inertia = 1.0f;
    // At the centre texel: the physics field and the velocity target written.
    std::function<void(const Rgba& physics, const Rgba& velocity)> shows = nullptr;
};

constexpr Size kTableSize{ 64, 32 };
constexpr float kU = 1.0f / 64.0f, kV = 1.0f / 32.0f; // one texel in uv

Rgba Zero(int, int) { return { 0.0f, 0.0f, 0.0f, 0.0f }; }

// A bowl of the signal, 100 u^2 + 50 v^2 around the centre texel (32, 16)
// moved by (dx, dy) texels: structure in both directions, the same in uv, so
// no aperture problem, and on a quadratic the central differences and the
// window's sums are exact; only the regularisation shrinks the flow, by
// tr / (tr + 0.02 tr) = 1 / 1.04 per axis.
Rgba Bowl(int x, int y, float dx, float dy)
{
    const float u = (static_cast<float>(x - 32) - dx) * kU;
    const float v = (static_cast<float>(y - 16) - dy) * kV;
    return { 0.0f, (100.0f * u * u + 50.0f * v * v) / 0.75f, 0.0f, 0.0f };
}
constexpr float kShift = 0.25f; // texels per frame

// The signal as a ramp of `slope` per uv along x through the centre, carried
// by the luma; before = now - change.
TexelFn Ramp(float slope)
{
    return [slope](int x, int) { return Rgba{ 0.0f, 1.0f, 0.0f, 4.0f * slope * ((static_cast<float>(x) + 0.5f) * kU - 0.5f) - 3.0f }; };
}
TexelFn RampBefore(float slope, float change)
{
    return [slope, change](int x, int y) {
        const Rgba now = Ramp(slope)(x, y);
        return Rgba{ 0.0f, 0.0f, now[1], now[3] - 4.0f * change };
    };
}

void ExpectNear(const Rgba& got, std::array<float, 2> expected, int first, float relative, const char* what)
{
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(got[first + c], expected[c], relative * std::fabs(expected[c]) + 1e-4f) << what << " " << c;
}

const PhysicsCase kPhysicsCases[] = {
    { "a translated pattern gives its velocity through the trusted flow", [](int x, int y) { return Bowl(x, y, 0.0f, 0.0f); },
        Zero,
        [](int x, int y) {
            const Rgba before = Bowl(x, y, -kShift, -kShift);
            return Rgba{ 0.0f, 0.0f, before[1], 0.0f };
        },
        kDt, 1.0f,
        [](const Rgba& physics, const Rgba&) {
            // Full trust over a still field: 0.6 of the measured flow.
            ExpectNear(physics, { 0.6f * kShift * kU / kDt / 1.04f, 0.6f * kShift * kV / kDt / 1.04f }, 0, 0.01f,
                "body velocity");
        } },
    { "inside the body the velocity is kept at exp(-1.5 dt)",
        [](int, int) { return Rgba{ 1.0f, 1.0f, 1.0f, 0.0f }; },
        [](int, int) { return Rgba{ 0.5f, -0.3f, 0.0f, 0.0f }; },
        [](int, int) { return Rgba{ 0.0f, 0.0f, 1.0f, 0.0f }; },
        kDt, 1.0f,
        [](const Rgba& physics, const Rgba&) {
            const float keep = std::exp(-1.5f * kDt);
            ExpectNear(physics, { 0.5f * keep, -0.3f * keep }, 0, 2e-3f, "body velocity");
        } },
    { "outside it at exp(-4 dt), over a longer frame", Zero,
        [](int, int) { return Rgba{ 0.5f, -0.3f, 0.0f, 0.0f }; }, Zero, 1.0f / 30.0f, 1.0f,
        [](const Rgba& physics, const Rgba&) {
            const float keep = std::exp(-4.0f / 30.0f);
            ExpectNear(physics, { 0.5f * keep, -0.3f * keep }, 0, 2e-3f, "body velocity");
        } },
    { "a step of the velocity drives the spring by 3 acc Inertia",
        [](int, int) { return Rgba{ 1.0f, 1.0f, 1.0f, 0.0f }; },
        [](int, int) { return Rgba{ 0.05f, -0.02f, 0.0f, 0.0f }; },
        [](int, int) { return Rgba{ 0.0f, 0.0f, 1.0f, 0.0f }; },
        kDt, 0.5f,
        [](const Rgba& physics, const Rgba& velocity) {
            const float lost = 1.0f - std::exp(-1.5f * kDt); // acc dt = -lost v
            const std::array<float, 2> sv = { 3.0f * 0.5f * 0.05f * lost, 3.0f * 0.5f * -0.02f * lost };
            ExpectNear(velocity, sv, 0, 2e-3f, "spring velocity");
            ExpectNear(physics, { sv[0] * kDt, sv[1] * kDt }, 2, 2e-3f, "displacement");
        } },
    { "the acceleration is limited to 6", Zero, [](int, int) { return Rgba{ 2.0f, -2.0f, 0.0f, 0.0f }; }, Zero, kDt,
        1.0f,
        [](const Rgba&, const Rgba& velocity) {
            ExpectNear(velocity, { 3.0f * 6.0f * kDt, -3.0f * 6.0f * kDt }, 0, 2e-3f, "spring velocity");
        } },
    { "the measured speed is limited to 4", Ramp(8.0f), Zero, RampBefore(8.0f, -6.0f * 1.02f * 8.0f * kDt), kDt,
        1.0f,
        [](const Rgba& physics, const Rgba&) {
            ExpectNear(physics, { 0.6f * 4.0f, 0.0f }, 0, 2e-3f, "body velocity");
        } },
    { "too flat a signal is not measured", Ramp(1.2f), Zero, RampBefore(1.2f, -1.0f * 1.2f * kDt), kDt, 1.0f,
        [](const Rgba& physics, const Rgba&) { ExpectNear(physics, { 0.0f, 0.0f }, 0, 0.0f, "body velocity"); } },
    { "a little structure is trusted a little", Ramp(3.0f), Zero, RampBefore(3.0f, -1.0f * 3.0f * kDt), kDt, 1.0f },
    { "neighbours inside the body weigh more",
        // A flat signal (a = -3 g) across a step of the soft mask: no flow, only spread.
        [](int x, int) { return x < 32 ? Rgba{ 1.0f, 1.0f, 1.0f, -3.0f } : Rgba{ 0.0f, 0.0f, 0.0f, 0.0f }; },
        [](int x, int) { return x < 32 ? Rgba{ 0.0f, 0.0f, 0.0f, 0.0f } : Rgba{ 0.4f, -0.2f, 0.0f, 0.0f }; },
        [](int x, int) { return x < 32 ? Rgba{ 0.0f, 0.0f, 1.0f, -3.0f } : Rgba{ 0.0f, 0.0f, 0.0f, 0.0f }; } },
    { "the spread reaches 2.5 texels round",
        // Velocities curved across x, so the ring's mean depends on its radius;
        // the signal flat as above.
        [](int x, int) {
            const float g = (static_cast<float>(x) + 0.5f) * kU;
            return Rgba{ g, g, g, -3.0f * g };
        },
        [](int x, int y) {
            const float u = (static_cast<float>(x) + 0.5f) * kU - 0.5f, v = (static_cast<float>(y) + 0.5f) * kV - 0.5f;
            return Rgba{ 40.0f * u * u, -20.0f * v * v, 0.0f, 0.0f };
        },
        [](int x, int) {
            const float g = (static_cast<float>(x) + 0.5f) * kU;
            return Rgba{ 0.0f, 0.0f, g, -3.0f * g };
        } },
};

FloatImage Fill(const TexelFn& fn)
{
    FloatImage image(kTableSize.width, kTableSize.height);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.At(x, y) = fn(x, y);
    return image;
}

TEST_F(BodyPhysicsGLTest, OneFrameFollowsTheFormulasOnControlledFields)
{
    Create(kTableSize);
    for (const PhysicsCase& c : kPhysicsCases) {
        SCOPED_TRACE(c.name);
        Upload(fields_.physics.Newest(), Fill(c.physics));
        Upload(fields_.physicsVelocity.Newest(), Fill(c.velocity));
        fields_.physicsWarm = 0;
        // What the GL stores is what both sides read.
        const FloatImage physicsIn = Read(fields_.physics.Newest());
        const FloatImage velocityIn = Read(fields_.physicsVelocity.Newest());
        Step(Fill(c.field), c.inertia, c.dt);
        const FloatImage fieldIn = Read(fields_.field.Newest());
        const FloatImage physics = Read(fields_.physics.Newest());
        const FloatImage velocity = Read(fields_.physicsVelocity.Newest());

        // The corners' windows reach three texels past the edge, where the reads clamp.
        const int right = kTableSize.width - 1, top = kTableSize.height - 1;
        for (const auto& [x, y] : { std::array<int, 2>{ 32, 16 }, { 31, 16 }, { 20, 9 }, { 45, 22 }, { 0, 0 },
                 { right, top }, { 1, top - 2 }, { right - 1, 2 } }) {
            const ref::PhysicsOut want = ref::PhysicsAt(fieldIn, physicsIn, velocityIn, x, y, c.dt, c.inertia, true);
            for (std::size_t ch = 0; ch < 4; ++ch) {
                EXPECT_NEAR(physics.At(x, y)[ch], want.physicsField[ch], 2e-3f * std::fabs(want.physicsField[ch]) + 1e-4f)
                    << "physics field channel " << ch << " at " << x << ", " << y;
                EXPECT_NEAR(velocity.At(x, y)[ch], want.velocityTarget[ch],
                    2e-3f * std::fabs(want.velocityTarget[ch]) + 1e-4f)
                    << "velocity target channel " << ch << " at " << x << ", " << y;
            }
        }
        if (c.shows)
            c.shows(physics.At(32, 16), velocity.At(32, 16));
    }
}

} // namespace
} // namespace fx::test
