#include "tools/fxhost/parameters/ParameterEvents.h"

#include "tools/fxhost/cli/CommandLine.h"
#include "tools/fxhost/parameters/ParameterKinds.h"
#include "tools/fxhost/parameters/ParameterNames.h"

#include <cstdio>

namespace fx::fxhost {
namespace {

// What the plug-in now answers for the parameter, for each flag raised.
std::vector<std::string> Changes(const host::HostPlugin& plugin, FFInstanceID instance,
    const PluginSurvey& survey, const ParamEventStruct& event)
{
    const FFUInt32 index = event.ParameterNumber;
    std::vector<std::string> changes;
    if (event.eventFlags & kEventValue) {
        const bool number = index < survey.parameters.size() && !HoldsText(survey.parameters[index].type);
        const std::optional<float> value = number ? plugin.GetParameter(instance, index) : std::nullopt;
        changes.push_back(value ? "value now " + NumberText(*value) : "value changed");
    }
    if (event.eventFlags & kEventVisibility) {
        const FFUInt32 visible = plugin.GetParameterVisibility(index, instance);
        changes.push_back(visible == 1 ? "now shown" : visible == 0 ? "now hidden" : "visibility changed");
    }
    if (event.eventFlags & kEventDisplayName) {
        const std::optional<std::string> name = plugin.GetParameterDisplayName(index, instance);
        changes.push_back(name ? "display name now '" + *name + "'" : "display name changed");
    }
    if (event.eventFlags & kEventElements)
        changes.push_back("options now " + std::to_string(plugin.GetElementCount(index, instance)));
    const FFUInt64 unknown = event.eventFlags & ~(kEventValue | kEventVisibility | kEventDisplayName | kEventElements);
    if (unknown) {
        char flags[48];
        std::snprintf(flags, sizeof flags, "unknown flags 0x%llX", static_cast<unsigned long long>(unknown));
        changes.push_back(flags);
    }
    return changes;
}

} // namespace

std::vector<std::string> PollParameterEvents(const host::HostPlugin& plugin, FFInstanceID instance,
    const PluginSurvey& survey)
{
    std::vector<std::string> lines;
    for (const ParamEventStruct& event : plugin.GetParameterEvents(instance)) {
        std::string line = ParameterLabel(survey, event.ParameterNumber);
        if (event.ParameterNumber >= survey.parameters.size())
            line += " (a parameter it does not have)";
        std::string said;
        for (const std::string& change : Changes(plugin, instance, survey, event))
            said += (said.empty() ? "" : ", ") + change;
        lines.push_back(line + ": " + (said.empty() ? "an event without flags" : said));
    }
    return lines;
}

} // namespace fx::fxhost
