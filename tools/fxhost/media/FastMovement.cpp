#include "tools/fxhost/media/FastMovement.h"

#include "tools/imageio/SyntheticPerformer.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace fx::fxhost {
namespace {

// Small enough to be quick, large enough for the limbs to register.
constexpr int kWidth = 96;
constexpr int kHeight = 54;

long AlphaChange(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    long change = 0;
    for (std::size_t at = 3; at < a.size() && at < b.size(); at += 4)
        change += std::abs(static_cast<int>(a[at]) - static_cast<int>(b[at]));
    return change;
}

} // namespace

double FastestMovementStart(std::uint32_t seed, double searchSeconds, double windowSeconds, double fps)
{
    const int window = static_cast<int>(windowSeconds * fps);
    const int starts = static_cast<int>(searchSeconds * fps) + 1;
    // change[i]: between frame i and frame i + 1.
    std::vector<long> change;
    std::vector<std::uint8_t> previous = imageio::SyntheticPerformer(kWidth, kHeight, 0.0, seed);
    for (int frame = 1; frame < starts + window; ++frame) {
        std::vector<std::uint8_t> current = imageio::SyntheticPerformer(kWidth, kHeight, frame / fps, seed);
        change.push_back(AlphaChange(previous, current));
        previous = std::move(current);
    }
    int best = 0;
    long bestTotal = -1;
    long total = 0;
    for (int start = 0, at = 0; start < starts; ++start) {
        for (; at < start + window && at < static_cast<int>(change.size()); ++at)
            total += change[static_cast<std::size_t>(at)];
        if (total > bestTotal) {
            bestTotal = total;
            best = start;
        }
        total -= change[static_cast<std::size_t>(start)];
    }
    return best / fps;
}

} // namespace fx::fxhost
