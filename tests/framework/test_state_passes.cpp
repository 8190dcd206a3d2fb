// The state passes on the GPU: iterations that build on one another, the
// frame time they get on the host clock, the clearing restarts, and what the
// main pass is handed. The probe's state program adds 1 to r per step and
// writes stateDt into g and its step number into b.
#include "tests/framework/FrameDriver.h"
#include "tests/framework/GlTestContext.h"
#include "tests/framework/MemoryProbe.h"

#include <vector>

namespace fx::test {
namespace {

constexpr int kW = 64, kH = 36;

class StatePassesTest : public InProcessGlTest {
protected:
    void SetUp() override
    {
        InProcessGlTest::SetUp();
        host_ = HostFrame::Make(kW, kH);
        ASSERT_EQ(InitAt(probe_, kW, kH), FF_SUCCESS);
    }
    void TearDown() override { probe_.DeInitGL(); }

    std::vector<std::uint8_t> Frame(double t)
    {
        probe_.SetTime(t);
        EXPECT_EQ(host_.Process(probe_), FF_SUCCESS) << "frame at " << t;
        return host_.output.ReadRgba8();
    }
    // The newest state texel in the middle of the pair.
    std::vector<float> Newest() const
    {
        const RenderTarget& newest = probe_.State().Newest();
        return host::ReadPixelsRgbaFloat(newest.Framebuffer(), newest.Width() / 2, newest.Height() / 2, 1, 1);
    }

    MemoryProbe probe_{ { 0, 0.5f, 0.1f, false, true, 1.0f, 3 } };
    HostFrame host_;
};

TEST_F(StatePassesTest, IterationsBuildOnEachOtherWithTheClampedHostStep)
{
    struct Step {
        const char* what;
        double t;
        float steps; // r: state steps since the last clear
        float dt;
    };
    const Step frames[] = {
        { "first run", 10.0, 3, 1.0f / 60.0f },
        { "0.05 s on", 10.05, 6, 0.05f },
        { "1.15 s on: cleared", 11.2, 3, 1.0f / 60.0f },
        { "backwards: cleared", 11.0, 3, 1.0f / 60.0f },
        { "1 ms on", 11.001, 6, 1.0f / 240.0f },
        { "half a second on", 11.5, 9, 1.0f / 15.0f },
        { "exactly 1 s on", 12.5, 12, 1.0f / 15.0f },
    };
    for (const Step& frame : frames) {
        Frame(frame.t);
        const std::vector<float> texel = Newest();
        ASSERT_EQ(texel.size(), 4u);
        EXPECT_EQ(texel[0], frame.steps) << frame.what;
        EXPECT_NEAR(texel[1], frame.dt, 1e-4f) << frame.what;
        EXPECT_EQ(texel[2], 2.0f) << frame.what << ": the last step is number 2";
        EXPECT_NEAR(probe_.StateDt(), frame.dt, 1e-6f) << frame.what;
    }
    EXPECT_EQ(probe_.State().Recorded(), (Size{ kW, kH }));
}

TEST_F(StatePassesTest, TheMainPassReadsTheNewestStateWithItsTexelAndStep)
{
    Frame(10.0);
    const auto out = Frame(10.05);
    const host::Rgba8 p = host::PixelAt(out, kW, MemoryProbe::Column(5, kW), kH / 2);
    EXPECT_EQ(p[0], 0) << "no history: echoCount 0";
    EXPECT_NEAR(p[1], 0.05f * 15.0f * 255.0f, 1.0f) << "stateDt";
    EXPECT_NEAR(p[2], 6.0f / 8.0f * 255.0f, 1.0f) << "stateTex: six steps";
    EXPECT_EQ(p[3], 255) << "stateTexel 1/64";
}

TEST_F(StatePassesTest, CleanUpReleasesThePairAndTheNextRunStartsAfresh)
{
    Frame(10.0);
    Frame(10.05);
    ASSERT_EQ(probe_.DeInitGL(), FF_SUCCESS);
    EXPECT_FALSE(probe_.State().Newest().Exists() || probe_.State().Older().Exists());
    EXPECT_FALSE(probe_.StateProgramBuilt());
    ASSERT_EQ(InitAt(probe_, kW, kH), FF_SUCCESS);
    Frame(10.1);
    EXPECT_EQ(Newest()[0], 3.0f);
    EXPECT_NEAR(probe_.StateDt(), 1.0f / 60.0f, 1e-6f);
}

} // namespace
} // namespace fx::test
