// fxhost with a plug-in whose parameter table a careless author wrote (the
// odd-parameters fixture): two parameters named Size, names that are empty,
// blank or hold '=', an integer, an event that raises a value event, and
// colour left unpremultiplied. Its one-colour output shows what arrived:
// red the first Size, green the second, blue Count / 10, white while Fire is
// raised.
#include "tools/imageio/PngFile.h"

#include "tests/support/ToolRun.h"
#include "tests/tools/SheetPixels.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using fx::test::Contains;
using fx::test::ToolRun;
using Rgba = std::array<int, 4>;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Fresh(const std::string& name)
{
    const std::string path = ::testing::TempDir() + "fxhost_odd_" + name;
    fs::remove_all(path);
    return path;
}

ToolRun Fxhost(const std::string& verb, const std::string& options)
{
    return fx::test::RunTool(FX_FXHOST, verb + " " + Quoted(FX_ODD_FIXTURE) + " " + options);
}

// The colour of a frame the fixture drew (one colour over the whole frame).
Rgba FrameColour(const std::string& folder, int frame)
{
    fx::imageio::RgbaImage image;
    std::string error;
    EXPECT_TRUE(fx::imageio::ReadPng(fx::test::FrameFile(folder, frame), image, error)) << error;
    if (image.pixels.size() < 4)
        return {-1, -1, -1, -1};
    return {image.pixels[0], image.pixels[1], image.pixels[2], image.pixels[3]};
}

// Renders `frames` tiny frames with `settings`; the run and its output folder.
ToolRun Render(const std::string& name, const std::string& settings, std::string& out, int frames = 1)
{
    out = Fresh(name);
    return Fxhost("render", "--size 4x2 --format png --frames " + std::to_string(frames) + " --out " + Quoted(out) +
            " " + settings);
}

