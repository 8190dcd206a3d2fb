#include "tools/fxhost/media/PremultipliedCheck.h"

#include <algorithm>

namespace fx::fxhost {

UnpremultipliedPixels FindUnpremultiplied(const std::vector<std::uint8_t>& rgba)
{
    UnpremultipliedPixels found;
    found.of = rgba.size() / 4;
    for (std::size_t at = 0; at + 3 < rgba.size(); at += 4) {
        const int over = std::max({rgba[at], rgba[at + 1], rgba[at + 2]}) - rgba[at + 3];
        if (over > kPremultipliedRounding) {
            ++found.count;
            found.largest = std::max(found.largest, over);
        }
    }
    return found;
}

std::string DescribeUnpremultiplied(const UnpremultipliedPixels& found)
{
    return std::to_string(found.count) + " of " + std::to_string(found.of) +
        " pixels have colour brighter than their alpha (by up to " + std::to_string(found.largest) +
        " of 255): the output is not premultiplied, and a host shows it too bright";
}

} // namespace fx::fxhost
