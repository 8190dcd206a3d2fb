// What several checks look for in a frame: a picture that holds only finite
// numbers, a GL error, a framebuffer that is kept aside from the host's.
#pragma once

#include "tools/fxhost/validate/CheckHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fx::fxhost {

// The pixels of a float read-back with a channel that is NaN or infinite.
std::size_t NonFinitePixels(const std::vector<float>& rgba);

// A float framebuffer of `size` for RenderValidFrame to draw into,
// in the check's context (made current first).
host::GlFramebuffer FloatOutput(CheckHost& host, FrameSize size);

// One frame of `instance` into a float framebuffer (RGBA16F, as hosts that
// work in high precision use), failing the check on a refusal, a GL error or
// numbers that are not finite. `what` says what the frame was for.
void RenderValidFrame(CheckHost& host, FFInstanceID instance, const host::GlFramebuffer& output, int frame,
    double seconds);

// A parameter's number kinds: those a host sends a number to.
bool TakesNumber(const ParameterDescription& parameter);
std::string ParameterLabel(const ParameterDescription& parameter);

} // namespace fx::fxhost
