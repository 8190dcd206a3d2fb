// Everything a host learns about a plug-in before it renders: identity,
// capabilities and the parameter table, gathered through the harness.
#pragma once

#include "host/HostPlugin.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fx::fxhost {

struct OptionElement {
    std::string label;          // "?" when the plug-in gave no name
    std::optional<float> value;
};

struct ParameterDescription {
    FFUInt32 index = 0;
    std::optional<std::string> name;
    std::optional<std::string> displayName;
    FFUInt32 type = FF_FAIL;
    std::optional<float> defaultValue;       // number kinds only
    std::optional<std::string> defaultText;  // text and file kinds only
    std::optional<RangeStruct> range;        // not asked of text and file kinds
    FFUInt32 visibility = FF_FAIL;
    std::vector<OptionElement> options; // option parameters only
};

struct PluginSurvey {
    host::PluginInfo info;
    std::optional<host::PluginExtendedInfo> extendedInfo;
    FFUInt32 minimumInputs = FF_FAIL;
    FFUInt32 maximumInputs = FF_FAIL;
    FFUInt32 wantsSetTime = FF_FAIL;
    FFUInt32 topLeftTextures = FF_FAIL;
    FFUInt32 parameterCountAnswer = FF_FAIL; // what request 4 said
    bool parameterCountCapped = false;       // the answer was implausible and not followed
    std::vector<ParameterDescription> parameters; // in order: parameters[i].index is i
};

// `instance` may be null; then per-instance questions (display names) are
// asked without one. `progress`, when given, sees the survey so far after
// the plug-in-wide answers and after each parameter.
PluginSurvey SurveyPlugin(const host::HostPlugin& plugin, const host::PluginInfo& info, FFInstanceID instance,
    const std::function<void(const PluginSurvey&)>& progress = {});

// Index of the parameter with exactly this name.
std::optional<FFUInt32> FindParameter(const PluginSurvey& survey, const std::string& name);

} // namespace fx::fxhost
