// fxhost with plug-ins that are not like ours, each a fixture on the bare
// ABI: a two-input mixer and a colour source with a text parameter. Inputs
// follow what the plug-in declares, every kind of parameter can be set and
// swept, and the reports describe what there is.
#include "tools/imageio/PngFile.h"

#include "tests/support/ToolRun.h"
#include "tests/tools/SheetPixels.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;
using fx::imageio::RgbaImage;
using fx::test::Contains;
using fx::test::ToolRun;
using Rgba = std::array<int, 4>;

ToolRun Fxhost(const std::string& arguments) { return fx::test::RunTool(FX_FXHOST, arguments); }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Fresh(const std::string& name)
{
    const std::string path = ::testing::TempDir() + "fxhost_kinds_" + name;
    fs::remove_all(path);
    return path;
}

// A folder with one 32x18 picture of one colour.
std::string SolidFolder(const std::string& name, Rgba colour)
{
    const std::string folder = Fresh(name);
    fs::create_directories(folder);
    RgbaImage image{32, 18, {}};
    for (int pixel = 0; pixel < 32 * 18; ++pixel)
        for (const int channel : colour)
            image.pixels.push_back(static_cast<std::uint8_t>(channel));
    std::string error;
    EXPECT_TRUE(fx::imageio::WritePng(folder + "/in.png", image, error)) << error;
    return folder;
}

RgbaImage ReadPicture(const std::string& path)
{
    RgbaImage image;
    std::string error;
    EXPECT_TRUE(fx::imageio::ReadPng(path, image, error)) << error;
    return image;
}

Rgba PixelAt(const RgbaImage& image, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// Columns [from, to) of every row hold `colour`.
void ExpectColumns(const RgbaImage& image, int from, int to, Rgba colour)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = from; x < to; ++x)
            ASSERT_EQ(PixelAt(image, x, y), colour) << "at " << x << ", " << y;
}

TEST(FxhostMixerTest, RendersBothInputsWhereverTheyComeFrom)
{
    const std::string red = SolidFolder("red", {255, 0, 0, 255});
    const std::string blue = SolidFolder("blue", {0, 0, 255, 255});
    const std::string out = Fresh("mixer_given");
    const ToolRun given = Fxhost("render " + Quoted(FX_MIXER_FIXTURE) + " --input " + Quoted(red) + " --input " +
        Quoted(blue) + " --set Split=0.25 --frames 1 --format png --out " + Quoted(out));
    ASSERT_EQ(given.exitCode, 0) << given.err;
    EXPECT_TRUE(Contains(given.err, "from input 1 1 PNG file from '" + red + "' and input 2 1 PNG file from '" + blue))
        << given.err;
    const RgbaImage mixed = ReadPicture(fx::test::FrameFile(out, 1));
    ASSERT_EQ(mixed.width, 32);
    ExpectColumns(mixed, 0, 8, {255, 0, 0, 255});
    ExpectColumns(mixed, 8, 32, {0, 0, 255, 255});

    // Without --input: the performer (transparent around the figure) and an
    // opaque backdrop, told apart in the header and in the picture.
    const std::string synthetic = Fresh("mixer_synthetic");
    const ToolRun made = Fxhost("render " + Quoted(FX_MIXER_FIXTURE) + " --size 64x36 --frames 1 --format png --out " +
        Quoted(synthetic));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(Contains(made.err, "from input 1 the synthetic performer (seed 1) and input 2 the synthetic backdrop "
                                   "(seed 1)")) << made.err;
    const RgbaImage picture = ReadPicture(fx::test::FrameFile(synthetic, 1));
    int transparentLeft = 0;
    for (int y = 0; y < picture.height; ++y) {
        transparentLeft += PixelAt(picture, 0, y)[3] == 0 ? 1 : 0;
        ASSERT_EQ(PixelAt(picture, 63, y)[3], 255) << y;
    }
    EXPECT_GT(transparentLeft, 0);
}

TEST(FxhostSourceTest, RendersWithoutInputInTheColourItsParametersSet)
{
    struct Case {
        std::string settings;
        Rgba colour;
    };
    const Case cases[] = {
        {"--set Red=0 --set Green=1 --set Blue=0", {0, 255, 0, 255}},
        {"--set red=1 --set green=0 --set blue=1", {255, 0, 255, 255}},
        {"--set Hex=#0000ff", {0, 0, 255, 255}}, // a text parameter, sent as text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::string out = Fresh("source");
        const ToolRun run = Fxhost("render " + Quoted(FX_SOURCE_FIXTURE) + " --size 16x9 --frames 2 --format png " +
            c.settings + " --out " + Quoted(out));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.err, "with no input (the plug-in takes none)")) << run.err;
        ExpectColumns(ReadPicture(fx::test::FrameFile(out, 2)), 0, 16, c.colour);
    }
}

