// fxhost: command-line FFGL host. Picks the verb and hands it the rest of
// the command line.
#include "tools/fxhost/cli/VerbCommandLine.h"
#include "tools/fxhost/session/PluginGuard.h"
#include "tools/fxhost/session/RequestWatch.h"
#include "tools/fxhost/verbs/VerbTable.h"

#include <algorithm>

#include <exception>
#include <iostream>

namespace {

bool IsHelpFlag(const std::string& argument) { return argument == "--help" || argument == "-h"; }

} // namespace

int main(int argc, char** argv)
{
    using namespace fx::fxhost;
    SetTimeLimitHandler([](double seconds) { RequestWatch::Instance().SetTimeLimit(seconds); });
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::cerr << "fxhost: no verb given\n\n";
        PrintOverview(std::cerr);
        return kExitUsage;
    }
    const std::string& first = arguments.front();
    if (IsHelpFlag(first) || first == "help") {
        if (arguments.size() > 1) {
            if (const Verb* verb = FindVerb(arguments[1])) {
                PrintVerbHelp(std::cout, *verb);
                return kExitOk;
            }
            std::cerr << "fxhost: unknown verb '" << arguments[1] << "'\n";
            return kExitUsage;
        }
        PrintOverview(std::cout);
        return kExitOk;
    }
    const Verb* verb = FindVerb(first);
    if (!verb) {
        std::cerr << "fxhost: unknown " << (first.rfind('-', 0) == 0 ? "option" : "verb") << " '" << first
                  << "'\n\n";
        PrintOverview(std::cerr);
        return kExitUsage;
    }
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    for (const std::string& argument : rest) {
        if (IsHelpFlag(argument)) {
            PrintVerbHelp(std::cout, *verb);
            return kExitOk;
        }
    }
    try {
        // The verb's own parser accepts the option too; only the choice is made here.
        const bool inProcess = std::find(rest.begin(), rest.end(), kInProcessOption) != rest.end();
        if (verb->drivesPlugin && !inProcess)
            return RunGuarded(*verb, rest);
        return verb->run(rest);
    } catch (const std::exception& error) {
        return Failure(*verb, std::string("unexpected error: ") + error.what());
    }
}
