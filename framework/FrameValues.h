// The values one frame's passes share, computed at its start.
#pragma once

#include "ffgl/FFGLTypes.h"
#include "targets/SizeRules.h"
#include "targets/Viewport.h"

#include <GL/glew.h>

namespace fx {

struct FrameValues {
    GLuint hostInput = 0;   // the host's input texture
    GLuint frameInput = 0;  // bound as inputTexture: the host's input or its stabilised copy
    Size inputSize;         // allocated (hardware) size of the host's input
    float maxU = 1.0f, maxV = 1.0f;
    Size field;
    Viewport host;          // as the host set it, restored before returning
    float renderScale = 1.0f;
    Size render;
    int64_t rawRenderHeight = 0;
    bool inertiaPreWanted = false;
};

// Above this many render pixels the inertia displacement is low-passed once
// per frame instead of per fragment.
constexpr double kInertiaPreFilterPixels = 4000000.0;

} // namespace fx
