// The debris in the frame: when it runs, what it prepares and shares, what it
// keeps across sizes and clean-ups, and what a failing program or a bad
// parameter value does to it. Effects are driven in process so their debris
// state can be read back.
#include "tests/framework/FrameDriver.h"
#include "tests/framework/GlTestContext.h"
#include "tests/framework/TestEffects.h"

#include "effect/TESK_Vexlorimar.h"
#include "ffgl/Guards.h"
#include "targets/TargetPool.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace fx::test {
namespace {

using debris::DebrisSystem;
using debris::kPieceCount;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Options as the Material parameter takes them, not rows of the material table: Viscous is 6 here,
// while debris::kViscous is the row that AutoMaterial() gives back. The two must not be mixed up
// in an expectation.
constexpr float kSolid = 3.0f, kViscous = 6.0f, kAuto = 1.0f, kGasFire = 7.0f, kLight = 8.0f;

// Reads the whole target back as four floats per texel, left to right, so channel c of piece i in
// a state target is element i * 4 + c.
std::vector<float> ReadState(const RenderTarget& target)
{
    return host::ReadPixelsRgbaFloat(target.Framebuffer(), 0, 0, target.Width(), target.Height());
}

// Uploads one full row over a state target. The size is fixed at kPieceCount x 1, so `texels` must
// hold at least kPieceCount * 4 floats, or GL reads past its end.
void WriteState(const RenderTarget& target, const std::vector<float>& texels)
{
    ffglex::ScopedTextureBinding binding(GL_TEXTURE_2D, target.Texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPieceCount, 1, GL_RGBA, GL_FLOAT, texels.data());
}

// One live piece in slot `index` of the current side, at rest in mid-air.
void PlantPiece(const DebrisSystem& debris, int index, float x, float y)
{
    // The current side is what the next debris frame starts from, so a piece written here is
    // carried into the following step. After that frame Side() names the other side.
    const int side = debris.Side();
    // One texel for each of the four state targets, in the order of k. Life is 1, and a life above
    // 0 is what counts as a live piece; velocity, gravity and spin are 0, so the piece should stay
    // near where it was put.
    const std::array<std::array<float, 4>, 4> values = { {
        { x, y, 0.0f, 0.0f },        // pos, vel
        { 1.0f, 0.0f, 0.0f, 0.0f },  // life, grav, ang, spin
        { 0.02f, 3.0f, 0.0f, 1.0f }, // size, sd, spawned, lifeS
        { 0.5f, 0.0f, 0.0f, 0.0f },  // z, vz, tilt, tspd
    } };
    for (int k = 0; k < 4; ++k) {
        // The row is read, changed in one texel and written back whole, so the pieces in the other
        // slots keep their values.
        std::vector<float> texels = ReadState(debris.State(side, k));
        for (int c = 0; c < 4; ++c)
            texels[static_cast<size_t>(index) * 4 + c] = values[k][c];
        WriteState(debris.State(side, k), texels);
    }
}

// Looks Side() up on each call, so after a Process it reads the side that frame has just filled.
// For example, index 7, k 1, channel 0 is element 28 of the second state target: the life of piece
// 7.
float PieceValue(const DebrisSystem& debris, int index, int k, int channel)
{
    return ReadState(debris.State(debris.Side(), k))[static_cast<size_t>(index) * 4 + channel];
}

// What the plain effect draws into the host's output, with no debris.
std::vector<std::uint8_t> PlainFrame(const HostFrame& host)
{
    // Draws over the host's output, so callers take this reference before the frames they want to
    // examine. The checks are EXPECT and not ASSERT because a fatal assertion can't be used in a
    // function that returns a value.
    TextEffect plain(kPlainEffect, {});
    EXPECT_EQ(InitAt(plain, host.output.Width(), host.output.Height()), FF_SUCCESS);
    EXPECT_EQ(host.Process(plain), FF_SUCCESS);
    std::vector<std::uint8_t> frame = host.output.ReadRgba8();
    plain.DeInitGL();
    return frame;
}

class DebrisPipelineTest : public InProcessGlTest {};

// Checks the picture byte for byte and also that nothing was built on the side: no programs, state
// targets, pool entry or counted frame.
TEST_F(DebrisPipelineTest, NoMaterialOrNoAmountRunsNoDebrisAndDrawsThePlainFrame)
{
    HostFrame host = HostFrame::Make(64, 36);
    const auto expected = PlainFrame(host);

    struct Case {
        float material, amount;
    };
    // The switch is not a plain test for non-zero: a material of 0.4 still counts as none and an
    // amount of 0.001 as nothing. A NaN in either parameter must also leave the debris off.
    for (const Case c : { Case{ 0.0f, 1.0f }, Case{ 0.4f, 1.0f }, Case{ kSolid, 0.001f }, Case{ kSolid, 0.0f },
                          Case{ kSolid, -1.0f }, Case{ kSolid, kNaN }, Case{ kNaN, 1.0f } }) {
        SCOPED_TRACE(testing::Message() << "Material " << c.material << ", Debris " << c.amount);
        TextEffect effect(kPlainEffect, {});
        ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
        SetParam(effect, "Material", c.material);
        SetParam(effect, "Debris", c.amount);
        // Counted after the initialisation and before the frame, so the comparison below shows
        // only what drawing the frame adds to the pool.
        const size_t poolBefore = pool::EntryCount();
        ASSERT_EQ(host.Process(effect), FF_SUCCESS);
        EXPECT_EQ(host.output.ReadRgba8(), expected);
        EXPECT_FALSE(effect.Debris().ProgramsReady());
        EXPECT_FALSE(effect.Debris().State(0, 0).Exists());
        EXPECT_EQ(effect.Debris().ColourTarget(), nullptr);
        EXPECT_EQ(effect.Debris().FrameCount(), 0u);
        EXPECT_EQ(pool::EntryCount(), poolBefore);
        effect.DeInitGL();
    }
}

TEST_F(DebrisPipelineTest, DebrisOnDrawsTheMainPassIntoTheColourTargetAndPreparesTheStateOnce)
{
    HostFrame host = HostFrame::Make(64, 36);
    TextEffect effect(kPlainEffect, {});
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    SetParam(effect, "Material", kSolid);
    SetParam(effect, "Debris", 1.0f);
    SetParam(effect, "Render_Scale", 3.0f); // 50 %: the debris takes the blit's place
    effect.SetTime(1.0);
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);

