#include "tools/fxhost/Verb.h"

#include <iostream>

namespace fx::fxhost {

const std::vector<Verb>& AllVerbs()
{
    static const std::vector<Verb> verbs = {
        {"info", "PLUGIN [--no-gl]", "print the plug-in's identity and its parameter table as a host sees it",
            "Loads PLUGIN, reads its information records and asks every parameter for its\n"
            "name, display name, type, default, range and options, as a host does when it\n"
            "scans a plug-in. Display names are asked of a live instance, which needs an\n"
            "OpenGL 4.1 context; with --no-gl (or when no context can be made) they are\n"
            "asked without one.\n",
            RunInfo},
    };
    return verbs;
}

const Verb* FindVerb(const std::string& name)
{
    for (const Verb& verb : AllVerbs())
        if (name == verb.name)
            return &verb;
    return nullptr;
}

void PrintOverview(std::ostream& out)
{
    out << "Usage: fxhost VERB [ARGUMENTS]\n"
           "       fxhost VERB --help\n"
           "\n"
           "Plays an FFGL 2.x host for one plug-in library.\n"
           "\n"
           "Verbs:\n";
    for (const Verb& verb : AllVerbs())
        out << "  fxhost " << verb.name << ' ' << verb.arguments << "\n      " << verb.summary << '\n';
    out << "\n"
           "Exit codes: 0 success, 1 the plug-in or the system failed, 2 bad command line.\n";
}

void PrintVerbHelp(std::ostream& out, const Verb& verb)
{
    out << "Usage: fxhost " << verb.name << ' ' << verb.arguments << "\n\n" << verb.details;
}

int UsageError(const Verb& verb, const std::string& message)
{
    std::cerr << "fxhost " << verb.name << ": " << message << '\n'
              << "Usage: fxhost " << verb.name << ' ' << verb.arguments << '\n';
    return kExitUsage;
}

int Failure(const Verb& verb, const std::string& message)
{
    std::cerr << "fxhost " << verb.name << ": " << message << '\n';
    return kExitFailure;
}

} // namespace fx::fxhost
