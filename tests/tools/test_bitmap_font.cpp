// The caption font: every character a caption needs has its own shape, and
// text lands where asked, at any scale, without running off the picture.
#include "tools/imageio/BitmapFont.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using fx::imageio::RgbaImage;

RgbaImage Blank(int width, int height)
{
    return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 0)};
}

bool LitFromTop(const RgbaImage& image, int x, int y)
{
    return image.pixels[(static_cast<std::size_t>(image.height - 1 - y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)) * 4 + 3] != 0;
}

TEST(BitmapFontTest, EveryCaptionCharacterHasItsOwnGlyph)
{
    const std::string characters =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,:_-+=/%()?";
    std::map<fx::imageio::GlyphRows, char> seen;
    for (const char c : characters) {
        SCOPED_TRACE(std::string("character '") + c + "'");
        ASSERT_TRUE(fx::imageio::HasGlyph(c));
        const fx::imageio::GlyphRows& rows = fx::imageio::GlyphFor(c);
        int lit = 0;
        for (const std::uint8_t row : rows) {
            EXPECT_EQ(row & ~0x1F, 0) << "only five columns";
            lit += row != 0;
        }
        EXPECT_GT(lit, 0);
        const auto [where, fresh] = seen.emplace(rows, c);
        EXPECT_TRUE(fresh) << "same shape as '" << where->second << "'";
    }
    EXPECT_TRUE(fx::imageio::HasGlyph(' '));
    EXPECT_FALSE(fx::imageio::HasGlyph('#'));
    EXPECT_EQ(fx::imageio::GlyphFor('#'), fx::imageio::GlyphFor('?'));
}

TEST(BitmapFontTest, DrawsScaledGlyphsAtThePositionFromTheTop)
{
    RgbaImage image = Blank(40, 20);
    fx::imageio::DrawText(image, 3, 2, "1L", 2, {200, 100, 50});
    // '1' at scale 2 spans x 3..12, y 2..15; its foot row (0x0E) covers columns 1..3.
    const fx::imageio::GlyphRows& one = fx::imageio::GlyphFor('1');
    for (int row = 0; row < fx::imageio::kGlyphHeight; ++row)
        for (int column = 0; column < fx::imageio::kGlyphWidth; ++column)
            for (int d = 0; d < 4; ++d) {
                const bool expected = one[static_cast<std::size_t>(row)] & (0x10 >> column);
                EXPECT_EQ(LitFromTop(image, 3 + column * 2 + d % 2, 2 + row * 2 + d / 2), expected)
                    << "row " << row << " column " << column;
            }
    // 'L' starts one blank column (two pixels) after the '1': its stem at x 15.
    EXPECT_TRUE(LitFromTop(image, 15, 2));
    EXPECT_FALSE(LitFromTop(image, 14, 2));
    EXPECT_EQ(fx::imageio::TextWidth("1L", 2), 22);
    const std::size_t at = (static_cast<std::size_t>(20 - 1 - 14) * 40 + 5) * 4; // the foot of the '1'
    EXPECT_EQ(image.pixels[at], 200);
    EXPECT_EQ(image.pixels[at + 3], 255);
}

TEST(BitmapFontTest, TextPastTheEdgesIsCut)
{
    RgbaImage image = Blank(8, 6);
    fx::imageio::DrawText(image, -3, -2, "Volume_3D 0.5", 1, {255, 255, 255});
    fx::imageio::DrawText(image, 6, 4, "88", 3, {255, 255, 255});
    int lit = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            lit += LitFromTop(image, x, y);
    EXPECT_GT(lit, 0);
    EXPECT_EQ(image.pixels.size(), 8u * 6u * 4u);
}

} // namespace
