#include "tools/fxhost/validate/Check.h"

namespace fx::fxhost {

std::vector<std::unique_ptr<Check>> HostVarietyChecks() { return {}; }

} // namespace fx::fxhost
