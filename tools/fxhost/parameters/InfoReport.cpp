#include "tools/fxhost/parameters/InfoReport.h"

#include "tools/fxhost/cli/TextTable.h"
#include "tools/fxhost/parameters/ParameterKinds.h"
#include "tools/fxhost/parameters/ParameterNames.h"

#include <cstdio>
#include <ostream>

namespace fx::fxhost {
namespace {

// Plug-in text goes straight to a terminal: control bytes (a NUL in an ID
// field, say) are shown as escapes instead.
std::string Printable(const std::string& text)
{
    std::string shown;
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", code);
            shown += escape;
        } else {
            shown += byte;
        }
    }
    return shown;
}

std::string Printable(const std::optional<std::string>& text) { return text ? Printable(*text) : "(none)"; }

// A name that shows nothing is quoted, so the table still shows it is there.
std::string Name(const std::optional<std::string>& name)
{
    return name && IsBlankName(*name) ? "\"" + Printable(*name) + "\"" : Printable(name);
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string Number(const std::optional<float>& value) { return value ? Number(*value) : "-"; }

// A plug-in without a display name answers with an empty one or not at all
// (without an instance, say); a host shows the name either way.
std::string DisplayName(const std::optional<std::string>& text) { return text && !text->empty() ? Printable(*text) : "-"; }

std::string Default(const ParameterDescription& parameter)
{
    if (HoldsText(parameter.type))
        return parameter.defaultText ? "\"" + Printable(*parameter.defaultText) + "\"" : "-";
    return Number(parameter.defaultValue);
}

std::string Answer(FFUInt32 value) { return value == FF_FAIL ? "no answer" : std::to_string(value); }

std::string PluginTypeName(FFUInt32 type)
{
    switch (type) {
    case FF_EFFECT: return "effect (0)";
    case FF_SOURCE: return "source (1)";
    case FF_MIXER: return "mixer (2)";
    default: return "unknown (" + std::to_string(type) + ")";
    }
}

std::string ParameterTypeName(FFUInt32 type)
{
    const char* name = nullptr;
    switch (type) {
    case 0: name = "boolean"; break;
    case 1: name = "event"; break;
    case 2: name = "red"; break;
    case 3: name = "green"; break;
    case 4: name = "blue"; break;
    case 5: name = "xpos"; break;
    case 6: name = "ypos"; break;
    case 10: name = "standard"; break;
    case 11: name = "option"; break;
    case 12: name = "buffer"; break;
    case 13: name = "integer"; break;
    case 14: name = "file"; break;
    case 100: name = "text"; break;
    case 200: name = "hue"; break;
    case 201: name = "saturation"; break;
    case 202: name = "brightness"; break;
    case 203: name = "alpha"; break;
    case FF_FAIL: return "no answer";
    default: name = "unknown"; break;
    }
    return std::string(name) + " (" + std::to_string(type) + ")";
}

std::string Visibility(FFUInt32 answer)
{
    if (answer == 1)
        return "yes";
    if (answer == 0)
        return "no";
    return Answer(answer);
}

std::string Range(const std::optional<RangeStruct>& range)
{
    return range ? Number(range->min) + " .. " + Number(range->max) : "-";
}

std::string Options(const std::vector<OptionElement>& options)
{
    std::string text;
    for (const OptionElement& option : options) {
        if (!text.empty())
            text += ", ";
        text += Printable(option.label) + "=" + Number(option.value);
    }
    return text;
}

std::string YesNo(FFUInt32 answer)
{
    if (answer == FF_TRUE)
        return "yes";
    if (answer == FF_FALSE)
        return "no";
    return Answer(answer);
}

void Field(std::ostream& out, const char* key, const std::string& value)
{
    std::string line = key;
    line.resize(14, ' ');
    out << line << value << '\n';
}

} // namespace

void PrintIdentity(std::ostream& out, const std::string& path, const host::PluginInfo& info)
{
    Field(out, "Plug-in", path);
    Field(out, "ID", Printable(info.uniqueId));
    Field(out, "Name", Printable(info.name));
    Field(out, "API version", std::to_string(info.raw.APIMajorVersion) + "." + std::to_string(info.raw.APIMinorVersion));
    Field(out, "Type", PluginTypeName(info.raw.PluginType));
}

void PrintInfoReport(std::ostream& out, const std::string& path, const PluginSurvey& survey,
    const std::string& displayNameSource)
{
    PrintIdentity(out, path, survey.info);
    if (const auto& extended = survey.extendedInfo) {
        Field(out, "Version", std::to_string(extended->majorVersion) + "." + std::to_string(extended->minorVersion));
        if (!extended->description.empty())
            Field(out, "Description", Printable(extended->description));
        if (!extended->about.empty())
            Field(out, "About", Printable(extended->about));
    } else {
        Field(out, "Version", "no answer (extended information request failed)");
    }
    Field(out, "Inputs", "min " + Answer(survey.minimumInputs) + ", max " + Answer(survey.maximumInputs));
    Field(out, "Capabilities",
        "set time " + YesNo(survey.wantsSetTime) + ", top-left textures " + YesNo(survey.topLeftTextures));
    if (survey.parameterCountCapped) {
        Field(out, "Parameters", Answer(survey.parameterCountAnswer) + " claimed; not believable, none listed");
        return;
    }
    Field(out, "Parameters",
        Answer(survey.parameterCountAnswer) + " (display names asked with " + displayNameSource + ")");
    if (survey.parameters.empty())
        return;

    out << '\n';
    TextTable table({"#", "Name", "Display name", "Type", "Default", "Range", "Visible", "Options"});
    for (const ParameterDescription& parameter : survey.parameters) {
        table.AddRow({std::to_string(parameter.index), Name(parameter.name), DisplayName(parameter.displayName),
            ParameterTypeName(parameter.type), Default(parameter), Range(parameter.range),
            Visibility(parameter.visibility), Options(parameter.options)});
    }
    table.Print(out);
}

} // namespace fx::fxhost
