// A tiny built-in 5 x 7 pixel font for captions on pictures the tools make
// (contact sheets), so they need no font library or font file. It covers
// digits, Latin letters and the punctuation of parameter names and values.
#pragma once

#include "tools/imageio/RgbaImage.h"

#include <array>
#include <cstdint>
#include <string>

namespace fx::imageio {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = kGlyphWidth + 1; // one blank column between characters

// Seven rows, top row first; bit 4 is the leftmost column.
using GlyphRows = std::array<std::uint8_t, kGlyphHeight>;

bool HasGlyph(char character);
// A character without a glyph of its own shows as '?'.
const GlyphRows& GlyphFor(char character);

// Width in pixels of `text` drawn at `scale` (each font pixel a scale x scale
// square), without the blank column after the last character.
int TextWidth(const std::string& text, int scale);

// Draws `text` in an opaque colour with its top-left corner at (x, y),
// counted in pixels from the picture's top-left corner. Pixels that fall
// outside the picture are left out.
void DrawText(RgbaImage& image, int x, int y, const std::string& text, int scale, std::array<std::uint8_t, 3> colour);

} // namespace fx::imageio
