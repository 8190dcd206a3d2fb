// Identity and parameters: what a host reads when it scans a plug-in, read
// the way it reads it, and held to what the ABI promises.
#include "tools/fxhost/parameters/ParameterKinds.h"
#include "tools/fxhost/validate/Check.h"
#include "tools/fxhost/validate/CheckHost.h"
#include "tools/fxhost/validate/FrameChecks.h"

#include "host/GlObjectCensus.h"
#include "host/GlStateSnapshot.h"
#include "host/PluginLibrary.h"

#include <cmath>
#include <sstream>

namespace fx::fxhost {
namespace {

constexpr const char* kGroup = "identity-and-parameters";

// Decides whether the parameter table accepts a type. Each accepted type is named, so a type
// without a case here is refused even if its number lies between two known ones.
bool KnownType(FFUInt32 type)
{
    switch (type) {
    case FF_TYPE_BOOLEAN:
    case FF_TYPE_EVENT:
    case kTypeRed:
    case kTypeGreen:
    case kTypeBlue:
    case kTypeXPosition:
    case kTypeYPosition:
    case FF_TYPE_STANDARD:
    case FF_TYPE_OPTION:
    case kTypeBuffer:
    case kTypeInteger:
    case kTypeFile:
    case FF_TYPE_TEXT:
    case kTypeHue:
    case kTypeSaturation:
    case kTypeBrightness:
    case kTypeAlpha: return true;
    default: return false;
    }
}

// Accepts the ASCII range from space to tilde, so a tab, a line break or any byte of a multi-byte
// UTF-8 character is refused. Empty text passes, which is why callers test length or emptiness
// separately.
bool Printable(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

// True for empty text as well, since the search then finds nothing. Only spaces and tabs count as
// blank.
bool ShowsNothing(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Records whether the optional export is there; its absence is a note, never a failure.
class ExportsCheck final : public Check {
public:
    const char* Name() const override { return "exports"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override { return "plugMain is exported (SetLogCallback may be)"; }
    int Strictness() const override { return 1; }
    void Run(CheckHost& host) const override
    {
        // Loading the plug-in already asked for plugMain: the check got here.
        host.Note(std::string("plugMain exported; SetLogCallback ") +
            (host.Loaded().Library().SetLogCallback() ? "exported" : "not exported (optional)"));
    }
};

// Reads the records without an instance and goes from the basic to the dependent: the record
// itself, its fields, then the input counts, which can only be judged once the type is known to be
// valid.
class InfoCheck final : public Check {
public:
    const char* Name() const override { return "info"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "the information records are readable: API 2.x, an ID of 4 printable characters, a name, a known "
               "type and input counts that fit it";
    }
    int Strictness() const override { return 1; }
    void Run(CheckHost& host) const override
    {
        host.At("no instance");
        const std::optional<host::PluginInfo> info = host.Plugin().GetInfo();
        const std::string getInfo = RequestText(FF_GET_INFO);
        // Everything below reads through info, so the check has to end here when there is no
        // record.
        if (!info)
            host.Fail(getInfo, "no information record (a null pointer or FF_FAIL)");
        // Only the major number decides: 2.1 passes, 1.5 fails.
        if (info->raw.APIMajorVersion != 2)
            host.Fail(getInfo, "API version " + std::to_string(info->raw.APIMajorVersion) + "." +
                std::to_string(info->raw.APIMinorVersion) + ", not 2.x");
        // The length is tested along with the characters because the ID must be exactly four long;
        // 'AB1' fails although it is printable.
        if (info->uniqueId.size() != 4 || !Printable(info->uniqueId))
            host.Fail(getInfo, "the ID " + Quoted(info->uniqueId) + " is not 4 printable characters");
        if (ShowsNothing(info->name) || !Printable(info->name))
            host.Fail(getInfo, "the name " + Quoted(info->name) + " is empty or not printable");
        const FFUInt32 type = info->raw.PluginType;
        if (type != FF_EFFECT && type != FF_SOURCE && type != FF_MIXER)
            host.Fail(getInfo, "plug-in type " + std::to_string(type) + " is none of effect 0, source 1, mixer 2");
        // Only the presence of the extended record is tested, not its contents.
        if (!host.Plugin().GetExtendedInfo())
            host.Fail(RequestText(FF_GET_EXTENDED_INFO), "no extended information record");
        const FFUInt32 minimum = host.Plugin().GetCapability(FF_CAP_MINIMUM_INPUT_FRAMES);
        const FFUInt32 maximum = host.Plugin().GetCapability(FF_CAP_MAXIMUM_INPUT_FRAMES);
        const std::string caps = RequestText(FF_GET_PLUGIN_CAPS);
        // The pair is judged as answered first; the tests after it hold the counts against the
        // plug-in's type.
        if (const std::string problem = DeclaredInputsProblem(minimum, maximum); !problem.empty())
            host.Fail(caps, problem);
        // FF_FAIL stands in the place of a count when the plug-in declares none. Without this flag
        // it would be compared as a number in the tests below.
        const bool declared = minimum != FF_FAIL && maximum != FF_FAIL;
        if (declared && type == FF_SOURCE && maximum != 0)
            host.Fail(caps, "a source that takes up to " + std::to_string(maximum) + " inputs");
        // The declared span has to contain one input: 0 to 1 passes, while 0 to 0 and 2 to 2 fail.
        if (declared && type == FF_EFFECT && (minimum > 1 || maximum < 1))
            host.Fail(caps, "an effect that takes " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                " inputs, not one");
        // Only the maximum matters for a mixer, so 1 to 2 inputs pass.
        if (declared && type == FF_MIXER && maximum < 2)
            host.Fail(caps, "a mixer that takes at most " + std::to_string(maximum) + " input");
        host.Note("\"" + info->name + "\" (" + info->uniqueId + "), API " + std::to_string(info->raw.APIMajorVersion) +
            "." + std::to_string(info->raw.APIMinorVersion));
    }
};

// Works on the survey's stored answers and stops at the first fault. Within a parameter the tests
// build on each other: a finite default and a range must be there before the two can be compared.
class ParameterTableCheck final : public Check {
public:
    const char* Name() const override { return "parameter-table"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "every parameter has a name, a known type, a range whose minimum is below its maximum with the "
               "default inside, and options with a label and a value each";
    }
    int Strictness() const override { return 1; }
    void Run(CheckHost& host) const override
    {
        host.At("no instance");
        const PluginSurvey& survey = host.Survey();
        // Judged before the loop, since a capped count means the list cannot be taken as the
        // plug-in's whole table.
        if (survey.parameterCountCapped)
            host.Fail(RequestText(FF_GET_NUM_PARAMETERS),
                "an implausible parameter count " + std::to_string(survey.parameterCountAnswer));
        for (const ParameterDescription& parameter : survey.parameters) {
            const std::string label = ParameterLabel(parameter);
            if (!parameter.name || ShowsNothing(*parameter.name))
                host.Fail(RequestText(FF_GET_PARAMETER_NAME, parameter.index),
                    label + " has no name" + (parameter.name ? " (" + Quoted(*parameter.name) + ")" : ""));
            if (!KnownType(parameter.type))
                host.Fail(RequestText(FF_GET_PARAMETER_TYPE, parameter.index),
                    label + " has type " + std::to_string(parameter.type) + ", which no host knows");
            // Text and buffer parameters are done after name and type; the tests below concern
            // numbers only.
            if (HoldsText(parameter.type) || parameter.type == kTypeBuffer)
                continue;
            // A NaN default has to be caught here: both comparisons with the range further down
            // would be false for it, and it would pass.
            if (!parameter.defaultValue || !std::isfinite(*parameter.defaultValue))
                host.Fail(RequestText(FF_GET_PARAMETER_DEFAULT, parameter.index), label + " has no finite default");
            if (!parameter.range)
                host.Fail(RequestText(FF_GET_RANGE, parameter.index), label + " answers no range");
            const RangeStruct range = *parameter.range;
            // Written as a negation so that a NaN limit fails too. Equal limits fail as well, so
            // the range has a width above zero from here on.
            if (!(range.min < range.max))
                host.Fail(RequestText(FF_GET_RANGE, parameter.index),
                    label + ": the range " + NumberText(range.min) + " .. " + NumberText(range.max) +
                        " has its minimum not below its maximum");
            const float value = *parameter.defaultValue;
            // Allows for float rounding in proportion to the width. A range of 0 to 10 gives
            // 0.00001, so a default a hair above 10 passes and 10.1 fails.
            const float slack = (range.max - range.min) * 1e-6f;
            if (value < range.min - slack || value > range.max + slack)
                host.Fail(RequestText(FF_GET_PARAMETER_DEFAULT, parameter.index),
                    label + ": the default " + NumberText(value) + " lies outside its range " + NumberText(range.min) +
                        " .. " + NumberText(range.max));
            if (parameter.type != FF_TYPE_OPTION)
                continue;
            if (parameter.options.empty())
                host.Fail(RequestText(FF_GET_NUM_PARAMETER_ELEMENTS, parameter.index), label + " offers no option");
            // A label of "?" counts as none. When label and value are both missing the value is
            // reported, because both choices below test the value first.
            for (std::size_t element = 0; element < parameter.options.size(); ++element)
                if (parameter.options[element].label == "?" || !parameter.options[element].value)
                    host.Fail(RequestText(parameter.options[element].value ? FF_GET_PARAMETER_ELEMENT_NAME
                                                                           : FF_GET_PARAMETER_ELEMENT_VALUE,
                                  parameter.index),
                        label + ": option " + std::to_string(element) + " has no " +
                            (parameter.options[element].value ? "label" : "value"));
        }
        host.Note(std::to_string(survey.parameters.size()) + " parameters");
    }
};

// A value inside the parameter's range that is not its default, as a host
// sends it.
float ValueToSet(const ParameterDescription& parameter)
{
    // An option is set by its element's value, not by its position: with values 0, 1 and 5 the
    // last option sends 5.
    if (parameter.type == FF_TYPE_OPTION && !parameter.options.empty())
        return parameter.options.back().value.value_or(0.0f);
    // Sends the opposite of the default, with 0.5 as the divide. A missing default counts as off,
    // so 1 is sent.
    if (HoldsOnOff(parameter.type))
        return parameter.defaultValue.value_or(0.0f) >= 0.5f ? 0.0f : 1.0f;
    const RangeStruct range = parameter.range.value_or(RangeStruct{0.0f, 1.0f});
    // Lies three eighths of the way up the range: 0 to 1 gives 0.375, -10 to 10 gives -2.5.
    // HostValue then turns it into what a host sends for that type.
    return HostValue(parameter.type, range.min + 0.375f * (range.max - range.min));
}

// Goes through the parameters on one instance that has not drawn yet. Each number is set and read
// back before the next parameter is touched, and earlier values stay set meanwhile.
class ParameterValuesCheck final : public Check {
public:
    const char* Name() const override { return "parameter-values"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "an instance answers a display name for every parameter and reads every value back as set";
    }
    int Strictness() const override { return 2; }
    void Run(CheckHost& host) const override
    {
        const PluginSurvey& survey = host.Survey();
        ScopedInstance instance(host, host.Settings().size);
        host.At("an instance, before its first frame");
        for (const ParameterDescription& parameter : survey.parameters) {
            const std::string label = ParameterLabel(parameter);
            // Asked of every parameter, ahead of the tests that leave some kinds out of setting.
            const host::StringReply display = host.Plugin().QueryParameterDisplayName(parameter.index, instance);
            // An overrun fails even when the plug-in reports success, and it is the problem named
            // when both apply.
            if (display.result != FF_SUCCESS || display.wroteOutside)
                host.Fail(RequestText(FF_GET_PARAM_DISPLAY_NAME, parameter.index),
                    label + (display.wroteOutside ? ": the display name overran the host's buffer"
                                                  : ": no display name (FF_FAIL)"));
            // Events and buffers owe a display name only; no value is sent to them here.
            if (parameter.type == FF_TYPE_EVENT || parameter.type == kTypeBuffer)
                continue;
            if (HoldsText(parameter.type)) {
                const std::string text = "validate";
                // For text only the acceptance is tested; it is not read back.
                if (host.Plugin().SetParameterText(instance, parameter.index, text) != FF_SUCCESS)
                    host.Fail(RequestText(FF_SET_PARAMETER, parameter.index), label + " refused the text 'validate'");
                continue;
            }
            const float value = ValueToSet(parameter);
            if (host.Plugin().SetParameter(instance, parameter.index, value) != FF_SUCCESS)
                host.Fail(RequestText(FF_SET_PARAMETER, parameter.index), label + " refused " + NumberText(value));
            const std::optional<float> read = host.Plugin().GetParameter(instance, parameter.index);
            const RangeStruct range = parameter.range.value_or(RangeStruct{0.0f, 1.0f});
            // A ten-thousandth of the range, but at least 0.0001: a range of 0 to 1000 allows 0.1,
            // while one of 0 to 0.01 still allows 0.0001.
            const float slack = std::max(1e-4f, std::fabs(range.max - range.min) * 1e-4f);
            // The negated comparison makes a NaN answer fail, which a plain test for a larger
            // difference would let through.
            if (!read || !(std::fabs(*read - value) <= slack))
                host.Fail(RequestText(FF_GET_PARAMETER, parameter.index),
                    label + " was set to " + NumberText(value) + " and reads back " +
                        (read ? NumberText(*read) : std::string("nothing")));
        }
        instance.Remove();
    }
};

// What a global query answers, all of it in one text, to compare two scans.
std::string Answers(const PluginSurvey& survey)
{
    std::ostringstream text;
    // The text only has to be equal for equal answers. Separators keep neighbouring fields apart,
    // and the parameter count shows a table that grew or shrank.
    text << survey.info.uniqueId << '|' << survey.info.name << '|' << survey.minimumInputs << '|'
         << survey.maximumInputs << '|' << survey.parameters.size();
    for (const ParameterDescription& parameter : survey.parameters) {
        text << '|' << parameter.name.value_or("-") << ':' << parameter.type << ':'
             << (parameter.defaultValue ? NumberText(*parameter.defaultValue) : parameter.defaultText.value_or("-"));
        if (parameter.range)
            text << ':' << parameter.range->min << ".." << parameter.range->max;
        for (const OptionElement& option : parameter.options)
            text << ':' << option.label << '=' << option.value.value_or(-1.0f);
    }
    return text.str();
}

// Scans the plug-in twice, before and after a context is made, and compares the answers. Around
// the second scan it also compares GL errors, objects and state, so the baselines must be taken
// between making the context and asking.
class GlobalQueriesCheck final : public Check {
public:
    const char* Name() const override { return "global-queries"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "global queries are answered before any GL context exists, alike with one, and touch no GL";
    }
    int Strictness() const override { return 2; }
    void Run(CheckHost& host) const override
    {
        // The check's process has made no context yet: a host scans its plug-ins so.
        host.At("no GL context yet");
        // Scanned afresh instead of through host.Survey(), so that the plug-in itself is asked
        // both times. This has to come before host.Context().
        const std::string without = Answers(SurveyPlugin(host.Plugin(), host.Loaded().Info(), nullptr));
        // The answer is dropped; the call only makes this request part of both rounds.
        host.Plugin().GetExtendedInfo();
        host.Context();
        host.At("a GL context current, no instance");
        // Any error from making the context is dealt with here, so one found after the queries can
        // be laid to them.
        host.ExpectNoGlError("making the context");
        // Taken once the context exists and before the first query in it, so the host's own
        // objects are in the baseline.
        const host::GlObjectCensus objects = host::TakeGlObjectCensus();
        const host::GlStateSnapshot state = host::CaptureGlState();
        host.Plugin().GetExtendedInfo();
        const std::string with = Answers(SurveyPlugin(host.Plugin(), host.Loaded().Info(), nullptr));
        const std::string queries = "the global queries (requests 0, 4, 5, 6, 10, 13, 15, 31, 35, 36, 41, 45)";
        // Errors are looked for before the census and the snapshot make GL calls of their own.
        host.ExpectNoGlError(queries);
        if (const host::GlObjectCensus after = host::TakeGlObjectCensus(); after != objects)
            host.Fail(queries, "GL objects made in the host's context: " + objects.ToString() + " before, " +
                after.ToString() + " after");
        // No change is excused here; unlike in ContractChanges, even a new clear colour fails,
        // since a query has no reason to draw.
        if (const std::vector<std::string> changes = host::DescribeGlStateChanges(state, host::CaptureGlState());
            !changes.empty())
            host.Fail(queries, "the GL state changed: " + changes.front());
        // Compared last, so a plug-in that touches GL is reported for that before any difference
        // in its answers.
        if (with != without)
            host.Fail(queries, "the answers differ once a GL context is current");
    }
};

} // namespace

std::vector<std::unique_ptr<Check>> IdentityChecks()
{
    std::vector<std::unique_ptr<Check>> checks;
    checks.push_back(std::make_unique<ExportsCheck>());
    checks.push_back(std::make_unique<InfoCheck>());
    checks.push_back(std::make_unique<ParameterTableCheck>());
    checks.push_back(std::make_unique<ParameterValuesCheck>());
    checks.push_back(std::make_unique<GlobalQueriesCheck>());
    return checks;
}

} // namespace fx::fxhost
