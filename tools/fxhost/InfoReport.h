// The text of "fxhost info": identity block, then the parameter table.
#pragma once

#include "tools/fxhost/PluginSurvey.h"

#include <iosfwd>
#include <string>

namespace fx::fxhost {

// `displayNameSource` says how display names were asked ("an instance",
// "no instance"), since a plug-in may answer differently.
void PrintInfoReport(std::ostream& out, const std::string& path, const PluginSurvey& survey,
    const std::string& displayNameSource);

} // namespace fx::fxhost
