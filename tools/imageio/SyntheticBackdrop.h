// The second picture a mixer is handed when the user gives none: an opaque
// field of drifting diagonal colour bands with a bright disc circling over
// them, unlike the synthetic performer in every way a mix can show (colour,
// coverage, movement). Computed on the CPU and fully determined by its
// arguments, like the performer.
#pragma once

#include <cstdint>
#include <vector>

namespace fx::imageio {

// width x height RGBA8 pixels, alpha 1 everywhere, rows bottom first; empty
// for a size below 1 x 1. The seed picks the two band colours.
std::vector<std::uint8_t> SyntheticBackdrop(int width, int height, double timeSeconds, std::uint32_t seed);

} // namespace fx::imageio
