// The rules an effect's parameter names must keep: each becomes a uniform
// float of its name in every effect program, beside the framework's own
// parameters and the names its programs declare.
#pragma once

#include <string>
#include <vector>

namespace fx {

// One sentence per broken rule, naming the parameter and the rule; empty
// when every name is fine. `programText` is an effect program without the
// parameters' declarations (the header and the assembled text): the names it
// declares (uniforms, inputs and outputs, constants, defines and functions)
// are taken.
std::vector<std::string> ParameterNameProblems(const std::vector<std::string>& names, const std::string& programText);

} // namespace fx
