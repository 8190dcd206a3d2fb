// Runs the chosen checks. Each runs in a process of its own (fxhost again,
// with the hidden --run-check NAME), under the plug-in guard there, so a
// crash or hang in one fails that check and the run goes on; with
// --in-process they run here, one after the other, for a debugger.
#pragma once

#include "tools/fxhost/validate/CheckRegistry.h"
#include "tools/fxhost/validate/CheckVerdict.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace fx::fxhost {

// The option a check's own process is started with.
constexpr const char* kRunCheckOption = "--run-check";

struct RunnerOptions {
    bool inProcess = false;
    std::string timeoutArgument; // "--timeout=S" handed to each check's process, or empty
};

// Runs `choice.run`, with a progress line per check on `progress`, and
// fills `run.verdicts` (skipped ones included) in report order.
void RunChecks(const CheckChoice& choice, const RunnerOptions& options, ValidateRun& run, std::ostream& progress);

// In a check's own process: loads the plug-in, runs the check, and writes
// its verdict in protocol lines on stdout. Exit code 0 when it got as far as
// a verdict.
int RunCheckHere(const Check& check, const std::string& pluginPath, const ValidateSettings& settings);

} // namespace fx::fxhost
