// The frame history on the GPU: captures on the host clock, the slots bound
// as echoTex0 ... echoTex3 with their ages, what is never made, the failure
// path and the clean-up. Each frame's input is one solid colour, so a slot's
// colour tells which frame it holds.
#include "tests/framework/FrameDriver.h"
#include "tests/framework/GlTestContext.h"
#include "tests/framework/MemoryProbe.h"

#include "effect/TESK_Vexlorimar.h"
#include "ffgl/Guards.h"

#include <array>
#include <string>
#include <vector>

namespace fx::test {
namespace {

constexpr int kW = 48, kH = 27;
const host::Rgba8 kRed{ 255, 0, 0, 255 }, kGreen{ 0, 255, 0, 255 }, kBlue{ 0, 0, 255, 255 },
    kYellow{ 255, 255, 0, 255 }, kGrey{ 128, 128, 128, 255 };

class FrameHistoryTest : public InProcessGlTest {
protected:
    void Start(MemoryProbe::Options options, int width = kW, int height = kH)
    {
        width_ = width;
        height_ = height;
        probe_ = std::make_unique<MemoryProbe>(options);
        host_ = HostFrame::Make(width, height);
        ASSERT_EQ(InitAt(*probe_, width, height), FF_SUCCESS);
        SetParam(*probe_, "Edge_Smooth", 0.0f); // the input straight into the history
    }
    void TearDown() override
    {
        if (probe_)
            probe_->DeInitGL();
    }

