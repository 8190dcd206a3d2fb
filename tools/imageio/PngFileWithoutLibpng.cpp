// PngFile.h for builds that have no libpng (Debian ships none for mingw-w64):
// stb_image decodes and stb_image_write encodes, both from Debian's libstb-dev;
// we open and close the files ourselves so that errors name their cause.
#include "tools/imageio/PngFile.h"
#include "tools/imageio/PngEncoder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace fx::imageio {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileGuard = std::unique_ptr<std::FILE, FileCloser>;

struct PixelsReleaser {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// Opens the file and reads the PNG header. The file is opened here rather
// than by stb so the reason (missing, no permission, a folder) reaches the
// user in plain words.
bool BeginRead(const std::string& path, FileGuard& file, int& width, int& height, std::string& error)
{
    file.reset(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    int channels = 0;
    if (!stbi_info_from_file(file.get(), &width, &height, &channels)) {
        error = "'" + path + "' is not a readable PNG (" + stbi_failure_reason() + ")";
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxPngSide || height > kMaxPngSide) {
        error = "'" + path + "' has an unsupported size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    return true;
}

struct WriteTarget {
    std::FILE* file = nullptr;
    bool failed = false;
    int errorNumber = 0;
};

void WriteBytes(void* context, void* data, int size)
{
    auto* target = static_cast<WriteTarget*>(context);
    if (target->failed || size <= 0)
        return;
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), target->file) != static_cast<std::size_t>(size)) {
        target->failed = true;
        target->errorNumber = errno;
    }
}

// stb reads and writes rows top first; RgbaImage keeps them bottom first.
std::vector<std::uint8_t> FlippedRows(const std::uint8_t* rgba, int width, int height)
{
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        std::memcpy(&flipped[y * row], rgba + (static_cast<std::size_t>(height) - 1 - y) * row, row);
    return flipped;
}

} // namespace

bool EncodePngFile(const std::string& file, const RgbaImage& image, const std::string& shownName, std::string& error)
{
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
    if (!out) {
        error = "cannot write '" + shownName + "': " + std::strerror(errno);
        return false;
    }
    WriteTarget target{out.get()};
    const std::vector<std::uint8_t> rows = FlippedRows(image.pixels.data(), image.width, image.height);
    if (!stbi_write_png_to_func(WriteBytes, &target, image.width, image.height, 4, rows.data(), image.width * 4)) {
        error = "cannot write '" + shownName + "': the PNG encoder failed";
        return false;
    }
    // A full disk shows up only when the buffered bytes are flushed.
    const bool closed = std::fclose(out.release()) == 0;
    if (target.failed || !closed) {
        error = "cannot write '" + shownName + "': " + std::strerror(target.failed ? target.errorNumber : errno);
        return false;
    }
    return true;
}

bool ProbePng(const std::string& path, int& width, int& height, std::string& error)
{
    FileGuard file;
    return BeginRead(path, file, width, height, error);
}

bool ReadPng(const std::string& path, RgbaImage& image, std::string& error)
{
    FileGuard file;
    int width = 0;
    int height = 0;
    if (!BeginRead(path, file, width, height, error))
        return false;
    int channels = 0;
    const std::unique_ptr<stbi_uc, PixelsReleaser> pixels(stbi_load_from_file(file.get(), &width, &height, &channels, 4));
    if (!pixels) {
        error = "'" + path + "' could not be decoded (" + stbi_failure_reason() + ")";
        return false;
    }
    image = RgbaImage{width, height, FlippedRows(pixels.get(), width, height)};
    return true;
}

} // namespace fx::imageio