    const DebrisSystem& debris = effect.Debris();
    // The effect makes no scaled target of its own here. The half-size picture, 32 x 18 for a 64 x
    // 36 output, goes into the debris' colour target instead.
    EXPECT_EQ(effect.ScaledSize(), (Size{ 0, 0 }));
    ASSERT_NE(debris.ColourTarget(), nullptr);
    EXPECT_EQ(debris.ColourTarget()->Width(), 32);
    EXPECT_EQ(debris.ColourTarget()->Height(), 18);
    EXPECT_EQ(debris.RecordedSize(), (Size{ 32, 18 }));
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(debris.State(side, k).Width(), kPieceCount);
            EXPECT_EQ(debris.State(side, k).Height(), 1);
            EXPECT_EQ(debris.State(side, k).Format(), static_cast<GLenum>(GL_RGBA32F));
        }
        EXPECT_EQ(debris.Atlas(side).Width(), 384);
        EXPECT_EQ(debris.Atlas(side).Height(), 256);
    }
    EXPECT_EQ(debris.Layers().Output(), (Size{ 64, 36 })) << "the pieces are drawn at the output's size";
    // The sides swap once per debris frame, starting from 0: 1 after this frame and 0 again after
    // the second.
    EXPECT_EQ(debris.Side(), 1);
    EXPECT_EQ(debris.FrameCount(), 1u);
    // The first frame has no earlier time to measure from, so the clock moves by a nominal 1/60 s
    // although the effect's time is already 1.0. The second frame adds the real difference, 1.05 -
    // 1.0 = 0.05 s.
    EXPECT_FLOAT_EQ(debris.Clock(), 1.0f / 60.0f);
    // The plain effect's output (input x 0.5) covers the host's framebuffer.
    EXPECT_NEAR(host::PixelAt(host.output.ReadRgba8(), 64, 40, 20)[3], 128, 2);

    // The same texture name after another frame shows that the state target was kept and not made
    // again.
    const GLuint firstState = debris.State(0, 0).Texture();
    effect.SetTime(1.05);
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    EXPECT_EQ(debris.State(0, 0).Texture(), firstState);
    EXPECT_EQ(debris.Side(), 0);
    EXPECT_EQ(debris.FrameCount(), 2u);
    EXPECT_FLOAT_EQ(debris.Clock(), 1.0f / 60.0f + 0.05f);
    effect.DeInitGL();
}

