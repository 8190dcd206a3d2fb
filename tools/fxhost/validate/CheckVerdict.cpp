/*
 * Sums up a finished run from its stored verdicts and rebuilds the command line that repeats one
 * check. Passing is worked out from the count of failures at each call, so a run whose checks were
 * all skipped, or that has none, counts as passed.
 */
#include "tools/fxhost/validate/CheckVerdict.h"

#include <algorithm>

namespace fx::fxhost {

bool ValidateRun::Passed() const { return Count(CheckVerdict::Outcome::Failed) == 0; }

int ValidateRun::Count(CheckVerdict::Outcome outcome) const
{
    return static_cast<int>(std::count_if(verdicts.begin(), verdicts.end(),
        [&](const CheckVerdict& verdict) { return verdict.outcome == outcome; }));
}

std::string ValidateRun::ReplayCommand(const Check& check) const
{
    std::string command = "fxhost validate '" + pluginPath + "' --strictness " + std::to_string(settings.strictness) +
        " --seed " + std::to_string(settings.seed);
    // Default-built settings are the yardstick: sizes are written only where the run departs from
    // them, while strictness and seed are always written.
    const ValidateSettings defaults;
    if (settings.size.width != defaults.size.width || settings.size.height != defaults.size.height)
        command += " --size " + SizeText(settings.size);
    if (settings.largest.width != defaults.largest.width || settings.largest.height != defaults.largest.height)
        command += " --max-size " + SizeText(settings.largest);
    if (settings.maxFrameMs)
        command += " --max-frame-ms " + NumberText(*settings.maxFrameMs);
    if (settings.maxMemoryMb)
        command += " --max-memory-mb " + NumberText(*settings.maxMemoryMb);
    return command + " --only " + check.Name();
}

} // namespace fx::fxhost
