// PNG files in and out, through libpng's simplified interface (PngFile.cpp),
// or, where there is no libpng, through stb_image and stb_image_write
// (PngFileWithoutLibpng.cpp). Files hold straight alpha with rows top first;
// in memory the pictures are RgbaImage (rows bottom first), so nothing else
// has to flip rows.
#pragma once

#include "tools/imageio/RgbaImage.h"

#include <string>

namespace fx::imageio {

// Wider or higher pictures are refused when read: beyond any host's frame.
constexpr int kMaxPngSide = 1 << 15;

// Any PNG (grey, palette, RGB, with or without alpha, 8 or 16 bits) as
// straight-alpha RGBA8; pictures without alpha read as opaque. False with a
// sentence naming the file in `error` when it cannot be read or decoded.
bool ReadPng(const std::string& path, RgbaImage& image, std::string& error);

// Reads only the header: the size of a PNG, or false with a sentence in
// `error`. Cheap enough to check a whole folder before using any of it.
bool ProbePng(const std::string& path, int& width, int& height, std::string& error);

// Writes straight-alpha RGBA8. False with a sentence in `error`.
bool WritePng(const std::string& path, const RgbaImage& image, std::string& error);

} // namespace fx::imageio
