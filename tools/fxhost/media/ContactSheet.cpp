#include "tools/fxhost/media/ContactSheet.h"

#include "tools/imageio/BitmapFont.h"

#include <algorithm>
#include <cstdlib>

namespace fx::fxhost {
namespace {

constexpr int kGap = 4;
constexpr int kLargeTextFromWidth = 160;
constexpr std::uint8_t kSheetGrey = 16;
constexpr std::uint8_t kCheckerDark = 30;
constexpr std::uint8_t kCheckerLight = 44;
constexpr std::array<std::uint8_t, 3> kCaptionColour = {220, 220, 220};
constexpr std::array<std::uint8_t, 3> kMissingColour = {60, 24, 24};
constexpr std::array<std::uint8_t, 3> kCrossColour = {200, 40, 40};

std::size_t Offset(const imageio::RgbaImage& image, int x, int yFromTop)
{
    return (static_cast<std::size_t>(image.height - 1 - yFromTop) * static_cast<std::size_t>(image.width) +
               static_cast<std::size_t>(x)) * 4;
}

} // namespace

int SheetLayout::Width() const { return columns * cell.width + (columns + 1) * gap; }
int SheetLayout::Height() const { return rows * (cell.height + captionHeight) + (rows + 1) * gap; }
int SheetLayout::CellLeft(int column) const { return gap + column * (cell.width + gap); }
int SheetLayout::CellTop(int row) const { return gap + row * (cell.height + captionHeight + gap); }

SheetLayout LayoutSheet(int rows, int columns, FrameSize cell)
{
    SheetLayout layout;
    layout.rows = rows;
    layout.columns = columns;
    layout.cell = cell;
    layout.gap = kGap;
    layout.textScale = cell.width >= kLargeTextFromWidth ? 2 : 1;
    layout.captionHeight = (imageio::kGlyphHeight + 4) * layout.textScale;
    return layout;
}

ContactSheet::ContactSheet(const SheetLayout& layout) : layout_(layout)
{
    image_.width = layout.Width();
    image_.height = layout.Height();
    image_.pixels.assign(static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(image_.height) * 4,
        kSheetGrey);
    for (std::size_t at = 3; at < image_.pixels.size(); at += 4)
        image_.pixels[at] = 255;
}

bool ContactSheet::HasCell(int row, int column) const
{
    return row >= 0 && row < layout_.rows && column >= 0 && column < layout_.columns;
}

void ContactSheet::Caption(int row, int column, const std::string& caption)
{
    const int scale = layout_.textScale;
    const std::size_t fits = static_cast<std::size_t>(layout_.cell.width / (imageio::kGlyphAdvance * scale));
    imageio::DrawText(image_, layout_.CellLeft(column) + scale, layout_.CellTop(row) + layout_.cell.height + 2 * scale,
        caption.substr(0, fits), scale, kCaptionColour);
}

void ContactSheet::MarkMissing(int row, int column, const std::string& caption)
{
    if (!HasCell(row, column))
        return;
    const FrameSize cell = layout_.cell;
    const int left = layout_.CellLeft(column);
    const int top = layout_.CellTop(row);
    const int thickness = std::max(1, std::min(cell.width, cell.height) / 24);
    for (int y = 0; y < cell.height; ++y) {
        // Where the two diagonals cross this row, from the left.
        const int down = y * (cell.width - 1) / std::max(cell.height - 1, 1);
        const int up = cell.width - 1 - down;
        for (int x = 0; x < cell.width; ++x) {
            const bool cross = std::abs(x - down) < thickness || std::abs(x - up) < thickness;
            const std::array<std::uint8_t, 3>& colour = cross ? kCrossColour : kMissingColour;
            std::uint8_t* target = &image_.pixels[Offset(image_, left + x, top + y)];
            std::copy(colour.begin(), colour.end(), target);
            target[3] = 255;
        }
    }
    Caption(row, column, caption);
}

void ContactSheet::Place(int row, int column, const std::vector<std::uint8_t>& premultiplied,
    const std::string& caption)
{
    const FrameSize cell = layout_.cell;
    if (!HasCell(row, column) ||
        premultiplied.size() != static_cast<std::size_t>(cell.width) * static_cast<std::size_t>(cell.height) * 4)
        return;
    const int left = layout_.CellLeft(column);
    const int top = layout_.CellTop(row);
    const int square = std::max(2, cell.height / 9);
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            // The read-back's rows run bottom first: its row y is the cell's row (height - 1 - y) from the top.
            const std::uint8_t* source =
                &premultiplied[(static_cast<std::size_t>(y) * static_cast<std::size_t>(cell.width) +
                                   static_cast<std::size_t>(x)) * 4];
            const int yFromTop = cell.height - 1 - y;
            const int background = ((x / square + yFromTop / square) % 2) ? kCheckerLight : kCheckerDark;
            std::uint8_t* target = &image_.pixels[Offset(image_, left + x, top + yFromTop)];
            for (int channel = 0; channel < 3; ++channel) {
                // Premultiplied "over": the colour is already weighted by its alpha.
                const int value = source[channel] + (background * (255 - source[3]) + 127) / 255;
                target[channel] = static_cast<std::uint8_t>(std::min(value, 255));
            }
            target[3] = 255;
        }
    }
    Caption(row, column, caption);
}

} // namespace fx::fxhost
