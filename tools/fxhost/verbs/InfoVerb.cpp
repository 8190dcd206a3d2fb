// fxhost info PLUGIN [--no-gl]: what a host learns when it scans a plug-in,
// in a host's order: the plug-in-wide questions first, without an instance,
// then, with GL, the same again of a live instance (display names can differ
// there). The first report is published to the request watch at every step,
// so a plug-in that crashes or hangs halfway, or at instantiation or after,
// still leaves what was read. What the plug-in declares that no host can
// use well (shared or blank parameter names, more inputs needed than it
// takes) is said in warnings on stderr.
#include "tools/fxhost/cli/VerbCommandLine.h"
#include "tools/fxhost/media/InputPlan.h"
#include "tools/fxhost/parameters/InfoReport.h"
#include "tools/fxhost/parameters/ParameterNames.h"
#include "tools/fxhost/parameters/PluginSurvey.h"
#include "tools/fxhost/session/LoadedPlugin.h"
#include "tools/fxhost/session/RequestWatch.h"
#include "tools/fxhost/verbs/VerbTable.h"

#include "host/GlContext.h"

#include <iostream>
#include <memory>
#include <sstream>

namespace fx::fxhost {
namespace {

struct InfoOptions {
    std::string path;
    bool useGl = true;
};

// A live instance for the per-instance questions, torn down in host order:
// instance first (context current), then the context.
class SurveyInstance {
public:
    SurveyInstance(const host::HostPlugin& plugin, std::string& whyNot) : plugin_(plugin)
    {
        context_ = host::CreateHeadlessGlContext(whyNot);
        if (!context_)
            return;
        const FFGLViewportStruct viewport{0, 0, 640, 360};
        instance_ = plugin_.InstantiateGl(viewport);
        refused_ = !instance_;
        if (refused_)
            whyNot = "the plug-in refused to instantiate (request 18 failed)";
    }
    ~SurveyInstance()
    {
        if (instance_ && context_->MakeCurrent())
            plugin_.DeinstantiateGl(instance_);
    }
    SurveyInstance(const SurveyInstance&) = delete;
    SurveyInstance& operator=(const SurveyInstance&) = delete;

    FFInstanceID Id() const { return instance_; }
    bool Refused() const { return refused_; } // by the plug-in; else there was no context

private:
    const host::HostPlugin& plugin_;
    std::unique_ptr<host::GlContext> context_;
    FFInstanceID instance_ = nullptr;
    bool refused_ = false;
};

constexpr const char* kWithoutInstance = "no instance"; // how display names were asked, for the report

// The survey without an instance, with the report so far published at every step.
PluginSurvey SurveyWithoutInstance(const LoadedPlugin& loaded)
{
    return SurveyPlugin(loaded.Plugin(), loaded.Info(), nullptr, [&](const PluginSurvey& soFar) {
        std::ostringstream report;
        PrintInfoReport(report, loaded.Path(), soFar, kWithoutInstance);
        RequestWatch::Instance().Publish(report.str());
    });
}

void PrintWarnings(const PluginSurvey& survey)
{
    std::vector<std::string> warnings = ParameterNameWarnings(survey);
    if (const std::string inputs = DeclaredInputsProblem(survey.minimumInputs, survey.maximumInputs); !inputs.empty())
        warnings.insert(warnings.begin(), inputs + ": no host can give it what it asks for");
    for (const std::string& warning : warnings)
        std::cerr << "fxhost info: warning: " << warning << '\n';
}

} // namespace

int RunInfo(const std::vector<std::string>& arguments)
{
    const Verb& verb = *FindVerb("info");
    InfoOptions options;
    bool noGl = false;
    VerbCommandLine line;
    line.Plugin(options.path);
    line.Flag("--no-gl", noGl);
    if (std::string complaint; !line.Parse(arguments, complaint))
        return UsageError(verb, complaint);
    options.useGl = !noGl;

    std::string error;
    std::unique_ptr<LoadedPlugin> loaded =
        LoadedPlugin::Load(options.path, error, [&options](const host::PluginInfo& info) {
            std::ostringstream identity;
            PrintIdentity(identity, options.path, info);
            RequestWatch::Instance().Publish(identity.str());
        });
    if (!loaded)
        return Failure(verb, error);

    std::string displayNameSource = kWithoutInstance;
    PluginSurvey survey = SurveyWithoutInstance(*loaded);
    std::unique_ptr<SurveyInstance> instance;
    bool refused = false;
    if (options.useGl) {
        std::string whyNot;
        instance = std::make_unique<SurveyInstance>(loaded->Plugin(), whyNot);
        refused = instance->Refused();
        if (instance->Id()) {
            displayNameSource = "an instance";
            // Unpublished: should the plug-in fail now, the whole table read without an instance stands.
            survey = SurveyPlugin(loaded->Plugin(), loaded->Info(), instance->Id());
        } else if (!refused) {
            std::cerr << "fxhost info: no instance (" << whyNot << "); asking without one\n";
        }
    }
    PrintInfoReport(std::cout, loaded->Path(), survey, displayNameSource);
    // Printed in full now: a crash while the plug-in is taken down must not print it again.
    std::cout.flush();
    RequestWatch::Instance().Publish({});
    PrintWarnings(survey);
    // A plug-in no host can instantiate fails, as a crash there does; the
    // table above is what it answers without an instance.
    if (refused)
        return Failure(verb, "the plug-in refused to instantiate (request 18 failed); the table was read without "
                             "an instance");
    return std::cout.good() ? kExitOk : kExitFailure;
}

} // namespace fx::fxhost
