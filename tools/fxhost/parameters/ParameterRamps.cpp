#include "tools/fxhost/parameters/ParameterRamps.h"

#include "tools/fxhost/parameters/ParameterKinds.h"

namespace fx::fxhost {

std::optional<ParameterRamp> ResolveRamp(const PluginSurvey& survey, const RampText& text,
    std::string& error, std::string& warning)
{
    // Both ends go through the same checks as a --set of that value.
    std::string endWarning;
    const auto first = ResolveSetting(survey, {text.name, NumberText(text.from)}, error, warning);
    if (!first)
        return std::nullopt;
    const auto last = ResolveSetting(survey, {text.name, NumberText(text.to)}, error, endWarning);
    if (!last)
        return std::nullopt;
    if (warning.empty())
        warning = endWarning;
    if (first->text) {
        error = first->name + " holds text; a ramp needs a parameter that holds a number";
        return std::nullopt;
    }
    const FFUInt32 type = survey.parameters[first->index].type;
    if (type == FF_TYPE_OPTION) {
        error = first->name + " is an option parameter; a ramp needs one that holds a number";
        return std::nullopt;
    }
    if (type == FF_TYPE_EVENT) {
        error = first->name + " is an event, raised for one frame; --set " + text.name + "=1 raises it";
        return std::nullopt;
    }
    return ParameterRamp{first->index, first->name, text.from, text.to, type};
}

float RampValue(const ParameterRamp& ramp, int frame, int frameCount)
{
    if (frameCount < 2)
        return HostValue(ramp.type, ramp.from);
    const float t = static_cast<float>(frame) / static_cast<float>(frameCount - 1);
    return HostValue(ramp.type, ramp.from + (ramp.to - ramp.from) * t);
}

} // namespace fx::fxhost
