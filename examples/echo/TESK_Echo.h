// Echo: the performer followed by fading, tinted copies of where they were,
// from the framework's frame history.
#pragma once

#include "framework/FXBase.h"

class TESK_Echo : public FXBase {
public:
    TESK_Echo();
    ~TESK_Echo() override;
};