// At full scale the debris copies the colour target into the host's viewport
// whole: with the viewport away from the framebuffer's corner the picture
// must be the same, and nothing outside the viewport may change.
TEST_F(DebrisPipelineTest, AtFullScaleTheDebrisPutsTheEffectIntoTheHostsViewport)
{
    const int width = 64, height = 36;
    HostFrame corner = HostFrame::Make(width, height);
    // The framebuffer is larger than the picture on every side. With the viewport at 16, 10 the
    // effect covers x 16 to 79 and y 10 to 45 of 96 x 60, which leaves a border to check all
    // round. The input must match the one in HostFrame::Make, since the two outputs are compared
    // pixel by pixel.
    HostFrame inset{ host::GlTexture::CreateRgba8(width, height, host::SolidPixels(width, height, { 200, 120, 60, 255 })),
                     host::GlFramebuffer::Create(96, 60) };
    TextEffect atCorner(kPlainEffect, {});
    TextEffect offset(kPlainEffect, {});
    // Two effects are needed because each one keeps its own pieces and clock. With equal settings
    // and equal times they go through the same debris steps, so only the viewport differs.
    for (TextEffect* effect : { &atCorner, &offset }) {
        ASSERT_EQ(InitAt(*effect, width, height), FF_SUCCESS);
        SetParam(*effect, "Material", kSolid);
        SetParam(*effect, "Debris", 1.0f);
        SetParam(*effect, "Render_Scale", 1.0f); // Full
    }
    // Cleared once, before the loop: a stray pixel from any of the three frames would stay in the
    // border and be found at the end.
    inset.output.Clear(0.0f, 1.0f, 0.0f, 1.0f);
    for (int frame = 0; frame < 3; ++frame) {
        atCorner.SetTime(1.0 + frame / 30.0);
        offset.SetTime(1.0 + frame / 30.0);
        ASSERT_EQ(corner.Process(atCorner), FF_SUCCESS);
        // Drives ProcessOpenGL by hand instead of through HostFrame::Process, so that the viewport
        // can be set off the corner. The framebuffer and viewport are set again before each frame,
        // as the effect finds its place in the host's output from them.
        inset.output.Bind();
        glViewport(16, 10, width, height);
        FFGLTextureStruct description = inset.input.Describe();
        FFGLTextureStruct* inputs[] = { &description };
        ProcessOpenGLStruct pGL{ 1, inputs, inset.output.Fbo() };
        ASSERT_EQ(offset.ProcessOpenGL(&pGL), FF_SUCCESS);
    }
    EXPECT_EQ(atCorner.Debris().ColourTarget()->Width(), width);
    const auto expected = corner.output.ReadRgba8();
    const auto drawn = inset.output.ReadRgba8();
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 96; ++x) {
            const bool inside = x >= 16 && x < 16 + width && y >= 10 && y < 10 + height;
            const host::Rgba8 got = host::PixelAt(drawn, 96, x, y);
            const host::Rgba8 want = inside ? host::PixelAt(expected, width, x - 16, y - 10) : host::Rgba8{ 0, 255, 0, 255 };
            // ASSERT stops at the first wrong pixel; with EXPECT a misplaced picture could print
            // up to 5760 messages.
            ASSERT_EQ(got, want) << (inside ? "inside" : "outside") << " the viewport at " << x << ", " << y;
        }
    }
    atCorner.DeInitGL();
    offset.DeInitGL();
}

