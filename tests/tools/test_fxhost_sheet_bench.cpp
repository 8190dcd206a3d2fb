// "fxhost sheet" and "fxhost bench" as a user runs them against the real
// plug-in. The look changes as the effect is developed and timings change
// with the machine, so these tests check the tools' behaviour: the sheet's
// grid, that its cells show different settings, the bench's tables, exit
// codes and messages. No timing is asserted.
#include "tools/imageio/PngFile.h"

#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using fx::imageio::RgbaImage;
using fx::test::Contains;
using fx::test::ToolRun;

ToolRun Fxhost(const std::string& arguments) { return fx::test::RunTool(FX_FXHOST, arguments); }

std::string WithPlugin(const std::string& verb, const std::string& arguments)
{
    return verb + " '" + FX_PLUGIN_PATH + "' " + arguments;
}

std::string FreshFolder(const std::string& name)
{
    const std::string folder = ::testing::TempDir() + "fxhost_sheet_bench_" + name;
    fs::remove_all(folder);
    return folder;
}

// The sheet's layout as its help describes it: 5 cells wide, 6 rows, cells
// 4 pixels apart, an 11-pixel caption strip under cells narrower than 160.
constexpr int kCellWidth = 48;
constexpr int kCellHeight = 27;
constexpr int kGap = 4;
constexpr int kCaption = 11;

int CellLeft(int column) { return kGap + column * (kCellWidth + kGap); }
int CellTop(int row) { return kGap + row * (kCellHeight + kCaption + kGap); }

// RGB at (x, y) counted from the top-left, as a viewer shows the file.
const std::uint8_t* PixelFromTop(const RgbaImage& image, int x, int y)
{
    return &image.pixels[(static_cast<std::size_t>(image.height - 1 - y) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(x)) * 4];
}

// Sum of absolute channel differences between two cells.
long CellDifference(const RgbaImage& sheet, int rowA, int columnA, int rowB, int columnB)
{
    long difference = 0;
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            for (int channel = 0; channel < 3; ++channel)
                difference += std::abs(PixelFromTop(sheet, CellLeft(columnA) + x, CellTop(rowA) + y)[channel] -
                    PixelFromTop(sheet, CellLeft(columnB) + x, CellTop(rowB) + y)[channel]);
    return difference;
}

// Pixels in a rectangle brighter than the sheet's dark greys: caption text.
int BrightPixels(const RgbaImage& sheet, int left, int top, int width, int height)
{
    int bright = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            bright += PixelFromTop(sheet, x, y)[0] > 150 ? 1 : 0;
    return bright;
}

