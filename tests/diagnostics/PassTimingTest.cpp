// The pass timing through plugMain, as a host sees it. It is fixed when the
// library loads, so this program runs twice: once with FX_PASS_TIMES set
// (empty) and once without, each running the tests of its case.
#include "tests/plugin/PluginFixture.h"

#include "host/GlObjectCensus.h"
#include "host/GlStateSnapshot.h"
#include "host/GlTestKit.h"

#include <cstdlib>
#include <regex>

namespace fx::test {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class PassTiming : public GlPluginTest {
protected:
    void SetUp() override
    {
        GlPluginTest::SetUp();
        Plugin(); // loaded now, with the environment the test process got
        instance_ = Host().InstantiateGl(Viewport(64, 36));
        ASSERT_NE(instance_, nullptr);
    }
    void TearDown() override
    {
        if (instance_) {
            EXPECT_EQ(Host().DeinstantiateGl(instance_), FF_SUCCESS);
        }
    }

    // Renders one frame (or one without an input, which fails) and returns
    // what the plug-in printed meanwhile.
    std::string Frame(bool withInput = true)
    {
        output_.Bind();
        CaptureStderr();
        if (withInput)
            EXPECT_EQ(Host().ProcessOpenGl(instance_, input_.Describe(), output_.Fbo()), FF_SUCCESS);
        else
            EXPECT_EQ(Host().ProcessOpenGl(instance_, std::vector<const FFGLTextureStruct*>{}, output_.Fbo()), FF_FAIL);
        return GetCapturedStderr();
    }

    FFInstanceID instance_ = nullptr;
    host::GlTexture input_ = host::GlTexture::CreateRgba8(64, 36, host::SolidPixels(64, 36, { 180, 90, 40, 255 }));
    host::GlFramebuffer output_ = host::GlFramebuffer::Create(64, 36);
};

class PassTimingOn : public PassTiming {};
class PassTimingOff : public PassTiming {};

const std::regex kLine(R"(passes ms: stab (\d+\.\d{3}) fields (\d+\.\d{3}) hist (\d+\.\d{3}) pre (\d+\.\d{3}) )"
                       R"(state (\d+\.\d{3}) main (\d+\.\d{3}) blit (\d+\.\d{3}) debris (\d+\.\d{3})\n)");

TEST_F(PassTimingOn, ALineEveryThirtyFramesThatReachTheirEnd)
{
    // The count is the process's since load: find where this test stands.
    int framesToFirstLine = 0;
    std::string printed;
    while (printed.empty() && framesToFirstLine < 30) {
        printed = Frame();
        ++framesToFirstLine;
    }
    std::smatch fields;
    ASSERT_TRUE(std::regex_match(printed, fields, kLine)) << printed;
    // The mask field and the main pass always run and take time.
    EXPECT_GT(std::stod(fields[2]), 0.0) << printed;
    EXPECT_GT(std::stod(fields[6]), 0.0) << printed;

    // 29 frames and 10 frames that fail early: no line; the 30th frame: one.
    for (int frame = 1; frame < 30; ++frame) {
        EXPECT_EQ(Frame(), "") << "frame " << frame;
        if (frame % 3 == 0) {
            EXPECT_EQ(Frame(false), "");
        }
    }
    printed = Frame();
    EXPECT_TRUE(std::regex_match(printed, kLine)) << printed;
}

TEST_F(PassTimingOn, WithThePerformanceLogTooTheGlStateIsHandedBack)
{
    // FX_PERF is set for this whole process: the switch is evaluated at most
    // every 3 s, and this test is shorter.
    ASSERT_NE(std::getenv("FX_PERF"), nullptr);
    output_.Bind();
    glViewport(0, 0, 64, 36);
    for (int frame = 0; frame < 3; ++frame) {
        const host::GlStateSnapshot before = host::CaptureGlState();
        Frame();
        for (const std::string& change : host::DescribeGlStateChanges(before, host::CaptureGlState()))
            if (change.rfind("GL_COLOR_CLEAR_VALUE", 0) != 0)
                ADD_FAILURE() << "frame " << frame << ": " << change;
        GLint running = -1;
        glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &running);
        EXPECT_EQ(running, 0) << "a time-elapsed query left running";
    }
    // Both diagnostics used queries: eight pass slots and timestamp pairs.
    EXPECT_GE(host::TakeGlObjectCensus().queries, 8 + 2);
}

TEST_F(PassTimingOff, UnsetAtLoadStaysOffWhenSetLater)
{
    setenv("FX_PASS_TIMES", "", 1);
    const int queriesBefore = host::TakeGlObjectCensus().queries;
    for (int frame = 0; frame < 31; ++frame)
        EXPECT_EQ(Frame(), "") << "frame " << frame;
    EXPECT_EQ(host::TakeGlObjectCensus().queries, queriesBefore);
    unsetenv("FX_PASS_TIMES");
}

} // namespace
} // namespace fx::test
