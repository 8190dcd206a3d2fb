// A contact sheet: pictures of the same size in a grid, each over a dark
// checkerboard (so transparency reads as such) with a caption strip below
// it. CPU only; the pictures come from wherever the caller rendered them.
#pragma once

#include "tools/fxhost/cli/CommandLine.h"
#include "tools/imageio/RgbaImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fx::fxhost {

struct SheetLayout {
    int rows = 0;
    int columns = 0;
    FrameSize cell;
    int gap = 0;           // pixels around and between cells
    int textScale = 1;     // each font pixel is textScale x textScale
    int captionHeight = 0; // strip under each cell

    int Width() const;
    int Height() const;
    // Top-left corner of a cell's picture, in pixels from the sheet's top-left.
    int CellLeft(int column) const;
    int CellTop(int row) const;
};

// Cells 4 pixels apart; captions at twice the font size from a cell width
// of 160 up, so that "Volume_3D 0.5" fits under one cell.
SheetLayout LayoutSheet(int rows, int columns, FrameSize cell);

class ContactSheet {
public:
    explicit ContactSheet(const SheetLayout& layout);

    // `premultiplied`: the cell's picture as a GL read-back gives it
    // (cell size, rows bottom first). A caption too long for the cell is cut.
    void Place(int row, int column, const std::vector<std::uint8_t>& premultiplied, const std::string& caption);
    // A cell with no picture (not rendered, or failed): crossed out, with
    // its caption. A picture placed later covers the cross entirely.
    void MarkMissing(int row, int column, const std::string& caption);

    const SheetLayout& Layout() const { return layout_; }
    // Opaque, rows bottom first, ready for WritePng.
    const imageio::RgbaImage& Image() const { return image_; }

private:
    bool HasCell(int row, int column) const;
    void Caption(int row, int column, const std::string& caption);

    SheetLayout layout_;
    imageio::RgbaImage image_;
};

} // namespace fx::fxhost
