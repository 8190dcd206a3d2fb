// Where the synthetic performer moves fastest: the moment a cell should
// show when what it shows (debris breaking off) comes from movement.
#pragma once

#include <cstdint>

namespace fx::fxhost {

// The start, in seconds from 0 to `searchSeconds`, of the `windowSeconds`
// stretch in which the performer of `seed` changes most between frames
// `fps` apart, measured on its alpha at a small size.
double FastestMovementStart(std::uint32_t seed, double searchSeconds, double windowSeconds, double fps);

} // namespace fx::fxhost
