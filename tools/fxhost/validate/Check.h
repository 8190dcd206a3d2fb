// One rule of the validator, checked against a plug-in by a small class: its
// name (what --only and --skip take), its group, the rule in words, the
// lowest strictness that runs it, and the work. A check fails by calling
// CheckHost::Fail, which names the rule, the request and the frame; it
// passes by returning, with notes for the report where it measured
// something.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fx::fxhost {

class CheckHost;

class Check {
public:
    virtual ~Check() = default;
    virtual const char* Name() const = 0;  // "gl-state": unique, lower case
    virtual const char* Group() const = 0; // "gl-contract"
    virtual const char* Rule() const = 0;  // "the GL state is handed back as the host left it"
    virtual int Strictness() const = 0;    // the lowest strictness that runs it, 1 .. 10
    virtual void Run(CheckHost& host) const = 0;
};

// The groups in the order the report shows them, and the checks of each
// file of this folder.
std::vector<std::unique_ptr<Check>> IdentityChecks();
std::vector<std::unique_ptr<Check>> LifecycleChecks();
std::vector<std::unique_ptr<Check>> GlContractChecks();
std::vector<std::unique_ptr<Check>> OutputChecks();
std::vector<std::unique_ptr<Check>> HostVarietyChecks();
std::vector<std::unique_ptr<Check>> SizeAndTimeChecks();
std::vector<std::unique_ptr<Check>> ParameterStressChecks();
std::vector<std::unique_ptr<Check>> TortureChecks();
std::vector<std::unique_ptr<Check>> CostChecks();

} // namespace fx::fxhost