TEST(FxhostSheetTest, WritesTheGridWithDifferentCellsCaptionsAndEmptySlots)
{
    const std::string out = FreshFolder("grid") + "/nested/sheet.png";
    const ToolRun run = Fxhost(WithPlugin("sheet", "--size 48x27 --warmup 1 --out '" + out + "'"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    RgbaImage sheet;
    std::string error;
    ASSERT_TRUE(fx::imageio::ReadPng(out, sheet, error)) << error;
    EXPECT_EQ(sheet.width, 5 * kCellWidth + 6 * kGap);
    EXPECT_EQ(sheet.height, 6 * (kCellHeight + kCaption) + 7 * kGap);
    EXPECT_TRUE(Contains(run.out, "(264x256: 6 rows, cells of 48x27")) << run.out;
    for (const char* row : {"Dissolve", "Direction", "Streak", "Scale", "Gloss", "Volume_3D"})
        EXPECT_TRUE(Contains(run.err, std::string(row) + " done")) << run.err;

    // Dissolve 0 against 1, and Direction 0 against 180, must look different.
    EXPECT_GT(CellDifference(sheet, 0, 0, 0, 4), 3 * kCellWidth * kCellHeight);
    EXPECT_GT(CellDifference(sheet, 1, 0, 1, 2), 3 * kCellWidth * kCellHeight);
    // Every cell is opaque: transparency is shown over the checkerboard.
    for (std::size_t at = 3; at < sheet.pixels.size(); at += 4)
        ASSERT_EQ(sheet.pixels[at], 255) << "pixel " << at / 4;
    // A caption under a filled cell; the Streak row has three values, so its
    // fourth and fifth slots stay plain sheet, captions included.
    EXPECT_GT(BrightPixels(sheet, CellLeft(0), CellTop(0) + kCellHeight, kCellWidth, kCaption), 10);
    EXPECT_EQ(BrightPixels(sheet, CellLeft(3), CellTop(2), kCellWidth, kCellHeight + kCaption), 0);
    const std::uint8_t* empty = PixelFromTop(sheet, CellLeft(4) + 5, CellTop(2) + 5);
    const std::uint8_t* gap = PixelFromTop(sheet, 1, 1);
    EXPECT_EQ(std::vector<int>(empty, empty + 3), std::vector<int>(gap, gap + 3));
}

// The materials sheet: ten cells, five to a row, each captioned with its
// material. (What the debris looks like is for the effect's own tests.)
TEST(FxhostSheetTest, MaterialsMakeTwoRowsOfFiveCaptionedCells)
{
    const std::string out = FreshFolder("materials") + "/materials.png";
    const ToolRun run =
        Fxhost(WithPlugin("sheet", "--materials --size 48x27 --warmup 1 --time 1 --out '" + out + "'"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    RgbaImage sheet;
    std::string error;
    ASSERT_TRUE(fx::imageio::ReadPng(out, sheet, error)) << error;
    EXPECT_EQ(sheet.width, 5 * kCellWidth + 6 * kGap);
    EXPECT_EQ(sheet.height, 2 * (kCellHeight + kCaption) + 3 * kGap);
    EXPECT_TRUE(Contains(run.out, "2 rows, cells of 48x27 at 1 s")) << run.out;
    for (const char* row : {"Fragment .. Viscous done", "Gas Fire .. Digital done"})
        EXPECT_TRUE(Contains(run.err, row)) << run.err;
    // Every cell has a caption; "Light" is shorter than "Fragment".
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_GT(BrightPixels(sheet, CellLeft(column), CellTop(row) + kCellHeight, kCellWidth, kCaption), 10)
                << row << ", " << column;
    EXPECT_LT(BrightPixels(sheet, CellLeft(1), CellTop(1) + kCellHeight, kCellWidth, kCaption),
        BrightPixels(sheet, CellLeft(0), CellTop(0) + kCellHeight, kCellWidth, kCaption));
}

TEST(FxhostBenchTest, TinySizesPrintTheTimeAndRatioTables)
{
    const ToolRun run = Fxhost(WithPlugin("bench", "--sizes 64x36,32x18 --frames 2 --warmup 1"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* part : {"GL: ", "median ms", "min .. max ms", "GPU ms", "\n  64x36 ", "\n  32x18 ",
             "32x18 / 64x36", "0.25x", "2 frames per size after 1 warm-up frame", "copy ms", "frame / copy"})
        EXPECT_TRUE(Contains(run.out, part)) << part << " missing from:\n" << run.out;
    EXPECT_TRUE(Contains(run.err, "64x36 done")) << run.err;
    // Auto render scale changes nothing this small, so there is no note about it.
    EXPECT_FALSE(Contains(run.out, "Render_Scale is on Auto")) << run.out;
}

TEST(FxhostSheetBenchTest, BadArgumentsFailWithAMessageOnStderr)
{
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const std::string out = FreshFolder("errors") + "/sheet.png";
    const std::string sheetOut = "--out '" + out + "' ";
    const Case cases[] = {
        {WithPlugin("sheet", sheetOut + "--size 4096x16"), 2, "--size wants WIDTHxHEIGHT of one cell"},
        {WithPlugin("sheet", sheetOut + "--time -1"), 2, "--time wants seconds"},
        {WithPlugin("sheet", sheetOut + "--warmup x"), 2, "--warmup wants a frame count"},
        {WithPlugin("sheet", sheetOut + "--frames 3"), 2, "unknown option '--frames'"},
        {WithPlugin("sheet", sheetOut + "--quiet=1"), 2, "--quiet takes no value"},
        {WithPlugin("sheet", sheetOut + "--size 16x9 --set Bogus=1"), 2, "unknown parameter 'Bogus'"},
        {"sheet --out '" + out + "'", 2, "no plug-in given"},
        {WithPlugin("sheet", sheetOut + "--materials=yes"), 2, "--materials takes no value"},
#ifdef FX_FIXTURE_PLUGIN
        {std::string("sheet --materials --size 16x9 '") + FX_FIXTURE_PLUGIN + "' " + sheetOut, 1,
            "the plug-in has no parameter 'Debris', which the sheet needs"},
#endif
        {"sheet /nonexistent/plugin.so --out '" + out + "'", 1, "no such file"},
        {WithPlugin("bench", "--sizes 64x36,"), 2, "--sizes wants sizes WIDTHxHEIGHT separated by commas"},
        {WithPlugin("bench", "--sizes 64"), 2, "--sizes wants sizes"},
        {WithPlugin("bench", "--frames 0"), 2, "--frames wants a frame count from 1"},
        {WithPlugin("bench", "--warmup"), 2, "--warmup needs a value"},
        {WithPlugin("bench", "--sizes 16x9 --frames 1 --set Dissolve=abc"), 2,
            "the value of Dissolve must be a number"},
        {"bench a.so b.so", 2, "more than one plug-in given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fxhost " + c.arguments);
        const ToolRun run = Fxhost(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