// With debris the main pass draws into the colour target at the render size,
// whatever size the host announced, and `resolution` says so at every scale.
TEST_F(DebrisPipelineTest, WithDebrisTheMainPassSeesTheRenderSizeAsItsResolution)
{
    // Writes the size as a colour: a width of 80 becomes 80 / 255, which an 8-bit channel gives
    // back as 80. This works for sizes up to 255, so the outputs in this test must stay small.
    const char* const kShowResolution = "void main() { fragColor = vec4( resolution / 255.0, 0.0, 1.0 ); }";
    struct Case {
        float renderScale; // 1 Full, 3 50 %
        int width, height;
    };
    for (const Case c : { Case{ 1.0f, 80, 40 }, Case{ 3.0f, 40, 20 } }) {
        HostFrame host = HostFrame::Make(80, 40);
        TextEffect effect(kShowResolution, {});
        // If the announced size leaked through, red would read 64 at full scale or 32 at half
        // scale, where 80 and 40 are expected.
        ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS); // announced; the host then draws at 80 x 40
        SetParam(effect, "Material", kSolid);
        SetParam(effect, "Debris", 1.0f);
        SetParam(effect, "Render_Scale", c.renderScale);
        ASSERT_EQ(host.Process(effect), FF_SUCCESS);
        const host::Rgba8 shown = host::PixelAt(host.output.ReadRgba8(), 80, 40, 20);
        EXPECT_EQ(shown[0], c.width) << "scale option " << c.renderScale;
        EXPECT_EQ(shown[1], c.height) << "scale option " << c.renderScale;
        effect.DeInitGL();
    }
}

TEST_F(DebrisPipelineTest, AutoPicksTheEffectsOwnRow)
{
    // The second argument is the effect's own row and counts only for Auto. Auto with row 4 must
    // therefore land on the same row as an explicit Viscous, for which the 0 has no say.
    EXPECT_EQ(debris::SelectMaterialRow(kAuto, 4), debris::SelectMaterialRow(kViscous, 0));
    TESK_Vexlorimar effect;
    EXPECT_EQ(effect.AutoMaterial(), debris::kViscous);
}

TEST_F(DebrisPipelineTest, TwoInstancesShareTheColourTargetAndKeepTheirOwnPieces)
{
    HostFrame host = HostFrame::Make(64, 36);
    TextEffect first(kPlainEffect, {});
    TextEffect second(kPlainEffect, {});
    for (TextEffect* effect : { &first, &second }) {
        ASSERT_EQ(InitAt(*effect, 64, 36), FF_SUCCESS);
        SetParam(*effect, "Material", kSolid);
        SetParam(*effect, "Debris", 1.0f);
        SetParam(*effect, "Ground", 0.0f);
        ASSERT_EQ(host.Process(*effect), FF_SUCCESS);
    }
    ASSERT_NE(first.Debris().ColourTarget(), nullptr);
    EXPECT_EQ(first.Debris().ColourTarget(), second.Debris().ColourTarget());
    // One reference for each instance; the pool hands both the same target because they ask for
    // the same size.
    EXPECT_EQ(pool::ReferenceCount(first.Debris().ColourTarget()), 2);

    // Only the first instance gets a piece, then both draw a frame. If the state were shared like
    // the colour target, slot 7 of the second would show a life above 0 as well.
    PlantPiece(first.Debris(), 7, 0.5f, 0.8f);
    ASSERT_EQ(host.Process(first), FF_SUCCESS);
    ASSERT_EQ(host.Process(second), FF_SUCCESS);
    EXPECT_GT(PieceValue(first.Debris(), 7, 1, 0), 0.0f) << "the planted piece lives on";
    EXPECT_EQ(PieceValue(second.Debris(), 7, 1, 0), 0.0f) << "the other instance has its own pieces";

    // The pointer is taken while both instances hold the target. It stays valid after the first
    // clean-up because the second still has its reference, and it must not be used after the
    // second.
    const RenderTarget* shared = second.Debris().ColourTarget();
    first.DeInitGL();
    EXPECT_EQ(pool::ReferenceCount(shared), 1);
    second.DeInitGL();
}