    // One frame at host time t of a solid input; the output row in the middle.
    std::vector<std::uint8_t> Frame(double t, host::Rgba8 colour)
    {
        const std::vector<std::uint8_t> pixels = host::SolidPixels(width_, height_, colour);
        {
            ffglex::ScopedTextureBinding input(GL_TEXTURE_2D, host_.input.Handle());
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        probe_->SetTime(t);
        EXPECT_EQ(host_.Process(*probe_), FF_SUCCESS) << "frame at " << t;
        return host_.output.ReadRgba8();
    }
    host::Rgba8 Sixth(const std::vector<std::uint8_t>& out, int sixth) const
    {
        return host::PixelAt(out, width_, MemoryProbe::Column(sixth, width_), height_ / 2);
    }
    std::array<host::Rgba8, 4> Echoes(const std::vector<std::uint8_t>& out) const
    {
        return { Sixth(out, 0), Sixth(out, 1), Sixth(out, 2), Sixth(out, 3) };
    }
    // echoAge from the fifth sixth, in seconds (stored as age / 2).
    std::array<float, 4> Ages(const std::vector<std::uint8_t>& out) const
    {
        const host::Rgba8 p = Sixth(out, 4);
        return { p[0] * 2.0f / 255.0f, p[1] * 2.0f / 255.0f, p[2] * 2.0f / 255.0f, p[3] * 2.0f / 255.0f };
    }

    std::unique_ptr<MemoryProbe> probe_;
    HostFrame host_;
    int width_ = 0, height_ = 0;
};

void ExpectAges(const std::array<float, 4>& ages, const std::array<float, 4>& expected, const std::string& when)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(ages[static_cast<size_t>(k)], expected[static_cast<size_t>(k)], 0.01f) << when << ", echoAge[" << k << "]";
}

TEST_F(FrameHistoryTest, TwoSlotsOnTheHostClockNewestFirstAndTheOldestRepeated)
{
    Start({ 2, 0.5f, 0.1f });
    using Echo = std::array<host::Rgba8, 4>;

    auto out = Frame(10.0, kRed);
    EXPECT_EQ(Echoes(out), (Echo{ kRed, kRed, kRed, kRed })) << "the first frame fills both slots";
    ExpectAges(Ages(out), { 0, 0, 0, 0 }, "10 s");
    EXPECT_NEAR(Sixth(out, 5)[0], 128, 1) << "echoCount 2";

    out = Frame(10.5, kGreen);
    EXPECT_EQ(Echoes(out), (Echo{ kGreen, kRed, kRed, kRed }));
    ExpectAges(Ages(out), { 0, 0.5f, 0.5f, 0.5f }, "10.5 s");

    out = Frame(11.0, kBlue);
    EXPECT_EQ(Echoes(out), (Echo{ kBlue, kGreen, kGreen, kGreen }));
    ExpectAges(Ages(out), { 0, 0.5f, 0.5f, 0.5f }, "11 s");

    // Within the interval nothing is captured; the ages grow.
    out = Frame(11.05, kGrey);
    EXPECT_EQ(Echoes(out), (Echo{ kBlue, kGreen, kGreen, kGreen }));
    ExpectAges(Ages(out), { 0.05f, 0.55f, 0.55f, 0.55f }, "11.05 s");

    // History count 2 never makes slots 2 and 3; slots are half the viewport.
    EXPECT_TRUE(probe_->History().Slot(0)->Exists() && probe_->History().Slot(1)->Exists());
    EXPECT_FALSE(probe_->History().Slot(2)->Exists());
    EXPECT_FALSE(probe_->History().Slot(3)->Exists());
    EXPECT_EQ(probe_->History().Recorded(), (Size{ 24, 14 }));
}

TEST_F(FrameHistoryTest, ABreakInTheClockRefillsEverySlot)
{
    struct Step {
        const char* what;
        double t;
        host::Rgba8 colour;
    };
    const Step breaks[] = { { "over 1.5 s on", 12.6, kYellow }, { "backwards", 12.0, kGreen } };
    Start({ 4, 0.5f, 0.1f });
    Frame(10.0, kRed);
    Frame(10.5, kBlue);
    Frame(11.0, kGrey);
    for (const Step& step : breaks) {
        const auto out = Frame(step.t, step.colour);
        for (const host::Rgba8& echo : Echoes(out))
            EXPECT_EQ(echo, step.colour) << step.what;
        ExpectAges(Ages(out), { 0, 0, 0, 0 }, step.what);
        EXPECT_EQ(probe_->HistoryCursor(), 0) << step.what;
    }
}

TEST_F(FrameHistoryTest, DelayAtZeroCapturesAtMostEveryFiftiethOfASecond)
{
    Start({ 4, 0.5f, 0.5f, true });
    SetParam(*probe_, "Delay", 0.0f);
    Frame(10.0, kRed);
    struct Step {
        double t;
        int cursor;
    };
    // The configured 0.5 s no longer counts: Delay does, with its 0.02 s floor.
    for (const Step& step : { Step{ 10.01, 0 }, Step{ 10.025, 1 }, Step{ 10.035, 1 }, Step{ 10.05, 2 }, Step{ 10.06, 2 } }) {
        const auto out = Frame(step.t, kBlue);
        EXPECT_EQ(probe_->HistoryCursor(), step.cursor) << "at " << step.t;
    }
}

TEST_F(FrameHistoryTest, CleanUpReleasesTheSlotsAndTheNextFrameRefillsThem)
{
    Start({ 3, 0.5f, 0.1f });
    Frame(10.0, kRed);
    Frame(10.5, kBlue);
    ASSERT_EQ(probe_->HistoryCursor(), 1);
    ASSERT_EQ(probe_->DeInitGL(), FF_SUCCESS);
    EXPECT_FALSE(probe_->History().Slot(0)->Exists());
    EXPECT_FALSE(probe_->HistoryProgramBuilt());
    EXPECT_EQ(probe_->HistoryCursor(), 0);
    ASSERT_EQ(InitAt(*probe_, kW, kH), FF_SUCCESS);
    SetParam(*probe_, "Edge_Smooth", 0.0f);

    // Only 0.1 s later, yet every slot is rewritten.
    const auto out = Frame(10.6, kGreen);
    for (const host::Rgba8& echo : Echoes(out))
        EXPECT_EQ(echo, kGreen);
}

TEST_F(FrameHistoryTest, SlotsThatCannotBeMadeLeaveTheFrameWithoutHistory)
{
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    GLint maxViewport[2] = {};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    // A wide, flat output at history scale 4: the slots' width passes any texture limit.
    const int width = std::min(maxViewport[0], 16384);
    const Size wanted = MemorySize(width, 16, 4.0f);
    if (wanted.width <= maxTexture)
        GTEST_SKIP() << "this GL makes textures " << wanted.width << " wide";
    Start({ 2, 4.0f, 0.1f, false, true, 4.0f, 1 }, width, 16);
    const auto out = Frame(10.0, kRed);
    EXPECT_FALSE(probe_->History().Usable());
    EXPECT_FALSE(probe_->History().Slot(0)->Exists());
    EXPECT_FALSE(probe_->State().Usable());
    const host::Rgba8 values = Sixth(out, 5);
    EXPECT_EQ(values[0], 0) << "no echoCount without slots";
    EXPECT_EQ(values[3], 0) << "no stateTexel without a state pair";
    // The next frame tries again, and fails the same way without harm.
    Frame(10.1, kRed);
    EXPECT_FALSE(probe_->History().Usable());
}

TEST_F(FrameHistoryTest, VexlorimarHasNoHistoryAndNoState)
{
    TESK_Vexlorimar effect;
    HostFrame host = HostFrame::Make(kW, kH);
    ASSERT_EQ(InitAt(effect, kW, kH), FF_SUCCESS);
    for (double t : { 10.0, 10.5, 13.0 }) {
        effect.SetTime(t);
        ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    }
    EXPECT_FALSE(effect.HistoryProgramBuilt());
    EXPECT_FALSE(effect.StateProgramBuilt());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(effect.History().Slot(i)->Exists()) << "slot " << i;
    EXPECT_FALSE(effect.State().Newest().Exists() || effect.State().Older().Exists());
    EXPECT_TRUE(effect.StateProgramText().empty());
    effect.DeInitGL();
}

} // namespace
} // namespace fx::test
