// The mask field: per field texel the person's coverage (r), its small (g)
// and wide (b) blur, and the luma (a). A mask pass, two blur passes and a
// temporal step through the per-channel stabiliser build it every frame.
#pragma once

#include "targets/FieldSet.h"
#include "passes/InputStabiliser.h"

namespace fx::passes {

enum class MaskMode { Alpha = 0, LumaKey = 1, FullFrame = 2 };

struct MaskSettings {
    float mode = 0.0f; // the mask pass rounds it; any value but 1 and 2 means alpha
    float lumaKey = 0.12f;
};

// "Full Frame" scope overrides the mask source.
MaskSettings MaskSettingsFor(float maskSource, float scope, float lumaKey);

// The input's picture is the share maxUV of its texture.
struct InputPicture {
    GLuint texture = 0;
    float maxU = 1.0f, maxV = 1.0f;
};

void DrawMask(const PassProgram& pass, const RenderTarget& out, const InputPicture& input, const MaskSettings& settings);

enum class BlurAxis { Horizontal = 0, Vertical = 1 };

// One texel steps along `axis`, measured on `out` (source and output share a size).
void DrawBlur(const PassProgram& pass, const RenderTarget& out, GLuint src, BlurAxis axis);

struct MaskFieldPrograms {
    PassProgram mask;
    PassProgram blur;
    PassProgram stabiliser; // the per-channel stabiliser
};

// The frame's mask field: mask into the raw field, blur across into the
// intermediate and back, then the temporal step into the older member of the
// field pair, which becomes the newest. Takes one frame of the warm-up.
void BuildMaskField(const MaskFieldPrograms& programs, FieldSet& fields, const InputPicture& input,
    const MaskSettings& settings, float amin);

} // namespace fx::passes
