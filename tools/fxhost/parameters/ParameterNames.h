// How the command line names a parameter, and how the tool names one back.
// A parameter is named by its index, "#4", or by its declared or display
// name in any letter case with spaces for underscores. Plug-ins declare
// names a host cannot tell apart (two parameters called Size) or a user
// cannot type (empty, only spaces, or holding '=', which ends the name in
// NAME=VALUE): those are reached by index, and a name that fits more than
// one parameter is refused rather than guessed.
#pragma once

#include "tools/fxhost/parameters/PluginSurvey.h"

#include <optional>
#include <string>
#include <vector>

namespace fx::fxhost {

// The index the reference names, or empty with a sentence in `error`: for an
// unknown name it lists the names to use, for a shared one the indices.
std::optional<FFUInt32> ResolveParameterReference(const PluginSurvey& survey, const std::string& reference,
    std::string& error);

// What messages and captions call the parameter: its name, or where the name
// cannot tell it apart, "#2" (no name, or only spaces) or "Size #1" (shared).
std::string ParameterLabel(const PluginSurvey& survey, FFUInt32 index);

// Empty or only spaces: a name that shows nothing.
bool IsBlankName(const std::string& name);

// Letter case folded and spaces read as underscores, so "motion mode"
// matches Motion_Mode.
std::string FoldedForMatching(const std::string& text);

// What is wrong with the declared names, one sentence each, for the report
// of a plug-in: empty, only spaces, holding '=', shared.
std::vector<std::string> ParameterNameWarnings(const PluginSurvey& survey);

} // namespace fx::fxhost
