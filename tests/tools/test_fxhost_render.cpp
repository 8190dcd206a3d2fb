// "fxhost render" as a user runs it against the real plug-in. The effect's
// look changes as it is developed, so these tests check the tool's
// behaviour: files, sizes, settings, exit codes and messages.
#include "tools/imageio/PngFile.h"
#include "tools/imageio/SyntheticPerformer.h"

#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using fx::test::Contains;
using fx::test::FrameFile;
using fx::test::ToolRun;

ToolRun Fxhost(const std::string& arguments) { return fx::test::RunTool(FX_FXHOST, arguments); }

std::string Render(const std::string& arguments) { return std::string("render '") + FX_PLUGIN_PATH + "' " + arguments; }

// A fresh, empty folder under the test's temporary folder.
std::string FreshFolder(const std::string& name)
{
    const std::string folder = ::testing::TempDir() + "fxhost_render_" + name;
    fs::remove_all(folder);
    return folder;
}

// frame_0001.png ... of this size, and no more.
void ExpectFrames(const std::string& folder, int count, int width, int height)
{
    for (int frame = 1; frame <= count; ++frame) {
        fx::imageio::RgbaImage image;
        std::string error;
        ASSERT_TRUE(fx::imageio::ReadPng(FrameFile(folder, frame), image, error)) << error;
        EXPECT_EQ(image.width, width) << frame;
        EXPECT_EQ(image.height, height) << frame;
    }
    EXPECT_FALSE(fs::exists(FrameFile(folder, count + 1)));
}

TEST(FxhostRenderTest, WritesOnePngPerFrameAtTheViewportSizeWithTheSettingsApplied)
{
    const std::string out = FreshFolder("synthetic");
    const ToolRun run = Fxhost(Render("--size 64x36 --frames 3 --no-mp4 --out '" + out +
        "' --set 'Render Scale=50%' --set motion_mode=Motion --set Volume_3D=0.25 --set 'material=leaf paper'"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectFrames(out, 3, 64, 36);
    EXPECT_FALSE(fs::exists(out + "/clip.mp4"));
    EXPECT_TRUE(Contains(run.out, "Wrote 3 frames (64x36)")) << run.out;
    // Names and labels in any accepted spelling reach the declared parameter.
    for (const char* applied :
        {"Render_Scale = 50% (3)", "Motion_Mode = Motion (1)", "Volume_3D = 0.25", "Material = Leaf Paper (4)"})
        EXPECT_TRUE(Contains(run.err, applied)) << applied << " missing from:\n" << run.err;
    // Not a terminal: progress is one line per tenth, here one per frame.
    EXPECT_TRUE(Contains(run.err, "frame 3/3 (100%)")) << run.err;
}

TEST(FxhostRenderTest, InputFolderSetsTheSizeLoopsAndMakesAClip)
{
    // Two straight-alpha pictures of an odd size, which 4:2:0 video must pad.
    const std::string input = FreshFolder("input");
    fs::create_directories(input);
    for (int picture = 0; picture < 2; ++picture) {
        fx::imageio::RgbaImage image{33, 19, fx::imageio::SyntheticPerformer(33, 19, picture * 0.5, 3)};
        fx::imageio::Unpremultiply(image.pixels);
        std::string error;
        ASSERT_TRUE(fx::imageio::WritePng(input + "/in_" + std::to_string(picture) + ".png", image, error)) << error;
    }
    const std::string out = FreshFolder("from_input");
    const bool haveFfmpeg = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
    const std::string clip = out + "/clip.mp4";
    const ToolRun run = Fxhost(Render("--input '" + input + "' --frames 3 --quiet --out '" + out + "'" +
        (haveFfmpeg ? " --mp4 '" + clip + "'" : " --no-mp4")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
    ExpectFrames(out, 3, 33, 19);
    if (haveFfmpeg) {
        EXPECT_GT(fs::exists(clip) ? fs::file_size(clip) : 0u, 0u);
    }
}

TEST(FxhostRenderTest, BadArgumentsAndInputsFailWithAMessageOnStderr)
{
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const std::string out = FreshFolder("errors");
    const std::string common = "--size 64x36 --frames 1 --no-mp4 --out '" + out + "' ";
    const Case cases[] = {
        {Render(common + "--set Bogus=1"), 2, "unknown parameter 'Bogus'; valid names: Dissolve, Direction"},
        {Render(common + "--set Dissolve=abc"), 2, "the value of Dissolve must be a number, not 'abc'"},
        {Render(common + "--set Render_Scale=33%"), 2, "'33%' is not an option of Render_Scale; options: Auto (0)"},
        {Render(common + "--set Dissolve"), 2, "--set wants NAME=VALUE"},
        {Render(common + "--frames 0"), 2, "--frames wants a frame count"},
        {Render(common + "--size 64"), 2, "--size wants WIDTHxHEIGHT"},
        {Render(common + "--mp4 x.mp4"), 2, "--mp4 and --no-mp4 contradict each other"},
        {"render --frames 2", 2, "no plug-in given"},
        {Render(common + "--input '" + FreshFolder("missing") + "'"), 1, "does not exist"},
        {Render("--frames 1 --no-mp4 --out /proc/fxhost_render"), 1, "cannot make the output folder"},
        {"render /nonexistent/plugin.so --no-mp4", 1, "no such file"},
#ifdef FX_FIXTURE_PLUGIN
        {std::string("render '") + FX_FIXTURE_PLUGIN + "' " + common, 1, "frame 1: the plug-in failed the frame"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fxhost " + c.arguments);
        const ToolRun run = Fxhost(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    EXPECT_FALSE(fs::exists(FrameFile(out, 1)));
}

} // namespace