TEST(FxhostSheetTest, SweepsColourAndPositionParametersOfAnyPlugin)
{
    const std::string out = Fresh("source_sheet") + "/sheet.png";
    const ToolRun run = Fxhost("sheet " + Quoted(FX_SOURCE_FIXTURE) + " --size 16x9 --warmup 0 --out " + Quoted(out));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* row : {"Red done", "Green done", "Blue done"})
        EXPECT_TRUE(Contains(run.err, row)) << run.err;
    EXPECT_FALSE(Contains(run.err, "Hex")) << "a text parameter has nothing to sweep\n" << run.err;
    const RgbaImage sheet = ReadPicture(out);
    // Three rows of three cells (the low end, the middle, the high end), 4
    // pixels apart with an 11-pixel caption strip below each.
    ASSERT_EQ(sheet.width, 3 * 16 + 4 * 4);
    ASSERT_EQ(sheet.height, 3 * (9 + 11) + 4 * 4);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(fx::test::SheetCellCentre(sheet, 16, 9, row, 0)[static_cast<std::size_t>(row)], 0);
        EXPECT_EQ(fx::test::SheetCellCentre(sheet, 16, 9, row, 2)[static_cast<std::size_t>(row)], 255);
    }

    // An x position is swept too, and --sweep names the rows.
    const std::string mixerOut = Fresh("mixer_sheet") + "/sheet.png";
    const ToolRun mixer = Fxhost("sheet " + Quoted(FX_MIXER_FIXTURE) + " --size 16x9 --warmup 0 --sweep Split --out " +
        Quoted(mixerOut));
    ASSERT_EQ(mixer.exitCode, 0) << mixer.err;
    EXPECT_TRUE(Contains(mixer.err, "Split done")) << mixer.err;
    EXPECT_EQ(ReadPicture(mixerOut).height, 9 + 11 + 2 * 4);
}

TEST(FxhostKindsTest, WrongInputsAndSweepsAreUsageErrors)
{
    struct Case {
        std::string arguments;
        std::string message;
    };
    const std::string red = SolidFolder("red_for_errors", {255, 0, 0, 255});
    const std::string input = " --input " + Quoted(red);
    const std::string out = " --format png --out " + Quoted(Fresh("errors"));
    const Case cases[] = {
        {"render " + Quoted(FX_MIXER_FIXTURE) + input + input + input + out, "the plug-in takes at most 2 inputs"},
        {"render " + Quoted(FX_SOURCE_FIXTURE) + input + out, "the plug-in takes no input (it is a source)"},
        {"sheet " + Quoted(FX_SOURCE_FIXTURE) + " --sweep Hex --out " + Quoted(Fresh("e.png")), "--sweep Hex: its kind"},
        {"sheet " + Quoted(FX_SOURCE_FIXTURE) + " --sweep Nope --out " + Quoted(Fresh("e.png")), "--sweep Nope: unknown parameter"},
        {"render " + Quoted(FX_SOURCE_FIXTURE) + " --ramp Hex=0:1" + out, "Hex holds text; a ramp needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = Fxhost(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
}

TEST(FxhostInfoTest, ShowsTextParametersAndMissingDisplayNamesAlike)
{
    // The fixture answers display names with an empty text with an instance
    // and refuses them without one: both mean "none", shown the same.
    for (const char* gl : {"", "--no-gl "}) {
        SCOPED_TRACE(gl);
        const ToolRun run = Fxhost(std::string("info ") + gl + Quoted(FX_SOURCE_FIXTURE));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, "Type          source (1)\n")) << run.out;
        EXPECT_TRUE(Contains(run.out, "Inputs        min 0, max 0\n")) << run.out;
        EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\n0 +Red +- +red \(2\) +1 +0 \.\. 1 +yes\n)"))) << run.out;
        EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\n3 +Hex +- +text \(100\) +"off" +- +yes\n)"))) << run.out;
    }
}

TEST(FxhostBenchTest, PassesOnAPluginWithoutPassTimingSaysSo)
{
    const ToolRun run = Fxhost("bench " + Quoted(FX_MIXER_FIXTURE) + " --sizes 16x9 --frames 1 --warmup 0 --passes");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "No pass timing: the plug-in printed no \"passes ms:\" lines")) << run.out;
    EXPECT_FALSE(Contains(run.out, "n/a")) << run.out;
}

} // namespace
