/*
 * Scans two RGBA8 pictures once and gathers the largest channel step, the mean step and the number
 * of pixels beyond a tolerance.
 */
#include "tools/imageio/ImageDifference.h"

#include <algorithm>
#include <cstdlib>

namespace fx::imageio {

ImageDifference CompareImages(const RgbaImage& a, const RgbaImage& b, int tolerance)
{
    ImageDifference difference;
    const std::size_t size = std::min(a.pixels.size(), b.pixels.size());
    // Empty pictures report no difference, which also keeps the mean from dividing by zero.
    if (size == 0)
        return difference;
    double sum = 0;
    for (std::size_t at = 0; at + 3 < size; at += 4) {
        int pixelLargest = 0;
        for (std::size_t channel = 0; channel < 4; ++channel) {
            const int step = std::abs(int{a.pixels[at + channel]} - int{b.pixels[at + channel]});
            pixelLargest = std::max(pixelLargest, step);
            sum += step;
        }
        difference.largest = std::max(difference.largest, pixelLargest);
        // A step equal to the tolerance passes, and a pixel counts once however many of its
        // channels exceed it.
        if (pixelLargest > tolerance)
            ++difference.pixelsOver;
    }
    difference.mean = sum / static_cast<double>(size);
    return difference;
}

} // namespace fx::imageio
