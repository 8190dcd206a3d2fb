// --ramp NAME=A:B: a parameter that moves in a straight line from A at the
// first frame to B at the last, for transitions. The ramp is sent before
// every frame, after the --set settings.
#pragma once

#include "tools/fxhost/cli/RenderOptions.h"
#include "tools/fxhost/parameters/ParameterSettings.h"
#include "tools/fxhost/parameters/PluginSurvey.h"

#include <optional>
#include <string>

namespace fx::fxhost {

struct ParameterRamp {
    FFUInt32 index = 0;
    std::string name; // as the plug-in declared it (ParameterLabel)
    float from = 0;
    float to = 0;
    FFUInt32 type = FF_TYPE_STANDARD; // an integer's or a switch's values go out rounded
};

// Checks the name against the plug-in: it must be a number parameter (not an
// option, an event, a text or a file). A value outside its range only warns.
std::optional<ParameterRamp> ResolveRamp(const PluginSurvey& survey, const RampText& text,
    std::string& error, std::string& warning);

// The value at `frame` of `frameCount` (from 0): A at the first, B at the
// last; a one-frame clip gets A. As a host sends it (HostValue): an integer
// ramp goes in whole steps.
float RampValue(const ParameterRamp& ramp, int frame, int frameCount);

} // namespace fx::fxhost
