// How one check ended in a validation run, as the reports show it.
#pragma once

#include "tools/fxhost/validate/Check.h"
#include "tools/fxhost/validate/ValidateSettings.h"

#include <string>
#include <vector>

namespace fx::fxhost {

struct CheckVerdict {
    enum class Outcome { Passed, Failed, Skipped };
    const Check* check = nullptr;
    Outcome outcome = Outcome::Skipped;
    std::string message;            // Failed: one line naming the rule, the request and the frame
    std::vector<std::string> notes; // what it measured, or why it was skipped
    double seconds = 0;
};

// What the reports say about the run as a whole.
struct ValidateRun {
    std::string pluginPath;
    std::string pluginName; // as the plug-in gives it
    std::string pluginId;
    ValidateSettings settings;
    std::vector<std::string> only;
    std::vector<std::string> skip;
    std::vector<CheckVerdict> verdicts; // every check, in report order
    double seconds = 0;

    bool Passed() const; // every check that ran passed
    int Count(CheckVerdict::Outcome outcome) const;
    // "fxhost validate PLUGIN --strictness 5 --seed 7 --only NAME": the
    // command that runs `check` again as it ran here.
    std::string ReplayCommand(const Check& check) const;
};

} // namespace fx::fxhost
