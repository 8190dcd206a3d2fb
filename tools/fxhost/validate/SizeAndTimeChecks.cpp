#include "tools/fxhost/validate/Check.h"

namespace fx::fxhost {

std::vector<std::unique_ptr<Check>> SizeAndTimeChecks() { return {}; }

} // namespace fx::fxhost
