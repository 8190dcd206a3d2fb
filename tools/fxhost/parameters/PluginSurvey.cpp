#include "tools/fxhost/parameters/PluginSurvey.h"

#include "tools/fxhost/parameters/ParameterKinds.h"

#include <algorithm>

namespace fx::fxhost {
namespace {

// Beyond these a plug-in's answer is garbage (often FF_FAIL read as a
// count); a host lists no more than this rather than loop for ever.
constexpr FFUInt32 kMaxParameters = 1024;
constexpr FFUInt32 kMaxOptions = 1024;

ParameterDescription DescribeParameter(const host::HostPlugin& plugin, FFUInt32 index, FFInstanceID instance)
{
    ParameterDescription parameter;
    parameter.index = index;
    parameter.name = plugin.GetParameterName(index);
    parameter.displayName = plugin.GetParameterDisplayName(index, instance);
    parameter.type = plugin.GetParameterType(index);
    if (HoldsText(parameter.type)) {
        parameter.defaultText = plugin.GetParameterDefaultText(index);
    } else {
        parameter.defaultValue = plugin.GetParameterDefault(index);
        parameter.range = plugin.GetParameterRange(index, instance);
    }
    parameter.visibility = plugin.GetParameterVisibility(index, instance);
    if (parameter.type == FF_TYPE_OPTION) {
        const FFUInt32 count = std::min(plugin.GetElementCount(index, instance), kMaxOptions);
        for (FFUInt32 element = 0; element < count; ++element) {
            OptionElement option;
            option.label = plugin.GetElementName(index, element, instance).value_or("?");
            option.value = plugin.GetElementValue(index, element, instance);
            parameter.options.push_back(std::move(option));
        }
    }
    return parameter;
}

} // namespace

PluginSurvey SurveyPlugin(const host::HostPlugin& plugin, const host::PluginInfo& info, FFInstanceID instance,
    const std::function<void(const PluginSurvey&)>& progress)
{
    PluginSurvey survey;
    survey.info = info;
    survey.extendedInfo = plugin.GetExtendedInfo();
    survey.minimumInputs = plugin.GetCapability(FF_CAP_MINIMUM_INPUT_FRAMES);
    survey.maximumInputs = plugin.GetCapability(FF_CAP_MAXIMUM_INPUT_FRAMES);
    survey.wantsSetTime = plugin.GetCapability(FF_CAP_SET_TIME);
    survey.topLeftTextures = plugin.GetCapability(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION);
    survey.parameterCountAnswer = plugin.GetParameterCount();
    survey.parameterCountCapped = survey.parameterCountAnswer > kMaxParameters;
    const FFUInt32 count = survey.parameterCountCapped ? 0 : survey.parameterCountAnswer;
    if (progress)
        progress(survey);
    for (FFUInt32 index = 0; index < count; ++index) {
        survey.parameters.push_back(DescribeParameter(plugin, index, instance));
        if (progress)
            progress(survey);
    }
    return survey;
}

std::optional<FFUInt32> FindParameter(const PluginSurvey& survey, const std::string& name)
{
    for (const ParameterDescription& parameter : survey.parameters)
        if (parameter.name && *parameter.name == name)
            return parameter.index;
    return std::nullopt;
}

} // namespace fx::fxhost
