// The parameter events a plug-in raises (GET_PARAMETER_EVENTS), polled as a
// host polls them once a frame, and what changed read back and put in words.
#pragma once

#include "tools/fxhost/parameters/PluginSurvey.h"

#include <string>
#include <vector>

namespace fx::fxhost {

// One line per event pending: "Count: value now 9", "Size #1: now hidden,
// display name now 'Radius'". Empty when none are pending.
std::vector<std::string> PollParameterEvents(const host::HostPlugin& plugin, FFInstanceID instance,
    const PluginSurvey& survey);

} // namespace fx::fxhost