// A VJ flicks through the materials: the layers are made once, the glow
// layers at the first glowing one, and nothing is made again after that.
TEST_F(DebrisPipelineTest, SwitchingMaterialsMakesNoLayersAnew)
{
    HostFrame host = HostFrame::Make(64, 36);
    TextEffect effect(kPlainEffect, {});
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    SetParam(effect, "Debris", 1.0f);
    // Taken before the first debris frame and read again after each later one, so it follows the
    // layers of this effect throughout the test.
    const debris::DebrisLayers& layers = effect.Debris().Layers();
    SetParam(effect, "Material", kSolid);
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    EXPECT_FALSE(layers.HasGlowLayers()) << "solid pieces do not glow";
    SetParam(effect, "Material", kGasFire);
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    ASSERT_TRUE(layers.HasGlowLayers());
    const std::array<GLuint, 4> made = { layers.Texture(0), layers.Texture(1), layers.Texture(2), layers.Texture(3) };
    // Starts with a material that does not glow and ends with one that does. Dropping the glow
    // layers at kSolid would mean making them again later, and the texture names would no longer
    // match.
    for (const float material : { kSolid, kLight, kViscous, kGasFire }) {
        SetParam(effect, "Material", material);
        ASSERT_EQ(host.Process(effect), FF_SUCCESS);
        const std::array<GLuint, 4> now = { layers.Texture(0), layers.Texture(1), layers.Texture(2), layers.Texture(3) };
        EXPECT_EQ(now, made) << "material " << material;
    }
    effect.DeInitGL();
}

// However wide the output, the four layers stay within their budget.
TEST(DebrisLayerBands, StayWithinTheBudget)
{
    // The sizes run from small to very large and include two extreme shapes, one very wide and one
    // a single pixel across.
    for (const Size output : { Size{ 64, 36 }, Size{ 1920, 1080 }, Size{ 3840, 2160 }, Size{ 7680, 4320 },
             Size{ 16384, 16 }, Size{ 1, 5000 } }) {
        const int rows = debris::LayerBandRows(output);
        // A band needs at least one row, or drawing band by band would never get through the
        // output.
        EXPECT_GE(rows, 1);
        EXPECT_LE(rows, output.height);
        // The leading 4ll is the number of layers and also makes the product 64 bits wide. At 7680
        // x 4320 four whole layers already come to 132,710,400 texels, before the bytes of each
        // are counted.
        EXPECT_LE(4ll * debris::kLayerTexelBytes * output.width * rows, debris::kLayerBudgetBytes)
            << output.width << " x " << output.height;
    }
    EXPECT_EQ(debris::LayerBandRows({ 64, 36 }), 36) << "a small output fits in one band";
    // An output without width gives 0 rows, the one case here where the lower limit of 1 does not
    // hold.
    EXPECT_EQ(debris::LayerBandRows({ 0, 36 }), 0);
}

