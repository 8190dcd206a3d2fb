/*
 * Turns a path into a plug-in that is ready to use: it loads the library, reads the information
 * record, initialises the plug-in, and undoes the initialisation on destruction.
 */
#include "tools/fxhost/LoadedPlugin.h"

#include <utility>

namespace fx::fxhost {

std::unique_ptr<LoadedPlugin> LoadedPlugin::Load(const std::string& path, std::string& error)
{
    std::unique_ptr<host::PluginLibrary> library = host::PluginLibrary::Load(path, error);
    if (!library)
        return nullptr;
    // Serves only the checks here: the constructor makes its own HostPlugin on the same library,
    // which stays at its address when the pointer moves.
    const host::HostPlugin plugin(*library);
    std::optional<host::PluginInfo> info = plugin.GetInfo();
    if (!info) {
        error = "'" + path + "' exports plugMain but gives no information record (request 0 failed)";
        return nullptr;
    }
    if (plugin.Initialise() != FF_SUCCESS) {
        error = "'" + path + "' refused to initialise (request 34 failed)";
        return nullptr;
    }
    return std::unique_ptr<LoadedPlugin>(new LoadedPlugin(std::move(library), std::move(*info)));
}

LoadedPlugin::LoadedPlugin(std::unique_ptr<host::PluginLibrary> library, host::PluginInfo info)
    : library_(std::move(library)), plugin_(*library_), info_(std::move(info))
{
}

LoadedPlugin::~LoadedPlugin() { plugin_.Deinitialise(); }

} // namespace fx::fxhost
