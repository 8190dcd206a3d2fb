#include "tools/fxhost/parameters/VerbSettings.h"

#include <iostream>

namespace fx::fxhost {

int ResolveAssignments(const Verb& verb, const PluginSurvey& survey,
    const std::vector<ParameterAssignment>& assignments, std::vector<ParameterSetting>& settings)
{
    settings.clear();
    for (const ParameterAssignment& assignment : assignments) {
        std::string error;
        std::string warning;
        const std::optional<ParameterSetting> setting = ResolveSetting(survey, assignment, error, warning);
        if (!setting)
            return UsageError(verb, "--set " + assignment.name + "=" + assignment.value + ": " + error);
        if (!warning.empty())
            std::cerr << "fxhost " << verb.name << ": warning: " << warning << '\n';
        settings.push_back(*setting);
    }
    return kExitOk;
}

int SendSettings(const Verb& verb, const host::HostPlugin& plugin, FFInstanceID instance,
    const std::vector<ParameterSetting>& settings, bool quiet)
{
    for (const ParameterSetting& setting : settings) {
        const FFResult result = setting.text ? plugin.SetParameterText(instance, setting.index, *setting.text)
                                             : plugin.SetParameter(instance, setting.index, setting.value);
        if (result != FF_SUCCESS)
            return Failure(verb, "the plug-in refused " + setting.name + " = " + setting.shown + " (request 8 failed)");
        if (!quiet)
            std::cerr << "fxhost " << verb.name << ": " << setting.name << " = " << setting.shown
                      << (setting.momentary ? " (an event: raised for the first frame, then released)" : "") << '\n';
    }
    return kExitOk;
}

bool ReleaseEvents(const host::HostPlugin& plugin, FFInstanceID instance,
    const std::vector<ParameterSetting>& settings, std::string& error)
{
    for (const ParameterSetting& setting : settings) {
        if (!setting.momentary)
            continue;
        if (plugin.SetParameter(instance, setting.index, 0.0f) != FF_SUCCESS) {
            error = "the plug-in refused to release the event " + setting.name + " (request 8 failed)";
            return false;
        }
    }
    return true;
}

} // namespace fx::fxhost
