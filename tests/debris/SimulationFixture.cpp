#include "tests/debris/SimulationFixture.h"

#include "debris/DebrisShaders.h"

#include "FrameworkShaders.h"

#include <cmath>

namespace fx::test {

void DebrisSimGLTest::SetUp()
{
    PassGlTest::SetUp();
    program_ = std::make_unique<PassProgram>(Build(debris::DebrisProgramText(glsl::debris_sim_fs).c_str()));
    for (int s = 0; s < 4; ++s) {
        in_[s] = std::make_unique<TestTarget>(kPieces, 1, GL_RGBA32F);
        out_[s] = std::make_unique<TestTarget>(kPieces, 1, GL_RGBA32F);
    }
    colourTarget_ = std::make_unique<TestTarget>(kFieldW, kFieldH, GL_RGBA8);
    physicsTarget_ = std::make_unique<TestTarget>(kFieldW, kFieldH, GL_RGBA32F);
    fieldTarget_ = std::make_unique<TestTarget>(kFieldW, kFieldH, GL_RGBA32F);
    motionTarget_ = std::make_unique<TestTarget>(kFieldW, kFieldH, GL_RGBA32F);
    u.row = debris::kMaterialPresets[debris::kSolid];
}

void DebrisSimGLTest::TearDown()
{
    for (int s = 0; s < 4; ++s) {
        in_[s].reset();
        out_[s].reset();
    }
    colourTarget_.reset();
    physicsTarget_.reset();
    fieldTarget_.reset();
    motionTarget_.reset();
    PassGlTest::TearDown();
}

Pieces DebrisSimGLTest::Draw(const Pieces& state)
{
    colourStored_ = Quantised8(colour);
    Upload(colourTarget_->target, colour);
    Upload(physicsTarget_->target, physics);
    Upload(fieldTarget_->target, field);
    Upload(motionTarget_->target, motion);
    for (int s = 0; s < 4; ++s) {
        FloatImage texels(kPieces, 1);
        for (int i = 0; i < kPieces; ++i)
            texels.At(i, 0) = state[static_cast<std::size_t>(i)].Texels()[static_cast<std::size_t>(s)];
        Upload(in_[s]->target, texels);
    }

    debris::SimulationInputs in;
    in.colour = colourTarget_->target.Texture();
    in.s0 = in_[0]->target.Texture();
    in.s1 = in_[1]->target.Texture();
    in.s2 = in_[2]->target.Texture();
    in.s3 = in_[3]->target.Texture();
    in.physics = physicsTarget_->target.Texture();
    in.field = fieldTarget_->target.Texture();
    in.motion = motionTarget_->target.Texture();
    in.useMotion = u.useMotion;
    in.dt = u.dt;
    in.amount = u.amount;
    in.inertia = u.inertia;
    in.seed = u.seed;
    in.aspect = u.aspect;
    for (int s = 0; s < 4; ++s)
        debris::DrawSimulationStage(*program_, out_[s]->target, in, u.row, u.collide, u.ground, s);

    std::array<FloatImage, 4> read{ Read(out_[0]->target), Read(out_[1]->target), Read(out_[2]->target),
        Read(out_[3]->target) };
    Pieces next(kPieces);
    for (int i = 0; i < kPieces; ++i)
        next[static_cast<std::size_t>(i)] = debrisref::Piece::FromTexels(
            read[0].At(i, 0), read[1].At(i, 0), read[2].At(i, 0), read[3].At(i, 0));
    return next;
}

Pieces DebrisSimGLTest::Reference(const Pieces& state) const
{
    Pieces next(kPieces);
    const debrisref::Scene scene = Scene();
    for (int i = 0; i < kPieces; ++i)
        next[static_cast<std::size_t>(i)] = debrisref::Step(state[static_cast<std::size_t>(i)], i, u, scene);
    return next;
}

DebrisSimGLTest::Frame DebrisSimGLTest::Advance()
{
    Frame frame{ Draw(pieces), {} };
    frame.ref = Reference(pieces);
    pieces = frame.gpu;
    return frame;
}

void ExpectPieceNear(const debrisref::Piece& gpu, const debrisref::Piece& ref, float tol, const std::string& what)
{
    const auto a = gpu.Texels();
    const auto b = ref.Texels();
    static const char* const kNames[16] = { "pos.x", "pos.y", "vel.x", "vel.y", "life", "grav", "ang", "spin",
        "size", "sd", "spawned", "lifeS", "z", "vz", "tilt", "tspd" };
    for (int s = 0; s < 4; ++s)
        for (int c = 0; c < 4; ++c) {
            const float x = a[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)];
            const float y = b[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)];
            EXPECT_NEAR(x, y, tol * std::max(1.0f, std::fabs(y))) << what << ": " << kNames[s * 4 + c];
        }
}

bool AllFinite(const debrisref::Piece& p)
{
    for (const Rgba& texel : p.Texels())
        for (float v : texel)
            if (!std::isfinite(v))
                return false;
    return true;
}

void SetChannel(FloatImage& image, int channel, float value)
{
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.At(x, y)[static_cast<std::size_t>(channel)] = value;
}

} // namespace fx::test
