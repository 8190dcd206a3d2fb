#include "tools/imageio/PngFile.h"
#include "tools/imageio/PngEncoder.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace fx::imageio {
namespace {

// libpng frees what it allocated for a png_image only when asked.
struct ImageReleaser {
    void operator()(png_image* image) const { png_image_free(image); }
};
using ImageGuard = std::unique_ptr<png_image, ImageReleaser>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileGuard = std::unique_ptr<std::FILE, FileCloser>;

png_image BlankImage()
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return image;
}

// A negative stride tells libpng the buffer is bottom-up, which is exactly
// the RgbaImage layout.
png_int_32 BottomUpStride(int width) { return -static_cast<png_int_32>(width) * 4; }

// Opens the file and reads the PNG header into `png`. The file is opened
// here rather than by libpng so the reason (missing, no permission, a
// folder) reaches the user in plain words.
bool BeginRead(const std::string& path, FileGuard& file, png_image& png, std::string& error)
{
    file.reset(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (!png_image_begin_read_from_stdio(&png, file.get())) {
        error = "'" + path + "' is not a readable PNG (" + png.message + ")";
        return false;
    }
    constexpr auto kMaxSide = static_cast<png_uint_32>(kMaxPngSide);
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        error = "'" + path + "' has an unsupported size " + std::to_string(png.width) + "x" +
            std::to_string(png.height);
        return false;
    }
    return true;
}

} // namespace

bool ProbePng(const std::string& path, int& width, int& height, std::string& error)
{
    FileGuard file;
    png_image png = BlankImage();
    const ImageGuard guard(&png);
    if (!BeginRead(path, file, png, error))
        return false;
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
    return true;
}

bool ReadPng(const std::string& path, RgbaImage& image, std::string& error)
{
    FileGuard file;
    png_image png = BlankImage();
    const ImageGuard guard(&png);
    if (!BeginRead(path, file, png, error))
        return false;
    png.format = PNG_FORMAT_RGBA;
    RgbaImage read;
    read.width = static_cast<int>(png.width);
    read.height = static_cast<int>(png.height);
    read.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, read.pixels.data(), BottomUpStride(read.width), nullptr)) {
        error = "'" + path + "' could not be decoded (" + png.message + ")";
        return false;
    }
    image = std::move(read);
    return true;
}

bool EncodePngFile(const std::string& file, const RgbaImage& image, const std::string& shownName, std::string& error)
{
    FileGuard out(std::fopen(file.c_str(), "wb"));
    if (!out) {
        error = "cannot write '" + shownName + "': " + std::strerror(errno);
        return false;
    }
    png_image png = BlankImage();
    const ImageGuard guard(&png);
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_stdio(&png, out.get(), 0, image.pixels.data(), BottomUpStride(image.width), nullptr)) {
        error = "cannot write '" + shownName + "' (" + png.message + ")";
        return false;
    }
    // A full disk shows up only when the buffered bytes are flushed.
    std::FILE* const closing = out.release();
    if (std::fclose(closing) != 0) {
        error = "cannot write '" + shownName + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace fx::imageio
