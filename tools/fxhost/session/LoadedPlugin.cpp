#include "tools/fxhost/session/LoadedPlugin.h"

#include "tools/fxhost/session/PluginGuard.h"
#include "tools/fxhost/session/RequestWatch.h"

#include <utility>

namespace fx::fxhost {

std::unique_ptr<LoadedPlugin> LoadedPlugin::Load(const std::string& path, std::string& error,
    const std::function<void(const host::PluginInfo&)>& identified)
{
    std::unique_ptr<host::PluginLibrary> library;
    {
        // The library's own initialisers run here.
        const WatchedStage loading("loading the library");
        library = host::PluginLibrary::Load(path, error);
    }
    if (!library)
        return nullptr;
    NoteSharedGlLoader();
    host::HostPlugin plugin(*library);
    plugin.Observe(&RequestWatch::Instance());
    std::optional<host::PluginInfo> info = plugin.GetInfo();
    if (!info) {
        error = "'" + path + "' exports plugMain but gives no information record (request 0 failed)";
        return nullptr;
    }
    if (identified)
        identified(*info);
    if (plugin.Initialise() != FF_SUCCESS) {
        error = "'" + path + "' refused to initialise (request 34 failed)";
        return nullptr;
    }
    return std::unique_ptr<LoadedPlugin>(new LoadedPlugin(std::move(library), std::move(*info)));
}

LoadedPlugin::LoadedPlugin(std::unique_ptr<host::PluginLibrary> library, host::PluginInfo info)
    : library_(std::move(library)), plugin_(*library_), info_(std::move(info))
{
    plugin_.Observe(&RequestWatch::Instance());
}

LoadedPlugin::~LoadedPlugin()
{
    plugin_.Deinitialise();
    // The library's own finalisers run here.
    const WatchedStage unloading("unloading the library");
    library_.reset();
}

} // namespace fx::fxhost
