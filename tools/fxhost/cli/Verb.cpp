#include "tools/fxhost/cli/Verb.h"

#include <iostream>

namespace fx::fxhost {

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
