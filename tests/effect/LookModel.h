// A CPU model of one frame of the liquid dissolve, written from the effect's
// definition: the mask field with its blurs, the pre-pass, the main pass with
// its sparkles, and the shader library's hashes and value noise, all in single
// precision. It models the steady state of a still input (after the warm-up
// frames): stabilised input equal to the input, a mask field whose temporal
// step has converged, no body velocity and so no inertia ride. Nothing here
// is shared with the code under test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fx::test::look {

struct ModelInput {
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t>* rgba = nullptr; // premultiplied, rows bottom first
};

// Parameter values by host name; names left out take the effect's defaults.
// A name the model does not know throws std::invalid_argument.
using Parameters = std::map<std::string, float>;

// `hashNudge` moves the product that every hash takes fract() of by that many
// single-precision steps before fract(): 0 is the text as written, +1 and -1
// show how much a pixel depends on the last bit of a hash's rounding.
// The result is premultiplied RGBA, width x height, rows bottom first.
std::vector<float> ModelFrame(const ModelInput& input, float time, const Parameters& parameters, int hashNudge = 0);

} // namespace fx::test::look
