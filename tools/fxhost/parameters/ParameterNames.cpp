#include "tools/fxhost/parameters/ParameterNames.h"

#include "tools/fxhost/cli/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace fx::fxhost {
namespace {

std::string IndexText(FFUInt32 index) { return "#" + std::to_string(index); }

// "#0 and #1", "#0, #3 and #5".
std::string IndexList(const std::vector<FFUInt32>& indices)
{
    std::string text;
    for (std::size_t at = 0; at < indices.size(); ++at)
        text += (at == 0 ? "" : at + 1 == indices.size() ? " and " : ", ") + IndexText(indices[at]);
    return text;
}

std::vector<FFUInt32> Sharing(const PluginSurvey& survey, const std::string& name)
{
    std::vector<FFUInt32> indices;
    for (const ParameterDescription& parameter : survey.parameters)
        if (parameter.name == name)
            indices.push_back(parameter.index);
    return indices;
}

// A name a user can type as the NAME of NAME=VALUE and that fits this parameter alone.
bool Nameable(const PluginSurvey& survey, const ParameterDescription& parameter)
{
    return parameter.name && !IsBlankName(*parameter.name) && parameter.name->find('=') == std::string::npos &&
        Sharing(survey, *parameter.name).size() == 1;
}

std::string ValidNames(const PluginSurvey& survey)
{
    if (survey.parameters.empty())
        return "(the plug-in lists none)";
    std::string names;
    for (const ParameterDescription& parameter : survey.parameters) {
        names += names.empty() ? "" : ", ";
        names += Nameable(survey, parameter) ? *parameter.name : IndexText(parameter.index);
    }
    return names + "; or any by index, #0 .. " + IndexText(survey.parameters.back().index);
}

// The parameters whose name or display name equals `reference`, seen through `seen`.
template <typename Seen>
std::vector<FFUInt32> Matching(const PluginSurvey& survey, const std::string& reference, Seen seen)
{
    std::vector<FFUInt32> indices;
    for (const ParameterDescription& parameter : survey.parameters)
        if ((parameter.name && seen(*parameter.name) == seen(reference)) ||
            (parameter.displayName && !parameter.displayName->empty() &&
                seen(*parameter.displayName) == seen(reference)))
            indices.push_back(parameter.index);
    return indices;
}

std::optional<FFUInt32> ResolveIndex(const PluginSurvey& survey, const std::string& digits, std::string& error)
{
    const std::optional<long long> index = WholeNumber(digits);
    if (index && *index >= 0 && static_cast<std::size_t>(*index) < survey.parameters.size())
        return static_cast<FFUInt32>(*index);
    error = "#" + digits + ": " +
        (survey.parameters.empty() ? std::string("the plug-in has no parameters")
                                   : "the plug-in's parameters are #0 .. " + IndexText(survey.parameters.back().index));
    return std::nullopt;
}

} // namespace

bool IsBlankName(const std::string& name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

std::string FoldedForMatching(const std::string& text)
{
    std::string folded;
    for (const char c : text)
        folded += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

std::optional<FFUInt32> ResolveParameterReference(const PluginSurvey& survey, const std::string& reference,
    std::string& error)
{
    if (reference.size() > 1 && reference.front() == '#' &&
        std::all_of(reference.begin() + 1, reference.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return ResolveIndex(survey, reference.substr(1), error);
    std::vector<FFUInt32> found = Matching(survey, reference, [](const std::string& name) { return name; });
    if (found.empty())
        found = Matching(survey, reference, FoldedForMatching);
    if (found.size() == 1)
        return found.front();
    if (found.empty())
        error = "unknown parameter '" + reference + "'; valid names: " + ValidNames(survey);
    else
        error = "'" + reference + "' names " + std::to_string(found.size()) + " parameters, " + IndexList(found) +
            "; give the one you mean by its index, as " + IndexText(found.front());
    return std::nullopt;
}

std::string ParameterLabel(const PluginSurvey& survey, FFUInt32 index)
{
    if (index >= survey.parameters.size())
        return IndexText(index);
    const std::optional<std::string>& name = survey.parameters[index].name;
    if (!name || IsBlankName(*name))
        return IndexText(index);
    return Sharing(survey, *name).size() > 1 ? *name + " " + IndexText(index) : *name;
}

std::vector<std::string> ParameterNameWarnings(const PluginSurvey& survey)
{
    std::vector<std::string> warnings;
    const std::string unsaved = "a host that saves values by name cannot keep its value";
    for (const ParameterDescription& parameter : survey.parameters) {
        if (!parameter.name)
            continue;
        const std::string index = IndexText(parameter.index);
        const std::vector<FFUInt32> sharing = Sharing(survey, *parameter.name);
        if (parameter.name->empty())
            warnings.push_back("parameter " + index + " has an empty name: " + unsaved + "; set it as " + index);
        else if (IsBlankName(*parameter.name))
            warnings.push_back("parameter " + index + "'s name \"" + *parameter.name + "\" is only spaces: " +
                unsaved + "; set it as " + index);
        else if (sharing.size() > 1 && sharing.front() == parameter.index)
            warnings.push_back("parameters " + IndexList(sharing) + " share the name '" + *parameter.name +
                "': a host that saves values by name mixes them up; set them as " + IndexList(sharing));
    }
    return warnings;
}

} // namespace fx::fxhost
