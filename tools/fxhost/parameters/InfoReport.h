// The text of "fxhost info": identity block, then the parameter table.
#pragma once

#include "tools/fxhost/parameters/PluginSurvey.h"

#include <iosfwd>
#include <string>

namespace fx::fxhost {

// `displayNameSource` says how display names were asked ("an instance",
// "no instance"), since a plug-in may answer differently. A survey still
// under way prints as far as it got.
void PrintInfoReport(std::ostream& out, const std::string& path, const PluginSurvey& survey,
    const std::string& displayNameSource);

// The first lines of the report, all that is known once request 0 answered.
void PrintIdentity(std::ostream& out, const std::string& path, const host::PluginInfo& info);

} // namespace fx::fxhost
