/*
 * Builds the whole effect in its constructor: it switches on a pre-pass, declares the ranged
 * parameters with their defaults, then hands the GLSL text to setup last.
 */
#include "effect/TESK_Vexlorimar.h"

#include "EffectShaders.h"

using ffglqs::ParamRange;

TESK_Vexlorimar::TESK_Vexlorimar()
{
    EnablePre(0.5f, 2073600.0); // pre-pass budget: one 1920 x 1080 frame

    // Each default lies inside its own range, as 0.65 does in 0 to 1.
    AddParam(ParamRange::Create("Dissolve", 0.65f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Direction", 20.0f, { 0.0f, 360.0f }));
    AddParam(ParamRange::Create("Streak", 0.5f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Scale", 2.5f, { 0.5f, 8.0f }));
    AddParam(ParamRange::Create("Speed", 0.3f, { 0.0f, 2.0f }));
    AddParam(ParamRange::Create("Gloss", 0.6f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Particles", 0.5f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Volume_3D", 0.0f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Mix", 1.0f, { 0.0f, 1.0f }));

    setup(glsl::vexlorimar, 0, 4, 0);
}

TESK_Vexlorimar::~TESK_Vexlorimar() = default;
