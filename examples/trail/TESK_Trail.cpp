#include "examples/trail/TESK_Trail.h"

#include "TrailShaders.h"

using ffglqs::ParamRange;

TESK_Trail::TESK_Trail()
{
    // The smoke at half the output size, so its spreading is cheap.
    EnableState(0.5f, kStepsPerFrame);

    AddParam(ParamRange::Create("Decay", 0.95f, { 0.0f, 0.99f }));
    AddParam(ParamRange::Create("Drift", 0.6f, { 0.0f, 2.0f }));
    AddParam(ParamRange::Create("Direction", 90.0f, { 0.0f, 360.0f }));
    AddParam(ParamRange::Create("Hue", 0.8f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Mix", 1.0f, { 0.0f, 1.0f }));

    setup(glsl::trail, 0, 4, 0);
}

TESK_Trail::~TESK_Trail() = default;
