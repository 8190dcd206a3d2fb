// fxhost info PLUGIN [--no-gl]: what a host learns when it scans a plug-in.
#include "tools/fxhost/InfoReport.h"
#include "tools/fxhost/LoadedPlugin.h"
#include "tools/fxhost/PluginSurvey.h"
#include "tools/fxhost/Verb.h"
#include "tools/fxhost/VerbCommandLine.h"

#include "host/GlContext.h"

#include <iostream>
#include <memory>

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
    // Failure leaves Id() null with the reason in whyNot. The object exists either way, so the
    // caller must ask Id() whether there is an instance.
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
        // instance_ is set only after context_ was made, so a non-null instance_ means context_
        // can be dereferenced. If the context cannot be made current, the instance is left as it
        // is rather than torn down without GL.
        if (instance_ && context_->MakeCurrent())
            plugin_.DeinstantiateGl(instance_);
    }
    SurveyInstance(const SurveyInstance&) = delete;
    SurveyInstance& operator=(const SurveyInstance&) = delete;

    FFInstanceID Id() const { return instance_; }

private:
    // Not owned: the plug-in must outlive this object, whose destructor still calls it.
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
    std::unique_ptr<LoadedPlugin> loaded = LoadedPlugin::Load(options.path, error);
    if (!loaded)
        return Failure(verb, error);

    // Declared after loaded, so it is destroyed first and the instance is gone before the plug-in
    // is deinitialised.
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
    // With --no-gl there is no SurveyInstance, and after a failed start its Id() is null; the
    // survey gets a null instance both ways.
    const PluginSurvey survey =
        SurveyPlugin(loaded->Plugin(), loaded->Info(), instance ? instance->Id() : nullptr);
    PrintInfoReport(std::cout, loaded->Path(), survey, displayNameSource);
    // A report that could not be written counts as a failure.
    return std::cout.good() ? kExitOk : kExitFailure;
}

} // namespace fx::fxhost
