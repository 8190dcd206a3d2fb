// What a verb of fxhost is: a name, a usage line, a help text and a
// function that runs it, with the exit codes and the two ways every verb
// complains. The table of verbs is verbs/VerbTable.h.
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
    bool drivesPlugin;     // runs under the plug-in guard (session/PluginGuard.h)
};

// The option that runs a verb without the plug-in guard, for a debugger.
constexpr const char* kInProcessOption = "--in-process";

void PrintVerbHelp(std::ostream& out, const Verb& verb);

// Says what was wrong on stderr, with the verb's usage line, and returns
// kExitUsage.
int UsageError(const Verb& verb, const std::string& message);
// Reports a failure on stderr as "fxhost VERB: message" and returns kExitFailure.
int Failure(const Verb& verb, const std::string& message);


} // namespace fx::fxhost
