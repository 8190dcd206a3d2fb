// PngFile.h for builds that have no libpng (Debian ships none for mingw-w64).
// Writing needs no compression to be a valid PNG: the pixels go into zlib
// "stored" blocks, so the encoder is a few checksums and byte copies. The
// files are larger than libpng's (4 bytes a pixel plus a byte a row), which
// is fine for the frames a host tool writes. Reading PNGs would need a full
// inflate and every PNG colour type, so these builds read none and say so.
#include "tools/imageio/PngFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace fx::imageio {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::array<std::uint32_t, 256>& CrcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    return table;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = CrcTable()[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const Bytes& data)
{
    constexpr std::uint32_t kModulus = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % kModulus;
        b = (b + a) % kModulus;
    }
    return (b << 16) | a;
}

void PutBigEndian32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(Bytes& out, const char (&type)[5], const Bytes& data)
{
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian32(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

// The scanlines PNG compresses: rows top first, each led by filter type 0
// (none). RgbaImage keeps rows bottom first.
Bytes Scanlines(const RgbaImage& image)
{
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    Bytes raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(image.height));
    for (int row = image.height - 1; row >= 0; --row) {
        raw.push_back(0);
        const auto first = image.pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(row));
        raw.insert(raw.end(), first, first + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return raw;
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
Bytes StoredZlibStream(const Bytes& raw)
{
    constexpr std::size_t kMaxBlock = 65535;
    Bytes out{0x78, 0x01}; // deflate, 32 KiB window, no preset dictionary; header checksum holds
    std::size_t at = 0;
    do {
        const std::size_t length = std::min(kMaxBlock, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0); // BFINAL, then BTYPE 00 (stored)
        const auto length16 = static_cast<std::uint16_t>(length);
        const auto complement = static_cast<std::uint16_t>(~length16);
        out.push_back(static_cast<std::uint8_t>(length16 & 0xFFu));
        out.push_back(static_cast<std::uint8_t>(length16 >> 8));
        out.push_back(static_cast<std::uint8_t>(complement & 0xFFu));
        out.push_back(static_cast<std::uint8_t>(complement >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
            raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    PutBigEndian32(out, Adler32(raw));
    return out;
}

Bytes EncodePng(const RgbaImage& image)
{
    Bytes header;
    PutBigEndian32(header, static_cast<std::uint32_t>(image.width));
    PutBigEndian32(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, standard filters, no interlace

    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlibStream(Scanlines(image)));
    PutChunk(png, "IEND", {});
    return png;
}

std::string NoReader(const std::string& path)
{
    return "cannot read '" + path + "': this build has no PNG reader (it was built without libpng)";
}

} // namespace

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

bool WritePng(const std::string& path, const RgbaImage& image, std::string& error)
{
    if (!image.HasValidSize()) {
        error = "cannot write '" + path + "': the picture has no valid size";
        return false;
    }
    const Bytes png = EncodePng(image);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const int writeErrno = errno;
    // A full disk may show up only when the buffered bytes are flushed.
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write '" + path + "': " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

} // namespace fx::imageio
