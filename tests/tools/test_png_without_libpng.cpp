// The PNG back end used where there is no libpng (the Windows build, on
// stb_image and stb_image_write), held against libpng itself: the files it
// writes are PNGs libpng reads back exactly, and it reads the kinds of PNG
// other programs write as libpng does. (test_png_file.cpp runs against this
// back end too.)
#include "tools/imageio/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

using fx::imageio::RgbaImage;

std::string TempPng(const std::string& name)
{
    return ::testing::TempDir() + "png_stb_" + std::to_string(getpid()) + "_" + name + ".png";
}

// Straight RGBA8 as libpng's simplified reader gives it, rows bottom first
// like RgbaImage (a negative stride).
std::vector<std::uint8_t> ReadWithLibpng(const std::string& path)
{
    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> pixels;
    if (!png_image_begin_read_from_file(&read, path.c_str())) {
        ADD_FAILURE() << read.message;
        return pixels;
    }
    read.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(read));
    const auto bottomUpStride = -static_cast<png_int_32>(read.width) * 4;
    if (!png_image_finish_read(&read, nullptr, pixels.data(), bottomUpStride, nullptr))
        ADD_FAILURE() << read.message;
    return pixels;
}

TEST(PngWithoutLibpng, ReadsGreyPaletteAndColourFilesAsLibpngDoes)
{
    // 3 x 2 pictures in the layouts other programs write: grey, grey with
    // alpha, RGB, RGBA and a palette with transparent entries.
    struct Case {
        const char* name;
        png_uint_32 format;
        int channels;
    };
    const Case cases[] = { { "grey", PNG_FORMAT_GRAY, 1 }, { "grey_alpha", PNG_FORMAT_GA, 2 },
                           { "rgb", PNG_FORMAT_RGB, 3 }, { "rgba", PNG_FORMAT_RGBA, 4 },
                           { "palette", PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP, 4 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPng(c.name);
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = 3;
        png.height = 2;
        png.format = c.format;
        std::vector<std::uint8_t> pixels;
        const std::uint8_t colormap[] = { 0, 0, 0, 0, 250, 20, 10, 255, 30, 200, 90, 128, 255, 255, 255, 255 };
        if (c.format & PNG_FORMAT_FLAG_COLORMAP) {
            pixels = { 1, 2, 0, 3, 1, 2 };
            png.colormap_entries = 4;
        } else {
            for (int i = 0; i < 6 * c.channels; ++i)
                pixels.push_back(static_cast<std::uint8_t>(17 + i * 41));
        }
        ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0,
                                            c.format & PNG_FORMAT_FLAG_COLORMAP ? colormap : nullptr))
            << png.message;

        RgbaImage read;
        std::string error;
        ASSERT_TRUE(fx::imageio::ReadPng(path, read, error)) << error;
        EXPECT_EQ(read.width, 3);
        EXPECT_EQ(read.height, 2);
        EXPECT_EQ(read.pixels, ReadWithLibpng(path));
        std::remove(path.c_str());
    }
}

TEST(PngWithoutLibpng, SixteenBitChannelsKeepTheirHighByte)
{
    // Written the ordinary way, without gamma information, as video tools do.
    const std::string path = TempPng("16bit");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(writer);
    png_init_io(writer, file);
    png_set_IHDR(writer, info, 2, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    // Big-endian samples: 0x12ff 0x80 0x40ff 0xffff, 0x0001 0x7f80 0xfe00 0x8000.
    std::uint8_t row[] = { 0x12, 0xff, 0x80, 0x00, 0x40, 0xff, 0xff, 0xff,
                           0x00, 0x01, 0x7f, 0x80, 0xfe, 0x00, 0x80, 0x00 };
    png_write_row(writer, row);
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    std::fclose(file);

    RgbaImage read;
    std::string error;
    ASSERT_TRUE(fx::imageio::ReadPng(path, read, error)) << error;
    EXPECT_EQ(read.pixels, (std::vector<std::uint8_t>{ 0x12, 0x80, 0x40, 0xff, 0x00, 0x7f, 0xfe, 0x80 }));
    std::remove(path.c_str());
}

TEST(PngWithoutLibpng, WritesFilesLibpngReadsBackExactly)
{
    for (const auto& [width, height] : { std::pair{ 1, 1 }, std::pair{ 7, 3 }, std::pair{ 300, 2 } }) {
        RgbaImage image;
        image.width = width;
        image.height = height;
        image.pixels.resize(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>((i * 37 + i / 5) & 0xFF);

        const std::string path = TempPng("written");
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
