// The verbs of fxhost. A verb is a name, a usage line, a help text and a
// function that runs it; adding one means writing its file and adding a row
// to the table in VerbTable.cpp.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace fx::fxhost {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1, // the plug-in or the system failed us
    kExitUsage = 2,   // the command line was wrong
};

struct Verb {
    const char* name;
    const char* arguments; // as shown in the usage line, e.g. "PLUGIN [--no-gl]"
    const char* summary;   // one line for the overview
    const char* details;   // shown by "fxhost VERB --help"
    int (*run)(const std::vector<std::string>& arguments);
    bool drivesPlugin;     // runs under the plug-in guard (PluginGuard.h)
};

// The option that runs a verb without the plug-in guard, for a debugger.
constexpr const char* kInProcessOption = "--in-process";

const std::vector<Verb>& AllVerbs();
const Verb* FindVerb(const std::string& name);

void PrintOverview(std::ostream& out);
void PrintVerbHelp(std::ostream& out, const Verb& verb);

// Says what was wrong on stderr, with the verb's usage line, and returns
// kExitUsage.
int UsageError(const Verb& verb, const std::string& message);
// Reports a failure on stderr as "fxhost VERB: message" and returns kExitFailure.
int Failure(const Verb& verb, const std::string& message);

// The verbs themselves, one file each.
int RunInfo(const std::vector<std::string>& arguments);
int RunRender(const std::vector<std::string>& arguments);
int RunSheet(const std::vector<std::string>& arguments);
int RunBench(const std::vector<std::string>& arguments);
int RunCompare(const std::vector<std::string>& arguments);
int RunLifecycle(const std::vector<std::string>& arguments);

} // namespace fx::fxhost
