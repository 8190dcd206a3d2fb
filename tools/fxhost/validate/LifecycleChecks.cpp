#include "tools/fxhost/validate/Check.h"

namespace fx::fxhost {

std::vector<std::unique_ptr<Check>> LifecycleChecks() { return {}; }

} // namespace fx::fxhost
