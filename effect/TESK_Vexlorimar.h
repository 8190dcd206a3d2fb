// The liquid dissolve effect: nine parameters and one GLSL text on FXBase.
#pragma once

#include "framework/FXBase.h"

class TESK_Vexlorimar : public FXBase {
public:
    TESK_Vexlorimar();
    ~TESK_Vexlorimar() override;
};
