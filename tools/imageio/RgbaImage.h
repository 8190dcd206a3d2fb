// An RGBA8 picture in the layout OpenGL uploads and reads back: 4 bytes per
// pixel, rows bottom first. Whether the colour is premultiplied by alpha is
// up to the holder; the conversions below move between the two.
#pragma once

#include <cstdint>
#include <vector>

namespace fx::imageio {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes, rows bottom first

    bool HasValidSize() const;
};

// Straight alpha (what PNG files hold) to premultiplied (what hosts hand to
// plug-ins): rgb * a / 255, rounded.
void Premultiply(std::vector<std::uint8_t>& pixels);

// Premultiplied back to straight: rgb * 255 / a, rounded and clamped, since
// a plug-in may write colour brighter than its alpha. Fully transparent
// pixels become transparent black.
void Unpremultiply(std::vector<std::uint8_t>& pixels);

} // namespace fx::imageio
