#include "tools/fxhost/validate/Check.h"

namespace fx::fxhost {

std::vector<std::unique_ptr<Check>> OutputChecks() { return {}; }

} // namespace fx::fxhost