TEST_F(DebrisPipelineTest, AChangeOfOutputSizeKeepsThePieces)
{
    HostFrame small = HostFrame::Make(64, 36);
    HostFrame large = HostFrame::Make(96, 36);
    TextEffect effect(kPlainEffect, {});
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    SetParam(effect, "Material", kSolid);
    SetParam(effect, "Debris", 1.0f);
    ASSERT_EQ(small.Process(effect), FF_SUCCESS);
    const DebrisSystem& debris = effect.Debris();
    const GLuint state = debris.State(0, 0).Texture();
    EXPECT_NEAR(debris.Aspect(), 64.0f / 36.0f, 1e-6f);
    // Planted after the first frame, since the state targets do not exist before it.
    PlantPiece(debris, 3, 0.25f, 0.7f);

    ASSERT_EQ(large.Process(effect), FF_SUCCESS);
    EXPECT_EQ(debris.RecordedSize(), (Size{ 96, 36 }));
    EXPECT_NEAR(debris.Aspect(), 96.0f / 36.0f, 1e-6f);
    EXPECT_EQ(debris.State(0, 0).Texture(), state) << "the state targets were not remade";
    EXPECT_GT(PieceValue(debris, 3, 1, 0), 0.0f);
    // Positions are fractions of the output. Had the piece kept its pixel instead, 0.25 * 64 = 16
    // would now be 16 / 96 = 0.167, well outside the tolerance, which only leaves room for the
    // motion of one step.
    EXPECT_NEAR(PieceValue(debris, 3, 0, 0), 0.25f, 0.01f) << "same uv position";
    effect.DeInitGL();
}

// Starts from the real debris sources and spoils only the atlas program, so the others could still
// build. The sources are set in the constructor, before any GL initialisation, and stay with the
// effect, so a second try fails in the same way.
class BrokenDebrisEffect : public TextEffect {
public:
    BrokenDebrisEffect()
        : TextEffect(kPlainEffect, {})
    {
        debris::DebrisSources sources = debris::DebrisSources::Embedded();
        sources.atlas = "#version 410 core\nthis does not compile\n";
        SetDebrisSources(sources);
    }
};

// Moves on by one character after each find, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t CountOf(const std::string& text, const std::string& word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// A failed build must cost the debris and nothing else: each frame still succeeds and equals the
// plain one, and the failure is remembered so that later frames do not compile again.
TEST_F(DebrisPipelineTest, ADebrisProgramThatWillNotBuildSwitchesTheDebrisOffUntilTheCleanUp)
{
    HostFrame host = HostFrame::Make(64, 36);
    const auto expected = PlainFrame(host);

    BrokenDebrisEffect effect;
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    SetParam(effect, "Material", kSolid);
    SetParam(effect, "Debris", 1.0f);
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame) {
        // Green wipes out the previous picture, which would otherwise pass the comparison even if
        // this frame drew nothing.
        host.output.Clear(0, 1, 0, 1);
        ASSERT_EQ(host.Process(effect), FF_SUCCESS);
        EXPECT_EQ(host.output.ReadRgba8(), expected) << "frame " << frame << " drawn the normal way";
    }
    // The capture spans all three frames, so a count of 1 means that the second and third did not
    // try again.
    EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(), "Fragment Shader error: "), 1u) << "tried once";
    EXPECT_TRUE(effect.Debris().Disabled());
    EXPECT_FALSE(effect.Debris().ProgramsReady()) << "all three released";
    EXPECT_FALSE(effect.Debris().State(0, 0).Exists());

    effect.DeInitGL();
    EXPECT_FALSE(effect.Debris().Disabled());
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    // Started after InitAt, so the count covers only what the frame itself compiles. The debris
    // programs are built on the first frame that needs them, not at initialisation.
    testing::internal::CaptureStderr();
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(), "Fragment Shader error: "), 1u)
        << "the clean-up gives the debris another try";
    effect.DeInitGL();
}

