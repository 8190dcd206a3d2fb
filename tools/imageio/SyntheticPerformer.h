// A stand-in for a keyed camera feed: a dancing figure over full
// transparency, the kind of picture this family of effects is made for.
// Computed on the CPU and fully determined by its arguments, so tests,
// benchmarks and the host tool see the same frames for the same seed.
#pragma once

#include <cstdint>
#include <vector>

namespace fx::imageio {

// width x height premultiplied RGBA8 pixels, rows bottom first (ready for a
// GL upload); empty for a size below 1 x 1.
//
// The figure (head, torso, arms, legs, each a soft capsule) stands about
// four fifths of the picture height tall in the middle of the picture. It
// sways from side to side, swings its arms up and down and shifts its weight
// between its legs. Its alpha is 1 inside, 0 around it, with a ramp a few
// pixels wide in between that wobbles and flickers from frame to frame the
// way a live key does. The seed picks skin, hair and clothing colours, the
// tempo and the phases of the movement.
std::vector<std::uint8_t> SyntheticPerformer(int width, int height, double timeSeconds, std::uint32_t seed);

} // namespace fx::imageio
