// How far apart two pictures of the same size are. Renders of one frame by
// two GL drivers, or by two builds of a plug-in, are rarely equal to the
// last bit, so callers judge the numbers against a tolerance.
#pragma once

#include "tools/imageio/RgbaImage.h"

#include <cstddef>

namespace fx::imageio {

struct ImageDifference {
    int largest = 0;            // largest |a - b| of any channel of any pixel, 0 .. 255
    double mean = 0;            // mean |a - b| over every channel of every pixel
    std::size_t pixelsOver = 0; // pixels with a channel that differs by more than the tolerance
};

// Both pictures premultiplied and of the same size (HasValidSize). Compare
// premultiplied values: in straight alpha a step of 1 in a nearly
// transparent pixel's colour becomes a step of up to 255.
ImageDifference CompareImages(const RgbaImage& a, const RgbaImage& b, int tolerance);

} // namespace fx::imageio
