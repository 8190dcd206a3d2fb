#include "examples/echo/TESK_Echo.h"

#include "EchoShaders.h"

using ffglqs::ParamRange;

TESK_Echo::TESK_Echo()
{
    // Four past frames at half size; Delay below replaces the 0.1 s interval.
    EnableHistory(4, 0.5f, 0.1f);

    AddParam(ParamRange::Create("Delay", 0.15f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Fade", 0.6f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Hue", 0.55f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Tint", 0.7f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Mix", 1.0f, { 0.0f, 1.0f }));

    setup(glsl::echo, 0, 4, 0);
}

TESK_Echo::~TESK_Echo() = default;
