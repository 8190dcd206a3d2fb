// The effect clock and the standard uniforms. This file runs twice: once
// without FX_DEMO_CLOCK (wall clock) and once with it (host clock); each test
// states which run it belongs to.
#include "tests/framework/FrameDriver.h"
#include "tests/framework/GlTestContext.h"
#include "tests/framework/TestEffects.h"

#include "ffgl/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace fx::test {
namespace {

using ffglqs::EffectClock;

bool DemoRun()
{
    return std::getenv("FX_DEMO_CLOCK") != nullptr;
}

#define WALL_CLOCK_ONLY()                                                                                              \
    if (DemoRun())                                                                                                     \
    GTEST_SKIP() << "wall-clock run only"
#define DEMO_CLOCK_ONLY()                                                                                              \
    if (!DemoRun())                                                                                                    \
    GTEST_SKIP() << "FX_DEMO_CLOCK run only"

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TEST(WallClock, FirstFrameCountsSecondsSinceConstruction)
{
    WALL_CLOCK_ONLY();
    EffectClock clock;
    Sleep(30);
    clock.Update(1234.0); // the host's time is ignored
    EXPECT_EQ(clock.Frame(), 1);
    EXPECT_GE(clock.Time(), 0.03f);
    EXPECT_LT(clock.Time(), 5.0f);
    EXPECT_EQ(clock.DeltaTime(), clock.Time());
    const float first = clock.Time();
    Sleep(10);
    clock.Update(0.0);
    EXPECT_EQ(clock.Frame(), 2);
    EXPECT_NEAR(clock.DeltaTime(), clock.Time() - first, 1e-6f);
}

TEST(WallClock, InstancesMadeApartAreApart)
{
    WALL_CLOCK_ONLY();
    EffectClock older;
    Sleep(200);
    EffectClock newer;
    older.Update(0.0);
    newer.Update(0.0);
    EXPECT_NEAR(older.Time() - newer.Time(), 0.2f, 0.15f);
}

TEST(WallClock, SettingTheSwitchAfterTheFirstFrameChangesNothing)
{
    WALL_CLOCK_ONLY();
    EffectClock clock;
    clock.Update(0.0);
    setenv("FX_DEMO_CLOCK", "1", 1);
    clock.Update(100.0);
    EXPECT_FALSE(ffglqs::DemoClockEnabled());
    EXPECT_LT(clock.Time(), 50.0f);
    unsetenv("FX_DEMO_CLOCK");
}

TEST(DemoClock, FollowsTheHostWrapsAt4096AndStepsAtMostAQuarterSecond)
{
    DEMO_CLOCK_ONLY();
    EffectClock clock;
    struct Step {
        double host;
        float time;
        float delta;
    };
    const Step steps[] = {
        { 4095.9, 4095.9f, 0.25f },    // from 0: a jump, clamped
        { 4095.95, 4095.95f, 0.05f },
        { 4096.05, 0.05f, 0.0f },      // wrapped: backwards, so no step
        { 4096.1, 0.1f, 0.05f },
        { 4106.1, 10.1f, 0.25f },      // +10 s
        { 4106.1, 10.1f, 0.0f },       // standing still
        { 10.0, 10.0f, 0.0f },         // going back
    };
    for (const Step& s : steps) {
        clock.Update(s.host);
        EXPECT_NEAR(clock.Time(), s.time, 1e-3f) << "host " << s.host;
        EXPECT_NEAR(clock.DeltaTime(), s.delta, 1e-3f) << "host " << s.host;
    }
    EXPECT_EQ(clock.Frame(), 7);
}

TEST(DemoClock, WithoutHostTimeTheClockStands)
{
    DEMO_CLOCK_ONLY();
    EffectClock clock;
    clock.Update(0.0);
    clock.Update(0.0);
    EXPECT_EQ(clock.Time(), 0.0f);
    EXPECT_EQ(clock.DeltaTime(), 0.0f);
    clock.Update(std::nan(""));
    EXPECT_EQ(clock.DeltaTime(), 0.0f);
}

TEST(DemoClock, InstancesShareTheHostTimeAndClearingTheSwitchChangesNothing)
{
    DEMO_CLOCK_ONLY();
    EffectClock older;
    older.Update(5.0);
    unsetenv("FX_DEMO_CLOCK");
    Sleep(50);
    EffectClock newer;
    newer.Update(5.0);
    EXPECT_TRUE(ffglqs::DemoClockEnabled());
    EXPECT_EQ(older.Time(), newer.Time());
    setenv("FX_DEMO_CLOCK", "1", 1);
}

// An effect that writes its standard uniforms as its colour.
const char* kUniformProbe = R"GLSL(
void main() { fragColor = vec4( float( frame ), bpm, phase, resolution.x + resolution.y * 10000.0 ); }
)GLSL";

class StandardUniforms : public InProcessGlTest {};

TEST_F(StandardUniforms, ReachTheMainProgramEachFrame)
{
    host::GlTexture input = host::GlTexture::CreateRgba8(8, 8, host::SolidPixels(8, 8, { 0, 0, 0, 255 }));
    host::GlFramebuffer output = host::GlFramebuffer::Create(8, 8, GL_RGBA32F);
    HostFrame frame{ std::move(input), std::move(output) };
    TextEffect effect(kUniformProbe, {});
    ASSERT_EQ(InitAt(effect, 40, 30), FF_SUCCESS);

    ASSERT_EQ(frame.Process(effect), FF_SUCCESS);
    std::vector<float> pixel = frame.output.ReadRgbaFloat();
    EXPECT_EQ(pixel[0], 1.0f);   // frame
    EXPECT_EQ(pixel[1], 120.0f); // bpm before any beat information
    EXPECT_EQ(pixel[2], 0.0f);   // phase
    EXPECT_EQ(pixel[3], 40.0f + 30.0f * 10000.0f); // the plug-in viewport

    effect.SetBeatInfo(128.0f, 0.75f);
    const FFGLViewportStruct resized{ 0, 0, 20, 10 };
    effect.Resize(&resized);
    ASSERT_EQ(frame.Process(effect), FF_SUCCESS);
    pixel = frame.output.ReadRgbaFloat();
    EXPECT_EQ(pixel[0], 2.0f);
    EXPECT_EQ(pixel[1], 128.0f);
    EXPECT_EQ(pixel[2], 0.75f);
    EXPECT_EQ(pixel[3], 20.0f + 10.0f * 10000.0f);
    effect.DeInitGL();
}

} // namespace
} // namespace fx::test
