#include "tools/fxhost/validate/CheckRegistry.h"

#include <algorithm>

namespace fx::fxhost {
namespace {

void Append(std::vector<std::unique_ptr<Check>>& all, std::vector<std::unique_ptr<Check>> more)
{
    for (std::unique_ptr<Check>& check : more)
        all.push_back(std::move(check));
}

bool Names(const Check& check, const std::vector<std::string>& names)
{
    return std::any_of(names.begin(), names.end(),
        [&](const std::string& name) { return name == check.Name() || name == check.Group(); });
}

} // namespace

const std::vector<std::unique_ptr<Check>>& AllChecks()
{
    static const std::vector<std::unique_ptr<Check>> all = [] {
        std::vector<std::unique_ptr<Check>> checks;
        Append(checks, IdentityChecks());
        Append(checks, LifecycleChecks());
        Append(checks, GlContractChecks());
        Append(checks, OutputChecks());
        Append(checks, HostVarietyChecks());
        Append(checks, SizeAndTimeChecks());
        Append(checks, ParameterStressChecks());
        Append(checks, TortureChecks());
        Append(checks, CostChecks());
        return checks;
    }();
    return all;
}

const Check* FindCheck(const std::string& name)
{
    for (const std::unique_ptr<Check>& check : AllChecks())
        if (name == check->Name())
            return check.get();
    return nullptr;
}

bool ChooseChecks(int strictness, const std::vector<std::string>& only, const std::vector<std::string>& skip,
    CheckChoice& choice, std::string& error)
{
    for (const std::vector<std::string>* names : {&only, &skip})
        for (const std::string& name : *names)
            if (std::none_of(AllChecks().begin(), AllChecks().end(),
                    [&](const std::unique_ptr<Check>& check) { return Names(*check, {name}); })) {
                error = "no check or group is called '" + name + "' (fxhost validate --help lists them)";
                return false;
            }
    choice = {};
    for (const std::unique_ptr<Check>& check : AllChecks()) {
        const bool wanted = only.empty() ? check->Strictness() <= strictness : Names(*check, only);
        (wanted && !Names(*check, skip) ? choice.run : choice.leftOut).push_back(check.get());
    }
    return true;
}

} // namespace fx::fxhost
