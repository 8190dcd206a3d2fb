// PNG files and alpha conversion: what a host tool reads from and writes to
// disk must match the pixels it hands to and gets from the GPU. Built twice,
// once on each PNG back end (libpng, and stb where there is no libpng).
#include "tools/imageio/PngFile.h"
#include "tools/imageio/RgbaImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using fx::imageio::RgbaImage;

// Both builds of these tests may run at once.
std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "fx_imageio_" + std::to_string(getpid()) + "_" + name;
}

// Reads a PNG the ordinary way, top row first, to see what other programs see.
std::vector<std::uint8_t> ReadTopFirst(const std::string& path, int& width, int& height)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> pixels;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return pixels;
    png.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
        pixels.clear();
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
    return pixels;
}

TEST(RgbaImageTest, PremultiplyAndUnpremultiplyRoundTripWithinRounding)
{
    // Known conversions, including colour hidden under zero alpha and a
    // premultiplied channel brighter than its alpha.
    std::vector<std::uint8_t> straight = {200, 100, 50, 128, 255, 255, 255, 0, 10, 20, 30, 255};
    fx::imageio::Premultiply(straight);
    EXPECT_EQ(straight, (std::vector<std::uint8_t>{100, 50, 25, 128, 0, 0, 0, 0, 10, 20, 30, 255}));
    std::vector<std::uint8_t> premultiplied = {100, 50, 25, 128, 9, 9, 9, 0, 200, 0, 60, 100};
    fx::imageio::Unpremultiply(premultiplied);
    EXPECT_EQ(premultiplied, (std::vector<std::uint8_t>{199, 100, 50, 128, 0, 0, 0, 0, 255, 0, 153, 100}));

    // Every colour survives the trip to within what the alpha can resolve.
    for (const int alpha : {255, 200, 128, 64, 17}) {
        for (int colour = 0; colour <= 255; colour += 3) {
            std::vector<std::uint8_t> pixel = {static_cast<std::uint8_t>(colour), 0, 255,
                static_cast<std::uint8_t>(alpha)};
            fx::imageio::Premultiply(pixel);
            fx::imageio::Unpremultiply(pixel);
            EXPECT_NEAR(pixel[0], colour, 0.5 * 255.0 / alpha + 0.5) << "alpha " << alpha;
            EXPECT_EQ(pixel[2], 255);
            EXPECT_EQ(pixel[3], alpha);
        }
    }
}

TEST(PngFileTest, WritesAndReadsBackExactlyWithTheBottomRowLastInTheFile)
{
    // 3 x 2, rows bottom first as read back from GL.
    const RgbaImage written{3, 2,
        {1, 2, 3, 255, 40, 50, 60, 128, 0, 0, 0, 0,           // bottom row
            250, 0, 0, 255, 0, 250, 0, 64, 0, 0, 250, 1}};    // top row
    const std::string path = TempPath("roundtrip.png");
    std::string error;
    ASSERT_TRUE(fx::imageio::WritePng(path, written, error)) << error;

    RgbaImage read;
    ASSERT_TRUE(fx::imageio::ReadPng(path, read, error)) << error;
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.pixels, written.pixels);

    int width = 0;
    int height = 0;
    EXPECT_TRUE(fx::imageio::ProbePng(path, width, height, error)) << error;
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);

    // Other programs see the top row first.
    const std::vector<std::uint8_t> topFirst = ReadTopFirst(path, width, height);
    ASSERT_EQ(topFirst.size(), 24u);
    EXPECT_EQ(std::vector<std::uint8_t>(topFirst.begin(), topFirst.begin() + 4),
        (std::vector<std::uint8_t>{250, 0, 0, 255}));
    std::remove(path.c_str());
}

TEST(PngFileTest, PicturesWithoutAlphaReadAsOpaque)
{
    const std::string path = TempPath("rgb.png");
    const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60}; // 2 x 1
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 1;
    png.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, rgb, 0, nullptr)) << png.message;

    RgbaImage read;
    std::string error;
    ASSERT_TRUE(fx::imageio::ReadPng(path, read, error)) << error;
    EXPECT_EQ(read.pixels, (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
    std::remove(path.c_str());
}

TEST(PngFileTest, UnreadableAndUnwritableFilesFailWithTheFileNamed)
{
    const std::string garbage = TempPath("garbage.png");
    std::ofstream(garbage) << "this is no PNG";
    const std::string truncated = TempPath("truncated.png");
    {
        std::string error;
        ASSERT_TRUE(fx::imageio::WritePng(truncated, RgbaImage{8, 8, std::vector<std::uint8_t>(256, 7)}, error));
        std::ifstream whole(truncated, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    for (const std::string& path : {TempPath("missing.png"), garbage, truncated, ::testing::TempDir()}) {
        SCOPED_TRACE(path);
        RgbaImage image;
        std::string error;
        EXPECT_FALSE(fx::imageio::ReadPng(path, image, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(fx::imageio::WritePng("/nonexistent/folder/out.png", RgbaImage{1, 1, {0, 0, 0, 0}}, error));
    EXPECT_NE(error.find("/nonexistent/folder/out.png"), std::string::npos) << error;
    EXPECT_FALSE(fx::imageio::WritePng(TempPath("bad.png"), RgbaImage{2, 2, {0, 0, 0, 0}}, error));
    std::remove(garbage.c_str());
    std::remove(truncated.c_str());
}

} // namespace
