// Trail: the figure leaves a glowing smoke that drifts, spreads and fades,
// kept from frame to frame in the framework's state passes.
#pragma once

#include "framework/FXBase.h"

class TESK_Trail : public FXBase {
public:
    // The smoke moves this many steps a frame; its GLSL divides its fade by it.
    static constexpr int kStepsPerFrame = 3;

    TESK_Trail();
    ~TESK_Trail() override;
};
