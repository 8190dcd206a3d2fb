// Reading a contact sheet fxhost wrote, the way its layout places cells:
// 4 pixels apart, each with an 11-pixel caption strip below it (cells
// narrower than 160 pixels).
#pragma once

#include "tools/imageio/RgbaImage.h"

#include <array>
#include <cstddef>

namespace fx::test {

// RGBA of the pixel at the centre of the cell at `row`, `column` (from the top left).
inline std::array<int, 4> SheetCellCentre(const imageio::RgbaImage& sheet, int cellWidth, int cellHeight, int row,
    int column)
{
    const auto x = static_cast<std::size_t>(4 + column * (cellWidth + 4) + cellWidth / 2);
    const auto yFromTop = 4 + row * (cellHeight + 11 + 4) + cellHeight / 2;
    const auto y = static_cast<std::size_t>(sheet.height - 1 - yFromTop); // rows bottom first
    const std::size_t at = (y * static_cast<std::size_t>(sheet.width) + x) * 4;
    return {sheet.pixels[at], sheet.pixels[at + 1], sheet.pixels[at + 2], sheet.pixels[at + 3]};
}

} // namespace fx::test
