#include "tools/fxhost/parameters/ParameterRamps.h"

namespace fx::fxhost {

std::optional<ParameterRamp> ResolveRamp(const PluginSurvey& survey, const RampText& text,
    std::string& error, std::string& warning)
{
    // Both ends go through the same checks as a --set of that value.
    std::string endWarning;
    const auto first = ResolveSetting(survey, {text.name, std::to_string(text.from)}, error, warning);
    if (!first)
        return std::nullopt;
    const auto last = ResolveSetting(survey, {text.name, std::to_string(text.to)}, error, endWarning);
    if (!last)
        return std::nullopt;
    if (warning.empty())
        warning = endWarning;
    if (first->text) {
        error = first->name + " holds text; a ramp needs a parameter that holds a number";
        return std::nullopt;
    }
    for (const ParameterDescription& parameter : survey.parameters)
        if (parameter.index == first->index && parameter.type == FF_TYPE_OPTION) {
            error = first->name + " is an option parameter; a ramp needs one that holds a number";
            return std::nullopt;
        }
    return ParameterRamp{first->index, first->name, text.from, text.to};
}

float RampValue(const ParameterRamp& ramp, int frame, int frameCount)
{
    if (frameCount < 2)
        return ramp.from;
    const float t = static_cast<float>(frame) / static_cast<float>(frameCount - 1);
    return ramp.from + (ramp.to - ramp.from) * t;
}

} // namespace fx::fxhost
