// Which parameters a contact sheet sweeps, and over which values: any
// parameter with a range (standard, colour, hue, saturation, brightness,
// alpha, integer, x and y positions) from one end to the other, on/off
// switches both ways, options by their labels.
#pragma once

#include "tools/fxhost/parameters/PluginSurvey.h"

#include <string>
#include <vector>

namespace fx::fxhost {

// One row of the sheet: values as a --set takes them (numbers or labels).
struct SweptParameter {
    FFUInt32 index = 0;
    std::string label; // the row's name in captions and progress (ParameterLabel)
    std::vector<std::string> values;
};

// More rows than this make a sheet too tall to read; the rest are named.
constexpr std::size_t kMaxSweptRows = 12;
// Options with more labels show this many, spread over the list.
constexpr std::size_t kMaxSweptOptions = 8;

// The values a sweep shows for one parameter; empty when it cannot be swept
// (text, file, event and buffer parameters, an integer without a range).
std::vector<std::string> SweepValues(const ParameterDescription& parameter);

// What a sheet of this plug-in shows unless told: its visible sweepable
// parameters in order, each by its own index, at most kMaxSweptRows (the
// labels of the others go to `leftOut`).
// A plug-in on our framework shows the parameters its effect declares,
// without the framework's own block (motion, debris, mask, render scale)
// but with the studio 3D stage, which is what an author builds it for.
std::vector<SweptParameter> DefaultSweep(const PluginSurvey& survey, std::vector<std::string>& leftOut);

// The rows the user named (--sweep), by name or index as --set names them;
// false with a sentence in `error` for a name the plug-in lacks, a name it
// shares, or a parameter that cannot be swept.
bool ChosenSweep(const PluginSurvey& survey, const std::vector<std::string>& names,
    std::vector<SweptParameter>& sweep, std::string& error);

} // namespace fx::fxhost
