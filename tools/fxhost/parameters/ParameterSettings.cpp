#include "tools/fxhost/parameters/ParameterSettings.h"

#include "tools/fxhost/parameters/ParameterKinds.h"
#include "tools/fxhost/parameters/ParameterNames.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fx::fxhost {
namespace {

std::optional<float> Number(const std::string& text)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Shown(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// What HostValue makes of a number of this kind, for the warning that it did.
std::string KindOfWholeValues(FFUInt32 type)
{
    if (type == kTypeInteger)
        return "an integer parameter";
    return type == FF_TYPE_EVENT ? "an event, raised with 1" : "a switch, 0 or 1";
}

std::optional<ParameterSetting> ResolveOption(const ParameterDescription& parameter, const std::string& name,
    const std::string& value, std::string& error)
{
    ParameterSetting setting{parameter.index, name, 0, {}, std::nullopt};
    const auto chosen = [&](const OptionElement& option) -> std::optional<ParameterSetting> {
        if (!option.value) {
            error = "the plug-in gives no value for option '" + option.label + "' of " + name;
            return std::nullopt;
        }
        setting.value = *option.value;
        setting.shown = option.label + " (" + Shown(*option.value) + ")";
        return setting;
    };
    for (const OptionElement& option : parameter.options)
        if (option.label == value)
            return chosen(option);
    for (const OptionElement& option : parameter.options)
        if (FoldedForMatching(option.label) == FoldedForMatching(value))
            return chosen(option);
    if (const auto number = Number(value))
        for (const OptionElement& option : parameter.options)
            if (option.value == *number)
                return chosen(option);

    std::string labels;
    for (const OptionElement& option : parameter.options)
        labels += (labels.empty() ? "" : ", ") + option.label + (option.value ? " (" + Shown(*option.value) + ")" : "");
    error = "'" + value + "' is not an option of " + name + "; options: " + (labels.empty() ? "(none listed)" : labels);
    return std::nullopt;
}

} // namespace

std::optional<ParameterSetting> ResolveSetting(const PluginSurvey& survey, const ParameterAssignment& assignment,
    std::string& error, std::string& warning)
{
    warning.clear();
    const std::optional<FFUInt32> index = ResolveParameterReference(survey, assignment.name, error);
    if (!index)
        return std::nullopt;
    const ParameterDescription* parameter = &survey.parameters[*index];
    const std::string name = ParameterLabel(survey, *index);
    if (HoldsText(parameter->type))
        return ParameterSetting{parameter->index, name, 0, "\"" + assignment.value + "\"", assignment.value};
    if (parameter->type == kTypeBuffer) {
        error = name + " is a buffer of numbers a host fills element by element; it cannot be set with --set";
        return std::nullopt;
    }
    if (parameter->type == FF_TYPE_OPTION)
        return ResolveOption(*parameter, name, assignment.value, error);

    const auto number = Number(assignment.value);
    if (!number) {
        error = "the value of " + name + " must be a number, not '" + assignment.value + "'";
        return std::nullopt;
    }
    const float sent = HostValue(parameter->type, *number);
    if (sent != *number)
        warning = name + "=" + assignment.value + " is " + KindOfWholeValues(parameter->type) + ": sent as " + Shown(sent);
    if (parameter->range && (sent < parameter->range->min || sent > parameter->range->max))
        warning += (warning.empty() ? name + "=" + Shown(sent) + " is" : "; that is") + " outside its range " +
            Shown(parameter->range->min) + " .. " + Shown(parameter->range->max) + "; sent as given";
    ParameterSetting setting{parameter->index, name, sent, Shown(sent), std::nullopt};
    setting.momentary = parameter->type == FF_TYPE_EVENT && sent != 0;
    return setting;
}

} // namespace fx::fxhost
