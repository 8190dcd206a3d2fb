// Whether a plug-in's output is premultiplied, as hosts expect: no colour
// channel above its pixel's alpha. A plug-in that writes straight colour
// instead shows too bright wherever it is not opaque, and a host cannot tell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fx::fxhost {

// A channel may exceed alpha by this much from rounding alone (a blend of
// two rounded values); more is not premultiplied.
constexpr int kPremultipliedRounding = 1;

struct UnpremultipliedPixels {
    std::size_t count = 0; // pixels with a channel above alpha beyond rounding
    std::size_t of = 0;    // pixels looked at
    int largest = 0;       // the most a channel exceeded its alpha, 0 .. 255
};

// Of RGBA8 pixels as a GL read-back gives them.
UnpremultipliedPixels FindUnpremultiplied(const std::vector<std::uint8_t>& rgba);

// "36 of 64 pixels have colour brighter than their alpha (by up to 128 of
// 255): the output is not premultiplied, and a host shows it too bright".
std::string DescribeUnpremultiplied(const UnpremultipliedPixels& found);

} // namespace fx::fxhost
