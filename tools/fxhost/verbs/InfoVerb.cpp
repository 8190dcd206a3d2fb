// fxhost info PLUGIN [--no-gl]: what a host learns when it scans a plug-in.
// The report so far is published to the request watch at every step, so a
// plug-in that crashes or hangs halfway still leaves what was read.
#include "tools/fxhost/cli/VerbCommandLine.h"
#include "tools/fxhost/parameters/InfoReport.h"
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
        if (!instance_)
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

private:
    const host::HostPlugin& plugin_;
    std::unique_ptr<host::GlContext> context_;
    FFInstanceID instance_ = nullptr;
};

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

    std::unique_ptr<SurveyInstance> instance;
    std::string displayNameSource = "no instance";
    if (options.useGl) {
        std::string whyNot;
        instance = std::make_unique<SurveyInstance>(loaded->Plugin(), whyNot);
        if (instance->Id())
            displayNameSource = "an instance";
        else
            std::cerr << "fxhost info: no instance (" << whyNot << "); asking without one\n";
    }
    const PluginSurvey survey = SurveyPlugin(loaded->Plugin(), loaded->Info(), instance ? instance->Id() : nullptr,
        [&](const PluginSurvey& soFar) {
            std::ostringstream report;
            PrintInfoReport(report, loaded->Path(), soFar, displayNameSource);
            RequestWatch::Instance().Publish(report.str());
        });
    PrintInfoReport(std::cout, loaded->Path(), survey, displayNameSource);
    // Printed in full now: a crash while the plug-in is taken down must not print it again.
    std::cout.flush();
    RequestWatch::Instance().Publish({});
    return std::cout.good() ? kExitOk : kExitFailure;
}

} // namespace fx::fxhost
