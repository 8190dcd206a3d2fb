// An effect of the quickstart layer: one input texture in, one picture out,
// with the standard effect header and vertex stage.
#pragma once

#include "ffgl/QuickstartPlugin.h"

namespace ffglqs {

class Effect : public Plugin {
public:
    Effect();
    ~Effect() override;
};

// The texts every effect program is built with.
const char* EffectFragmentHeader();
const char* EffectVertexShader();

} // namespace ffglqs
