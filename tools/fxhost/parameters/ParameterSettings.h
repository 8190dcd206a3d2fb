// --set NAME=VALUE turned into the index and float a host sends with the
// set-parameter request, checked against the parameters the plug-in listed.
#pragma once

#include "tools/fxhost/cli/RenderOptions.h"
#include "tools/fxhost/parameters/PluginSurvey.h"

#include <optional>
#include <string>

namespace fx::fxhost {

struct ParameterSetting {
    FFUInt32 index = 0;
    std::string name;  // as the plug-in declared it, or its label where that is ambiguous (ParameterLabel)
    float value = 0;
    std::string shown; // how to show the value: the number, "label (value)", or the quoted text
    std::optional<std::string> text; // text and file parameters: sent as text, not as `value`
    bool momentary = false;          // an event raised: sent back to 0 after one frame (ReleaseEvents)
};

// The name may be the declared name (Volume_3D), the display name
// (Volume 3D), either in other letter case, or the index (#4; see
// ParameterNames.h). The value is a number for any float parameter; an
// option parameter also takes one of its labels (Render_Scale=50%); a text
// or file parameter takes the value as text. Empty with a sentence in
// `error`: for an unknown name it lists the valid ones, for a shared name
// the indices, for a bad option value the valid labels.
// A number goes out as a host sends it (HostValue): an integer parameter's
// rounded, a switch's or event's 0 or 1. `warning` is set, and the setting
// still made, when the number was rounded, and for a number outside the
// parameter's range, which plug-ins may store as given.
std::optional<ParameterSetting> ResolveSetting(const PluginSurvey& survey, const ParameterAssignment& assignment,
    std::string& error, std::string& warning);

} // namespace fx::fxhost
