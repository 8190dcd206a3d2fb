// What a validation run was asked for, handed to every check: how hard to
// push (strictness 1 .. 10), the seed of everything random, the frame size
// of most checks, the largest size any check may use, and the user's limits
// of cost.
#pragma once

#include "tools/fxhost/cli/CommandLine.h"

#include <cstdint>
#include <optional>

namespace fx::fxhost {

constexpr int kDefaultStrictness = 5;
constexpr int kMostStrict = 10;

struct ValidateSettings {
    int strictness = kDefaultStrictness;
    std::uint32_t seed = 1;
    FrameSize size{160, 90};        // most frames are this small: the rules hold at any size
    FrameSize largest{7680, 4320};  // sizes above it are left out of the checks that use them (--max-size)
    std::optional<double> maxFrameMs;
    std::optional<double> maxMemoryMb;
};

// Whether `size` fits within `largest` on both sides.
inline bool Fits(FrameSize size, FrameSize largest)
{
    return size.width <= largest.width && size.height <= largest.height;
}

} // namespace fx::fxhost
