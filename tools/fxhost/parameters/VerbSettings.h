// The --set options of a verb, turned into set-parameter requests for a
// live instance, with the verb's name on every message.
#pragma once

#include "tools/fxhost/cli/Verb.h"
#include "tools/fxhost/parameters/ParameterSettings.h"

#include "host/HostPlugin.h"

#include <vector>

namespace fx::fxhost {

// Resolves every assignment against the surveyed parameters into
// `settings`. A bad name or value is a usage error (reported, exit code
// returned); a number outside its range only warns on stderr.
int ResolveAssignments(const Verb& verb, const PluginSurvey& survey,
    const std::vector<ParameterAssignment>& assignments, std::vector<ParameterSetting>& settings);

// Sends the settings in order; unless quiet, says each one on stderr. A
// refused request is a failure (reported, exit code returned).
int SendSettings(const Verb& verb, const host::HostPlugin& plugin, FFInstanceID instance,
    const std::vector<ParameterSetting>& settings, bool quiet);

// An event is raised for one frame, as a host's button is: after the first
// frame since SendSettings, every event it raised goes back to 0. False
// with a sentence in `error` when the plug-in refuses.
bool ReleaseEvents(const host::HostPlugin& plugin, FFInstanceID instance,
    const std::vector<ParameterSetting>& settings, std::string& error);

} // namespace fx::fxhost
