// The GL state a plug-in must hand back as it found it: framebuffer
// bindings, viewport, program, texture units, buffer bindings, vertex
// array, and the fixed-function switches (blend, depth, cull, masks, ...).
// Capture before a plug-in call, capture after, and list the differences.
#pragma once

#include <string>
#include <vector>

namespace fx::host {

struct GlStateEntry {
    std::string name;           // "GL_CURRENT_PROGRAM", "GL_TEXTURE_BINDING_2D[unit 3]", ...
    std::vector<double> values; // one or more numbers, as GL reports them
};

struct GlStateSnapshot {
    std::vector<GlStateEntry> entries; // always the same names in the same order
};

// Reads the state of the current context. Texture units are checked up to
// `textureUnits` (capped by what the context has). Changes nothing: the
// active texture unit it walks through is put back.
GlStateSnapshot CaptureGlState(int textureUnits = 16);

// One line per entry that differs: "GL_CURRENT_PROGRAM: 0 -> 7".
std::vector<std::string> DescribeGlStateChanges(const GlStateSnapshot& before, const GlStateSnapshot& after);

} // namespace fx::host
