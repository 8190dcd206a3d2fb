// Every check of the validator, grouped in the order the report shows
// them, and the choice of those a run makes: by strictness, --only and
// --skip (each a check's name or a group's).
#pragma once

#include "tools/fxhost/validate/Check.h"

#include <string>
#include <vector>

namespace fx::fxhost {

const std::vector<std::unique_ptr<Check>>& AllChecks();
const Check* FindCheck(const std::string& name);

struct CheckChoice {
    std::vector<const Check*> run;
    std::vector<const Check*> leftOut; // above the strictness, or skipped: shown as skipped
};

// False with a sentence when a name in `only` or `skip` is neither a check
// nor a group. With `only`, what it names runs whatever the strictness.
bool ChooseChecks(int strictness, const std::vector<std::string>& only, const std::vector<std::string>& skip,
    CheckChoice& choice, std::string& error);

} // namespace fx::fxhost