TEST(FxhostOddParametersTest, ParametersAreNamedByIndexAndASharedNameIsRefused)
{
    std::string out;
    const ToolRun second = Render("second", "--set '#1=1' --ramp '#0=0.2:0.2'", out);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(FrameColour(out, 1), (Rgba{51, 255, 0, 255}));
    EXPECT_TRUE(Contains(second.err, "fxhost render: Size #1 = 1\n")) << second.err;

    struct Case {
        std::string options;
        std::string message;
    };
    const Case refused[] = {
        {"--set Size=1", "--set Size=1: 'Size' names 2 parameters, #0 and #1; give the one you mean by its index"},
        {"--ramp Size=0:1", "'Size' names 2 parameters"},
        {"--set '#8=1'", "#8: the plug-in's parameters are #0 .. #7"},
        {"--set a=b=1", "unknown parameter 'a'; valid names: #0, #1, #2, #3, #4, Count, Fire, Alpha; or any by index"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.options);
        const ToolRun run = Render("refused", c.options, out);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
}

// Count=7.6 arrives as 8 (blue 0.8); Fire whitens the first frame only, and
// its one raise counts Count up to 9 for the frames after it, which the
// plug-in announces with a value event.
TEST(FxhostOddParametersTest, AnIntegerIsRoundedAndAnEventRaisedForOneFrame)
{
    std::string out;
    const ToolRun render = Render("event", "--set Count=7.6 --set Fire=1", out, 3);
    ASSERT_EQ(render.exitCode, 0) << render.err;
    EXPECT_TRUE(Contains(render.err, "warning: Count=7.6 is an integer parameter: sent as 8")) << render.err;
    EXPECT_TRUE(Contains(render.err, "Fire = 1 (an event: raised for the first frame, then released)")) << render.err;
    // The plug-in told the host of its own change with a value event.
    EXPECT_TRUE(Contains(render.err, "fxhost render: frame 1: Count: value now 9\n")) << render.err;
    EXPECT_FALSE(Contains(render.err, "frame 2: Count")) << render.err;
    EXPECT_EQ(FrameColour(out, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(FrameColour(out, 2), (Rgba{0, 0, 230, 255}));
    EXPECT_EQ(FrameColour(out, 3), (Rgba{0, 0, 230, 255}));

    // lifecycle takes --set too: every instance gets it, and draws alike.
    const ToolRun lifecycle = Fxhost("lifecycle", "--cycles 2 --frames 2 --size 8x4 --set Count=4 --set Fire=1");
    EXPECT_EQ(lifecycle.exitCode, 0) << lifecycle.err;
    EXPECT_TRUE(Contains(lifecycle.err, "fxhost lifecycle: Count = 4\n")) << lifecycle.err;
    const ToolRun wrong = Fxhost("lifecycle", "--set Size=1");
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(Contains(wrong.err, "'Size' names 2 parameters")) << wrong.err;
}

TEST(FxhostOddParametersTest, TheSheetSweepsEachParameterByItsOwnIndex)
{
    const std::string out = Fresh("sheet") + "/sheet.png";
    const ToolRun sheet = Fxhost("sheet", "--size 16x9 --warmup 0 --out " + Quoted(out));
    ASSERT_EQ(sheet.exitCode, 0) << sheet.err;
    for (const char* row : {"Size #0 done", "Size #1 done", "#2 done", "#3 done", "a=b done", "Count done"})
        EXPECT_TRUE(Contains(sheet.err, std::string("fxhost sheet: ") + row)) << row << " missing:\n" << sheet.err;
    fx::imageio::RgbaImage picture;
    std::string error;
    ASSERT_TRUE(fx::imageio::ReadPng(out, picture, error)) << error;
    // Row 2 (Size #1) at its high end is green, not red: the second Size was set.
    EXPECT_EQ(fx::test::SheetCellCentre(picture, 16, 9, 0, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(fx::test::SheetCellCentre(picture, 16, 9, 1, 2), (Rgba{0, 255, 0, 255}));

    const ToolRun shared = Fxhost("sheet", "--sweep Size --out " + Quoted(out));
    EXPECT_EQ(shared.exitCode, 2);
    EXPECT_TRUE(Contains(shared.err, "--sweep Size: 'Size' names 2 parameters, #0 and #1")) << shared.err;
}

// Red at full over an alpha of a half is straight colour, not premultiplied:
// said once, whichever verb shows it; premultiplied red is not.
TEST(FxhostOddParametersTest, ColourBrighterThanItsAlphaIsToldOnce)
{
    std::string out;
    const ToolRun straight = Render("straight", "--set '#0=1' --set Alpha=0.5 --quiet", out, 3);
    ASSERT_EQ(straight.exitCode, 0) << straight.err;
    const std::string warning = "fxhost render: warning: frame 1: 8 of 8 pixels have colour brighter than their "
                                "alpha (by up to 127 of 255): the output is not premultiplied";
    EXPECT_TRUE(Contains(straight.err, warning)) << straight.err;
    EXPECT_EQ(straight.err.find("brighter"), straight.err.rfind("brighter")) << straight.err;

    const ToolRun premultiplied = Render("premultiplied", "--set '#0=0.5' --set Alpha=0.5", out);
    ASSERT_EQ(premultiplied.exitCode, 0) << premultiplied.err;
    EXPECT_FALSE(Contains(premultiplied.err, "brighter")) << premultiplied.err;

    const ToolRun sheet = Fxhost("sheet", "--size 4x2 --warmup 0 --set '#0=1' --sweep Alpha --out " +
            Quoted(Fresh("straight.png")));
    ASSERT_EQ(sheet.exitCode, 0) << sheet.err;
    EXPECT_TRUE(Contains(sheet.err, "fxhost sheet: warning: cell 'Alpha 0': 8 of 8 pixels have colour brighter"))
        << sheet.err;
}

TEST(FxhostOddParametersTest, InfoWarnsOfWhatNoHostCanUseAndImpossibleInputsAreRefused)
{
    const ToolRun info = fx::test::RunTool("/usr/bin/env", "FX_FIXTURE_INPUTS=2:1 " + Quoted(FX_FXHOST) + " info " +
            Quoted(FX_ODD_FIXTURE));
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(Contains(info.out, "\n2  \"\"     -  ")) << "a name that shows nothing is quoted\n" << info.out;
    for (const char* warning : {
             "fxhost info: warning: the plug-in declares at least 2 inputs (capability 10) but at most 1 (capability 11)",
             "fxhost info: warning: parameters #0 and #1 share the name 'Size'",
             "fxhost info: warning: parameter #2 has an empty name",
             "fxhost info: warning: parameter #3's name \"  \" is only spaces"})
        EXPECT_TRUE(Contains(info.err, warning)) << warning << " missing:\n" << info.err;

    for (const std::string verb : {"render", "sheet", "bench", "lifecycle"}) {
        SCOPED_TRACE(verb);
        const ToolRun run = fx::test::RunTool("/usr/bin/env", "FX_FIXTURE_INPUTS=2:1 " + Quoted(FX_FXHOST) + " " + verb +
                " " + Quoted(FX_ODD_FIXTURE) + (verb == "bench" ? " --sizes 4x2" : "") +
                (verb == "render" ? " --out " + Quoted(Fresh("inputs")) : verb == "sheet" ? " --out " + Quoted(Fresh("inputs.png")) : ""));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, "fxhost " + verb + ": the plug-in declares at least 2 inputs (capability 10) but "
                                                         "at most 1 (capability 11): no host can give it")) << run.err;
    }
}

} // namespace
