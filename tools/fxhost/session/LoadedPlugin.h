// A plug-in introduced the way a host introduces it: the library is opened,
// the information record is read (which also shows it speaks FFGL) and the
// plug-in is initialised. De-initialised and unloaded on destruction. Every
// request, and the loading and unloading, is announced to the request watch.
#pragma once

#include "host/HostPlugin.h"
#include "host/PluginLibrary.h"

#include <functional>
#include <memory>
#include <string>

namespace fx::fxhost {

class LoadedPlugin {
public:
    // Null with a sentence in `error` when any of the three steps fails.
    // `identified` hears the information record as soon as it is read.
    static std::unique_ptr<LoadedPlugin> Load(const std::string& path, std::string& error,
        const std::function<void(const host::PluginInfo&)>& identified = {});

    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    const host::HostPlugin& Plugin() const { return plugin_; }
    const host::PluginInfo& Info() const { return info_; }
    const host::PluginLibrary& Library() const { return *library_; }
    const std::string& Path() const { return library_->Path(); }

private:
    LoadedPlugin(std::unique_ptr<host::PluginLibrary> library, host::PluginInfo info);

    std::unique_ptr<host::PluginLibrary> library_;
    host::HostPlugin plugin_;
    host::PluginInfo info_;
};

} // namespace fx::fxhost
