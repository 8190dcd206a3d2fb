// The PNG writer used where there is no libpng (the Windows build, on
// stb_image_write), read back here by libpng itself: the files it writes are
// PNGs any reader takes.
#include "tools/imageio/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <unistd.h>

namespace {

using fx::imageio::RgbaImage;

TEST(PngWithoutLibpng, WritesFilesLibpngReadsBackExactly)
{
    for (const auto& [width, height] : { std::pair{ 1, 1 }, std::pair{ 7, 3 }, std::pair{ 300, 2 } }) {
        RgbaImage image;
        image.width = width;
        image.height = height;
        image.pixels.resize(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>((i * 37 + i / 5) & 0xFF);

        const std::string path = ::testing::TempDir() + "png_encoder_" + std::to_string(getpid()) + ".png";
        std::string error;
        ASSERT_TRUE(fx::imageio::WritePng(path, image, error)) << error;

        png_image read{};
        read.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str())) << read.message;
        read.format = PNG_FORMAT_RGBA;
        ASSERT_EQ(read.width, static_cast<png_uint_32>(width));
        ASSERT_EQ(read.height, static_cast<png_uint_32>(height));
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(read));
        ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr)) << read.message;
        std::remove(path.c_str());

        // The file is top row first; the image in memory bottom row first.
        const size_t row = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            for (size_t x = 0; x < row; ++x)
                ASSERT_EQ(pixels[static_cast<size_t>(height - 1 - y) * row + x], image.pixels[y * row + x])
                    << width << "x" << height << " at row " << y;
    }
}

TEST(PngWithoutLibpng, AFailedWriteSaysWhyAndLeavesNoFile)
{
    const std::string path = ::testing::TempDir() + "no_such_folder_" + std::to_string(getpid()) + "/out.png";
    const RgbaImage image{2, 2, std::vector<std::uint8_t>(16, 255)};
    std::string error;
    EXPECT_FALSE(fx::imageio::WritePng(path, image, error));
    EXPECT_NE(error.find("cannot write '" + path + "': No such file or directory"), std::string::npos) << error;
    EXPECT_NE(access((path + ".partial").c_str(), F_OK), 0);
}

} // namespace
