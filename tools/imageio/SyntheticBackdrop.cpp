/*
 * Draws an opaque test picture that depends only on size, time and seed: two hues blend in
 * drifting diagonal bands, and a white disc travels over them. Positions are measured in picture
 * heights on both axes, so the disc stays round at any aspect ratio.
 */
#include "tools/imageio/SyntheticBackdrop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace fx::imageio {
namespace {

constexpr double kTwoPi = 6.28318530717959;
constexpr double kBandsAcross = 5.0;
constexpr double kBandCyclesPerSecond = 0.4;
constexpr double kDiscRadius = 0.14; // of the picture height
constexpr double kDiscTurnsPerSecond = 0.25;

struct Colour {
    double r, g, b;
};

// Saturated, fairly dark hues half a turn apart, so the white disc stands out.
Colour BandColour(std::uint32_t seed, double turn)
{
    // Seeds that differ by a multiple of 97 share a hue; fmod wraps the sum, so seed 96 with turn
    // 0.5 gives about 0.49.
    const double hue = std::fmod((seed % 97u) / 97.0 + turn, 1.0);
    const auto channel = [hue](double offset) {
        const double k = std::fmod(offset + hue * 6.0, 6.0);
        // Each channel stays between 0.1125 and 0.75: hue 0 gives red 0.75 and green and blue
        // 0.1125.
        return 0.75 - 0.75 * 0.85 * std::clamp(std::min(k, 4.0 - k), 0.0, 1.0);
    };
    return {channel(5.0), channel(3.0), channel(1.0)};
}

std::uint8_t Byte(double value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

} // namespace

std::vector<std::uint8_t> SyntheticBackdrop(int width, int height, double timeSeconds, std::uint32_t seed)
{
    if (width < 1 || height < 1)
        return {};
    const Colour first = BandColour(seed, 0.0);
    const Colour second = BandColour(seed, 0.5);
    const double aspect = static_cast<double>(width) / height;
    const double discAngle = kTwoPi * kDiscTurnsPerSecond * timeSeconds;
    const double discX = aspect * (0.5 + 0.3 * std::cos(discAngle));
    const double discY = 0.5 + 0.3 * std::sin(discAngle);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int row = 0; row < height; ++row) {
        const double y = (row + 0.5) / height;
        for (int column = 0; column < width; ++column) {
            const double x = (column + 0.5) / height;
            // x + y runs from 0 to aspect + 1, so dividing by that fits five bands from corner to
            // corner at any shape.
            const double band =
                0.5 + 0.5 * std::sin(kTwoPi * (kBandsAcross * (x + y) / (aspect + 1.0) - kBandCyclesPerSecond * timeSeconds));
            // Coverage rises from 0 at the radius to 1 at 1.5 pixels inside it, which smooths the
            // edge.
            const double disc =
                std::clamp((kDiscRadius - std::hypot(x - discX, y - discY)) * height / 1.5, 0.0, 1.0);
            // Mixes the two hues by band first, then moves the result towards 1.0 (white) by the
            // disc's coverage.
            const auto channel = [&](double a, double b) { return a + (b - a) * band + (1.0 - (a + (b - a) * band)) * disc; };
            std::uint8_t* pixel =
                &pixels[(static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)) * 4];
            pixel[0] = Byte(channel(first.r, second.r));
            pixel[1] = Byte(channel(first.g, second.g));
            pixel[2] = Byte(channel(first.b, second.b));
            pixel[3] = 255;
        }
    }
    return pixels;
}

} // namespace fx::imageio
