// Poster: the figure in flat bands of colour that ride the body, turned into
// a lit 3D body by the framework's studio 3D stage (Studio_3D).
#pragma once

#include "framework/FXBase.h"

class TESK_Poster : public FXBase {
public:
    TESK_Poster();
    ~TESK_Poster() override;
};
