// The validator's three reports of one run: text for people (one line per
// check, grouped, then a summary with the command that replays a failure),
// JSON for scripts and JUnit XML for CI systems.
#pragma once

#include "tools/fxhost/validate/CheckVerdict.h"

#include <iosfwd>

namespace fx::fxhost {

void WriteTextReport(std::ostream& out, const ValidateRun& run);
void WriteJsonReport(std::ostream& out, const ValidateRun& run);
void WriteJunitReport(std::ostream& out, const ValidateRun& run);

} // namespace fx::fxhost