TEST_F(DebrisPipelineTest, TheCleanUpReleasesTheDebrisAndKeepsSideClockAndCount)
{
    HostFrame host = HostFrame::Make(64, 36);
    TextEffect effect(kPlainEffect, {});
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    SetParam(effect, "Material", kSolid);
    SetParam(effect, "Debris", 1.0f);
    // Taken before the first debris frame, so the colour target must have left the pool again for
    // the counts to match after the clean-up.
    const size_t poolBefore = pool::EntryCount();
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    // This reference is used on both sides of DeInitGL: the clean-up frees the GL objects, but the
    // debris system itself lives as long as the effect.
    const DebrisSystem& debris = effect.Debris();
    const float clock = debris.Clock();

    effect.DeInitGL();
    EXPECT_FALSE(debris.ProgramsReady());
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 4; ++k)
            EXPECT_FALSE(debris.State(side, k).Exists());
        EXPECT_FALSE(debris.Atlas(side).Exists());
    }
    EXPECT_FALSE(debris.Layers().Exists());
    EXPECT_EQ(debris.ColourTarget(), nullptr);
    EXPECT_EQ(pool::EntryCount(), poolBefore);
    EXPECT_EQ(debris.RecordedSize(), (Size{ 0, 0 }));
    // Three frames take the side from 0 to 1, to 0 and back to 1. Had the clean-up reset it, this
    // would read 0.
    EXPECT_EQ(debris.Side(), 1);
    EXPECT_EQ(debris.FrameCount(), 3u);
    EXPECT_EQ(debris.Clock(), clock);

    // The next debris frame makes everything afresh, all pieces dead.
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    EXPECT_TRUE(debris.State(0, 0).Exists());
    // The count goes on from 3 and does not restart with the new targets.
    EXPECT_EQ(debris.FrameCount(), 4u);
    effect.DeInitGL();
}

// The real effect over a disc that moves to and fro, so pieces are born.
class MovingFigure {
public:
    MovingFigure(int width, int height)
        : width_(width)
        , height_(height)
        , output_(host::GlFramebuffer::Create(width, height))
    {
    }

    // Draws frame n. Both the place of the disc and the time follow from n, so a caller has to
    // keep counting up between calls for the motion to be continuous.
    FFResult Frame(FXBase& effect, int n)
    {
        // Swings between 0.3 and 0.7 of the width, with a full swing about every 18 frames (2 pi /
        // 0.35).
        const float centre = 0.5f + 0.2f * std::sin(0.35f * static_cast<float>(n));
        host::GlTexture input = host::GlTexture::CreateRgba8(width_, height_, Disc(centre));
        effect.SetTime(1.0 + n / 30.0);
        // HostFrame owns its textures, so the output is lent to it by moving and taken back below.
        // Without that return the next call would draw into an emptied framebuffer object. The
        // input is new in each frame and goes with `frame`.
        HostFrame frame{ std::move(input), std::move(output_) };
        const FFResult result = frame.Process(effect);
        output_ = std::move(frame.output);
        return result;
    }

private:
    // Makes a soft-edged disc on a transparent ground, in RGBA bytes.
    std::vector<std::uint8_t> Disc(float centreX) const
    {
        std::vector<std::uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4, 0);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                // Distances are measured in heights on both axes, which keeps the disc round on a
                // wide picture. At 96 x 54 a centre of 0.5 becomes 0.889, and the radius of 0.35
                // is about 19 pixels.
                const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(height_) -
                    centreX * static_cast<float>(width_) / static_cast<float>(height_);
                const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(height_) - 0.5f;
                // Full cover up to 0.33 from the centre, falling to none at 0.35, which is about
                // one pixel of soft edge at a height of 54.
                const float a = std::clamp((0.35f - std::hypot(dx, dy)) / 0.02f, 0.0f, 1.0f);
                std::uint8_t* p = &pixels[(static_cast<size_t>(y) * width_ + x) * 4];
                // The colours are scaled by the cover as well as the alpha, so the pixels are
                // premultiplied: half cover gives about 100, 70, 60 with an alpha of 128.
                p[0] = static_cast<std::uint8_t>(std::lround(200.0f * a));
                p[1] = static_cast<std::uint8_t>(std::lround(140.0f * a));
                p[2] = static_cast<std::uint8_t>(std::lround(120.0f * a));
                p[3] = static_cast<std::uint8_t>(std::lround(255.0f * a));
            }
        return pixels;
    }

    int width_, height_;
    host::GlFramebuffer output_;
};

// Looks at both sides, since the one that is not current still holds the step before.
bool AllFinite(const DebrisSystem& debris)
{
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 4; ++k)
            for (float v : ReadState(debris.State(side, k)))
                if (!std::isfinite(v))
                    return false;
    return true;
}

