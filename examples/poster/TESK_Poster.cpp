#include "examples/poster/TESK_Poster.h"

#include "PosterShaders.h"

using ffglqs::ParamRange;

TESK_Poster::TESK_Poster()
{
    AddParam(ParamRange::Create("Bands", 5.0f, { 2.0f, 12.0f }));
    AddParam(ParamRange::Create("Hue", 0.6f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Flow", 0.5f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Mix", 1.0f, { 0.0f, 1.0f }));

    // make3D: the framework adds Studio_3D and lights the finished colour.
    setup(glsl::poster, 1, 4, 0);
}

TESK_Poster::~TESK_Poster() = default;
