/*
 * Checks a picture's buffer against its size and converts pixels in place between straight and
 * premultiplied alpha, leaving alpha itself unchanged.
 */
#include "tools/imageio/RgbaImage.h"

#include <algorithm>
#include <cstddef>

namespace fx::imageio {

bool RgbaImage::HasValidSize() const
{
    return width > 0 && height > 0 &&
        pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

void Premultiply(std::vector<std::uint8_t>& pixels)
{
    for (std::size_t at = 0; at + 3 < pixels.size(); at += 4) {
        const unsigned alpha = pixels[at + 3];
        // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
        for (std::size_t channel = 0; channel < 3; ++channel)
            pixels[at + channel] = static_cast<std::uint8_t>((pixels[at + channel] * alpha + 127) / 255);
    }
}

void Unpremultiply(std::vector<std::uint8_t>& pixels)
{
    for (std::size_t at = 0; at + 3 < pixels.size(); at += 4) {
        const unsigned alpha = pixels[at + 3];
        for (std::size_t channel = 0; channel < 3; ++channel) {
            // The way back can lose a step: 100 at alpha 128 gives 25564 / 128 = 199, not 200.
            const unsigned straight = alpha == 0 ? 0 : (pixels[at + channel] * 255 + alpha / 2) / alpha;
            pixels[at + channel] = static_cast<std::uint8_t>(std::min(straight, 255u));
        }
    }
}

} // namespace fx::imageio
