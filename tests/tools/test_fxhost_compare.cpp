// "fxhost compare": holds one render's pictures against another's.
#include "tests/support/ToolRun.h"
#include "tools/imageio/PngFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using fx::imageio::RgbaImage;

RgbaImage Grey(std::uint8_t level, std::uint8_t alpha = 255)
{
    RgbaImage image;
    image.width = 4;
    image.height = 3;
    image.pixels.assign(4 * 3 * 4, level);
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = alpha;
    return image;
}

std::string Write(const std::string& name, const RgbaImage& image)
{
    const std::string path = ::testing::TempDir() + "compare_" + std::to_string(getpid()) + "_" + name + ".png";
    std::string error;
    EXPECT_TRUE(fx::imageio::WritePng(path, image, error)) << error;
    return path;
}

TEST(FxhostCompare, ExitCodeFollowsTheToleranceOnPremultipliedValues)
{
    const std::string a = Write("a", Grey(100));
    const std::string b = Write("b", Grey(106));
    const std::string faint = Write("faint", Grey(0, 1));
    const std::string faintOther = Write("faintOther", Grey(255, 1)); // premultiplied, both are ~0
    const std::string small = Write("small", RgbaImage{ 2, 2, std::vector<std::uint8_t>(16, 0) });
    struct Case {
        std::string arguments;
        int exitCode;
    };
    const Case cases[] = {
        { "compare '" + a + "' '" + a + "'", 0 },
        { "compare '" + a + "' '" + b + "'", 1 },
        { "compare '" + a + "' '" + b + "' --tolerance 5", 1 },
        { "compare '" + a + "' '" + b + "' --tolerance 6", 0 },
        { "compare '" + faint + "' '" + faintOther + "' --tolerance 1", 0 },
        { "compare '" + a + "' '" + small + "' --tolerance 255", 1 },
        { "compare '" + a + "' '/no/such/picture.png'", 1 },
        { "compare '" + a + "'", 2 },
        { "compare '" + a + "' '" + b + "' --tolerance 256", 2 },
    };
    for (const Case& c : cases) {
        const fx::test::ToolRun run = fx::test::RunTool(FX_FXHOST, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.out << run.err;
    }
    for (const std::string& path : { a, b, faint, faintOther, small })
        fs::remove(path);
}

// Two instances in one context, added, played and removed again, draw the
// same pictures; the fixture plug-in, which refuses frames, fails the run.
TEST(FxhostLifecycle, PassesOnThePlugInAndFailsOnOneThatRefusesFrames)
{
    const fx::test::ToolRun good = fx::test::RunTool(
        FX_FXHOST, std::string("lifecycle '") + FX_PLUGIN_PATH + "' --cycles 2 --frames 2 --size 48x27");
    EXPECT_EQ(good.exitCode, 0) << good.out << good.err;
#ifdef FX_FIXTURE_PLUGIN
    const fx::test::ToolRun bad =
        fx::test::RunTool(FX_FXHOST, std::string("lifecycle '") + FX_FIXTURE_PLUGIN + "' --cycles 1 --frames 1");
    EXPECT_EQ(bad.exitCode, 1) << bad.out << bad.err;
    EXPECT_FALSE(bad.err.empty());
#endif
}

} // namespace