// Reads the life row once and counts in memory. Calling PieceValue for each slot would read the
// whole target back from GL kPieceCount times.
int LivePieces(const DebrisSystem& debris)
{
    const std::vector<float> s1 = ReadState(debris.State(debris.Side(), 1));
    int live = 0;
    for (int i = 0; i < kPieceCount; ++i)
        live += s1[static_cast<size_t>(i) * 4] > 0.0f ? 1 : 0;
    return live;
}

TEST_F(DebrisPipelineTest, AMovingFigureShedsPiecesAndAFrozenDebrisKeepsThem)
{
    MovingFigure figure(96, 54);
    TESK_Vexlorimar effect;
    ASSERT_EQ(InitAt(effect, 96, 54), FF_SUCCESS);
    SetParam(effect, "Material", kSolid);
    SetParam(effect, "Debris", 1.0f);
    int n = 0;
    // Sixteen frames are nearly a full swing of the disc, enough motion for the effect to shed
    // pieces.
    for (; n < 16; ++n)
        ASSERT_EQ(figure.Frame(effect, n), FF_SUCCESS);
    const int live = LivePieces(effect.Debris());
    EXPECT_GT(live, 0);

    // Switched off, the debris stands still and resumes where it stopped.
    SetParam(effect, "Debris", 0.0f);
    // Count and positions are noted after the last debris frame and before the first one without.
    // The figure keeps moving in the frames between, so a debris step that still ran would show.
    const uint32_t count = effect.Debris().FrameCount();
    const std::vector<float> frozen = ReadState(effect.Debris().State(effect.Debris().Side(), 0));
    for (int frame = 0; frame < 3; ++frame, ++n)
        ASSERT_EQ(figure.Frame(effect, n), FF_SUCCESS);
    EXPECT_EQ(effect.Debris().FrameCount(), count);
    // Compared exactly, and through Side() again, so a swap of sides without a step would be
    // noticed too.
    EXPECT_EQ(ReadState(effect.Debris().State(effect.Debris().Side(), 0)), frozen);
    effect.DeInitGL();
}

TEST_F(DebrisPipelineTest, BadParameterValuesNeverCrashNorPutNonFiniteValuesIntoTheState)
{
    struct Case {
        const char* name;
        float value;
    };
    const Case cases[] = {
        { "Material", kNaN }, { "Material", kInf },  { "Material", -kInf }, { "Material", -3.0f },
        { "Material", 99.0f }, { "Debris", kInf },   { "Debris", 7.0f },    { "Collide", kNaN },
        { "Collide", -kInf },  { "Collide", 5.0f },  { "Ground", kNaN },    { "Ground", -2.0f },
        { "Inertia", kInf },   { "Inertia", kNaN },  { "Debris", -kInf },
    };
    MovingFigure figure(96, 54);
    TESK_Vexlorimar effect;
    ASSERT_EQ(InitAt(effect, 96, 54), FF_SUCCESS);
    int n = 0;
    // The same effect runs through the whole list, so its state carries over from case to case and
    // a non-finite value that got in would have the later frames to spread in.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " = " << c.value);
        // Puts the five parameters back to good values first, so that only the one set last is bad
        // and no case depends on the one before.
        SetParam(effect, "Material", kSolid);
        SetParam(effect, "Debris", 1.0f);
        SetParam(effect, "Collide", 1.0f);
        SetParam(effect, "Ground", 1.0f);
        SetParam(effect, "Inertia", 1.0f);
        SetParam(effect, c.name, c.value);
        for (int frame = 0; frame < 3; ++frame, ++n)
            ASSERT_EQ(figure.Frame(effect, n), FF_SUCCESS);
        // The first case, a NaN material, leaves the debris off, so there is no state to read back
        // yet.
        if (effect.Debris().State(0, 0).Exists()) {
            EXPECT_TRUE(AllFinite(effect.Debris()));
        }
    }
    effect.DeInitGL();
}

} // namespace
} // namespace fx::test
