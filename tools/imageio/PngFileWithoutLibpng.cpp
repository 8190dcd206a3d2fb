// PngFile.h for builds that have no libpng (Debian ships none for mingw-w64):
// stb_image_write encodes, we handle the file so that errors name their
// cause. Reading PNGs is left to the libpng builds; these builds read none
// and say so.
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

namespace fx::imageio {
namespace {

std::string NoReader(const std::string& path)
{
    return "cannot read '" + path + "': this build has no PNG reader (libpng), only a writer";
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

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

// stb takes rows top first; RgbaImage keeps them bottom first.
std::vector<std::uint8_t> TopRowFirst(const RgbaImage& image)
{
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> flipped(image.pixels.size());
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y)
        std::memcpy(&flipped[y * row], &image.pixels[(static_cast<std::size_t>(image.height) - 1 - y) * row], row);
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
    const std::vector<std::uint8_t> rows = TopRowFirst(image);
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

bool ProbePng(const std::string& path, int&, int&, std::string& error)
{
    error = NoReader(path);
    return false;
}

bool ReadPng(const std::string& path, RgbaImage&, std::string& error)
{
    error = NoReader(path);
    return false;
}

} // namespace fx::imageio
