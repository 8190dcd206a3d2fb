#include "tools/fxhost/parameters/SheetSweep.h"

#include "tools/fxhost/cli/CommandLine.h"
#include "tools/fxhost/parameters/ParameterKinds.h"
#include "tools/fxhost/parameters/ParameterNames.h"

#include <algorithm>
#include <cmath>

namespace fx::fxhost {
namespace {

// Where our framework's parameters begin in a plug-in built on it: the
// first of these, in the order it appends them.
const char* const kFrameworkBlockStarts[] = {"Motion_Mode", "Studio_3D", "Debris"};
// Parameters that only the framework declares, all of them together.
const char* const kFrameworkSignature[] = {"Debris", "Material", "Mask_Source", "Render_Scale"};
constexpr const char* kStudio3d = "Studio_3D";
// Integers with at most this many steps show every one.
constexpr float kEveryIntegerUpTo = 4;
constexpr int kHueCells = 5;

std::vector<std::string> OptionLabels(const ParameterDescription& parameter)
{
    std::vector<std::string> labels;
    const std::size_t count = parameter.options.size();
    const std::size_t shown = std::min(count, kMaxSweptOptions);
    for (std::size_t cell = 0; cell < shown; ++cell) {
        const std::size_t at = shown < 2 ? 0 : cell * (count - 1) / (shown - 1);
        if (parameter.options[at].value)
            labels.push_back(parameter.options[at].label);
    }
    return labels;
}

std::vector<std::string> RangeValues(FFUInt32 type, RangeStruct range)
{
    std::vector<float> values;
    if (type == kTypeInteger) {
        const float low = std::ceil(std::min(range.min, range.max));
        const float high = std::floor(std::max(range.min, range.max));
        if (high - low <= kEveryIntegerUpTo)
            for (float value = low; value <= high; value += 1)
                values.push_back(value);
        else
            values = {low, std::round(0.5f * (low + high)), high};
    } else if (type == kTypeHue) {
        // The two ends of a hue circle are the same colour.
        for (int cell = 0; cell < kHueCells; ++cell)
            values.push_back(range.min + (range.max - range.min) * static_cast<float>(cell) / kHueCells);
    } else {
        values = {range.min, 0.5f * (range.min + range.max), range.max};
    }
    std::vector<std::string> texts;
    for (const float value : values)
        texts.push_back(NumberText(value));
    return texts;
}

bool IsOurFramework(const PluginSurvey& survey)
{
    return std::all_of(std::begin(kFrameworkSignature), std::end(kFrameworkSignature),
        [&](const char* name) { return FindParameter(survey, name).has_value(); });
}

// Index of the first parameter of our framework's block, or the count.
std::size_t FrameworkBlockStart(const PluginSurvey& survey)
{
    for (std::size_t at = 0; at < survey.parameters.size(); ++at)
        for (const char* name : kFrameworkBlockStarts)
            if (survey.parameters[at].name == name)
                return at;
    return survey.parameters.size();
}

} // namespace

std::vector<std::string> SweepValues(const ParameterDescription& parameter)
{
    if (parameter.type == FF_TYPE_OPTION)
        return OptionLabels(parameter);
    if (parameter.type == FF_TYPE_BOOLEAN)
        return {"0", "1"};
    if (!HoldsRangedNumber(parameter.type))
        return {};
    if (parameter.range)
        return RangeValues(parameter.type, *parameter.range);
    if (parameter.type == kTypeInteger)
        return {};
    return RangeValues(parameter.type, RangeStruct{0.0f, 1.0f});
}

std::vector<SweptParameter> DefaultSweep(const PluginSurvey& survey, std::vector<std::string>& leftOut)
{
    std::vector<const ParameterDescription*> candidates;
    const bool framework = IsOurFramework(survey);
    const std::size_t end = framework ? FrameworkBlockStart(survey) : survey.parameters.size();
    for (std::size_t at = 0; at < end; ++at)
        candidates.push_back(&survey.parameters[at]);
    if (framework)
        for (const ParameterDescription& parameter : survey.parameters)
            if (parameter.name == kStudio3d)
                candidates.push_back(&parameter);

    std::vector<SweptParameter> sweep;
    for (const ParameterDescription* parameter : candidates) {
        if (parameter->visibility == 0)
            continue;
        std::vector<std::string> values = SweepValues(*parameter);
        if (values.empty())
            continue;
        std::string label = ParameterLabel(survey, parameter->index);
        if (sweep.size() == kMaxSweptRows)
            leftOut.push_back(std::move(label));
        else
            sweep.push_back({parameter->index, std::move(label), std::move(values)});
    }
    return sweep;
}

bool ChosenSweep(const PluginSurvey& survey, const std::vector<std::string>& names,
    std::vector<SweptParameter>& sweep, std::string& error)
{
    for (const std::string& name : names) {
        const std::optional<FFUInt32> index = ResolveParameterReference(survey, name, error);
        if (!index) {
            error = "--sweep " + name + ": " + error;
            return false;
        }
        std::vector<std::string> values = SweepValues(survey.parameters[*index]);
        if (values.empty()) {
            error = "--sweep " + name + ": its kind has no values to sweep (text, file, event, buffer, or an "
                                        "integer without a range)";
            return false;
        }
        sweep.push_back({*index, ParameterLabel(survey, *index), std::move(values)});
    }
    return true;
}

} // namespace fx::fxhost
