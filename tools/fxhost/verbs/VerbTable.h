// The verbs of fxhost, in the order the overview lists them. Adding one
// means writing its file in this folder and adding a row to the table in
// VerbTable.cpp.
#pragma once

#include "tools/fxhost/cli/Verb.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace fx::fxhost {

const std::vector<Verb>& AllVerbs();
const Verb* FindVerb(const std::string& name);

void PrintOverview(std::ostream& out);

// The verbs themselves, one file each.
int RunInfo(const std::vector<std::string>& arguments);
int RunRender(const std::vector<std::string>& arguments);
int RunSheet(const std::vector<std::string>& arguments);
int RunWatch(const std::vector<std::string>& arguments);
int RunBench(const std::vector<std::string>& arguments);
int RunCompare(const std::vector<std::string>& arguments);
int RunLifecycle(const std::vector<std::string>& arguments);
int RunValidate(const std::vector<std::string>& arguments);

} // namespace fx::fxhost
