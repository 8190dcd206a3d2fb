// The performance log of effect objects in this process, on a clock the
// tests move by hand: windows of seconds pass without waiting. HOME points
// at a folder of the test's own, so the candidate folders lie inside it.
#include "tests/framework/FrameDriver.h"
#include "tests/framework/GlTestContext.h"
#include "tests/framework/TestEffects.h"

#include "diagnostics/MonotonicClock.h"
#include "host/GlObjectCensus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include <unistd.h>

namespace fx::test {
namespace {

namespace fs = std::filesystem;

double gNow = 1000.0;
double gStep = 0.0; // added after every reading
double FakeClock()
{
    const double now = gNow;
    gNow += gStep;
    return now;
}

// One per process: ctest runs these tests side by side.
fs::path Home()
{
    return fs::path(::testing::TempDir()) / ("perf_log_home_" + std::to_string(getpid()));
}

class PerfLogTest : public InProcessGlTest {
protected:
    static void SetUpTestSuite()
    {
        InProcessGlTest::SetUpTestSuite();
        // Before the first frame: the documents folder is looked up once.
        setenv("HOME", Home().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        diag::SetMonotonicClock(FakeClock);
    }

    void SetUp() override
    {
        InProcessGlTest::SetUp();
        fs::remove_all(Home());
        fs::create_directories(Home());
        unsetenv("FX_PERF");
        gStep = 0.0;
        gNow += 100.0; // every switch evaluation is due
        start_ = gNow;
    }

    void TearDown() override
    {
        unsetenv("FX_PERF");
        fs::remove_all(Home());
    }

    static fs::path Folder() { return Home() / "Documents" / "VyrFX"; }
    static fs::path LogFile() { return Folder() / "perf.log"; }

    // One frame of each effect at `seconds` after the test began.
    void FramesAt(double seconds, std::initializer_list<TextEffect*> effects)
    {
        gNow = start_ + seconds;
        for (TextEffect* effect : effects)
            ASSERT_EQ(host_.Process(*effect), FF_SUCCESS) << "at " << seconds << " s";
    }

    static std::vector<std::string> Lines()
    {
        std::ifstream in(LogFile());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static void SetRenderScale(TextEffect& effect, float option)
    {
        const auto& params = effect.GetParams();
        for (FFUInt32 i = 0; i < params.size(); ++i)
            if (params[i]->GetName() == "Render_Scale") {
                ASSERT_EQ(effect.SetFloatParameter(i, option), FF_SUCCESS);
            }
    }

    double start_ = 0.0;
    HostFrame host_ = HostFrame::Make(64, 36);
};

TEST_F(PerfLogTest, EmptyVariableWritesOneLineOfTheFormatAfterFiveSeconds)
{
    fs::create_directories(Folder());
    setenv("FX_PERF", "", 1);
    TextEffect effect(kPlainEffect, {});
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    for (const double t : { 0.0, 1.0, 2.0, 3.0, 4.0, 4.99 })
        FramesAt(t, { &effect });
    EXPECT_FALSE(fs::exists(LogFile())) << "a line before the window was over";
    FramesAt(5.0, { &effect });

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Seven frames in 5 s; switch and log read the same clock value, so no CPU time.
    const std::regex format(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Vyr Vexlorimar       64x36    scale 100%    1\.4 fps  )"
                            R"(gpu +\d+\.\d\d ms \(max +\d+\.\d\d\)  cpu  0\.00 ms \(max  0\.00\))");
    EXPECT_TRUE(std::regex_match(lines[0], format)) << lines[0];
    effect.DeInitGL();
}

TEST_F(PerfLogTest, AWindowWithoutGpuTimeAndThreeQuarterScale)
{
    fs::create_directories(Folder());
    setenv("FX_PERF", "1", 1);
    TextEffect effect(kPlainEffect, {});
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    SetRenderScale(effect, 2.0f); // "75%"
    gStep = 5.0; // the frame's own log call is the end of its window
    FramesAt(0.0, { &effect });
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("  64x36    scale  75%    0.2 fps  gpu  -1.00 ms (max   0.00)  cpu 5000.00 ms (max 5000.00)"),
              std::string::npos)
        << lines[0];
    effect.DeInitGL();
}

TEST_F(PerfLogTest, AMarkerSwitchesOnAndDeletingItSwitchesOff)
{
    fs::create_directories(Folder());
    TextEffect effect(kPlainEffect, {});
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    FramesAt(0.0, { &effect });
    std::ofstream(Folder() / "perf_on").put('\n');
    FramesAt(2.9, { &effect });
    EXPECT_EQ(effect.PerfLogActive(), false) << "looked again before 3 s";
    FramesAt(3.0, { &effect });
    EXPECT_EQ(effect.PerfLogActive(), true);

    FramesAt(4.0, { &effect });
    fs::remove(Folder() / "perf_on");
    double off = -1.0;
    for (double t = 4.5; t <= 12.0 && off < 0.0; t += 0.5) {
        FramesAt(t, { &effect });
        if (!effect.PerfLogActive())
            off = t;
    }
    ASSERT_GT(off, 0.0) << "still logging 8 s after the marker went";
    EXPECT_GE(off - 4.0, 1.0);
    EXPECT_LE(off - 4.0, 6.0);
    FramesAt(20.0, { &effect });
    EXPECT_FALSE(fs::exists(LogFile())) << "a line although the log was off by the end of its window";
    effect.DeInitGL();
}

TEST_F(PerfLogTest, OffMakesNoQueryAndWritesNothingOnMakesThemAndCleanUpDeletesThem)
{
    fs::create_directories(Folder());
    const int queriesBefore = host::TakeGlObjectCensus().queries;
    TextEffect effect(kPlainEffect, {});
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    for (const double t : { 0.0, 3.0, 6.0, 9.0 })
        FramesAt(t, { &effect });
    EXPECT_EQ(host::TakeGlObjectCensus().queries, queriesBefore);
    EXPECT_TRUE(fs::is_empty(Folder()));

    setenv("FX_PERF", "", 1);
    FramesAt(12.0, { &effect });
    // GL counts a query name once it has been used: the frame's start and end.
    EXPECT_EQ(host::TakeGlObjectCensus().queries, queriesBefore + 2);
    effect.DeInitGL();
    EXPECT_EQ(host::TakeGlObjectCensus().queries, queriesBefore);
}

TEST_F(PerfLogTest, SeveralInstancesAppendToOneFile)
{
    fs::create_directories(Folder());
    std::ofstream(LogFile()) << "an earlier line\n";
    setenv("FX_PERF", "", 1);
    TextEffect first(kPlainEffect, {});
    TextEffect second(kPlainEffect, {});
    ASSERT_EQ(InitAt(first, 64, 36), FF_SUCCESS);
    ASSERT_EQ(InitAt(second, 64, 36), FF_SUCCESS);
    for (const double t : { 0.0, 2.5, 5.0 })
        FramesAt(t, { &first, &second });
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "an earlier line");
    EXPECT_NE(lines[1].find("Vyr Vexlorimar"), std::string::npos);
    EXPECT_NE(lines[2].find("Vyr Vexlorimar"), std::string::npos);
    first.DeInitGL();
    second.DeInitGL();
}

TEST_F(PerfLogTest, FoldersThatCannotBeWrittenFailNothing)
{
    setenv("FX_PERF", "", 1);
    TextEffect effect(kPlainEffect, {});
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    // The first candidate does not exist: it is not made.
    for (const double t : { 0.0, 5.0, 10.0 })
        FramesAt(t, { &effect });
    EXPECT_FALSE(fs::exists(Home() / "Documents"));
    // A folder where the file should be.
    fs::create_directories(LogFile());
    for (const double t : { 15.0, 20.0, 25.0 })
        FramesAt(t, { &effect });
    EXPECT_TRUE(fs::is_directory(LogFile()));
    effect.DeInitGL();
}

} // namespace
} // namespace fx::test
