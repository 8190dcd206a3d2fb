// A loaded FFGL plug-in file and its two entry points. Loading checks only
// what a host checks at scan time: the file opens and exports plugMain.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <memory>
#include <string>

namespace fx::host {

class DynamicLibrary;

class PluginLibrary {
public:
    // Returns null with a sentence in `error` when the file is missing, cannot
    // be loaded, or is a library without plugMain.
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string& error);

    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& Path() const { return path_; }
    FFPlugMainFunc PlugMain() const { return plugMain_; }
    // Null when the plug-in does not export SetLogCallback (it is optional).
    FFSetLogCallbackFunc SetLogCallback() const { return setLogCallback_; }

private:
    PluginLibrary(std::string path, std::unique_ptr<DynamicLibrary> library, FFPlugMainFunc plugMain,
        FFSetLogCallbackFunc setLogCallback);

    std::string path_;
    std::unique_ptr<DynamicLibrary> library_;
    FFPlugMainFunc plugMain_;
    FFSetLogCallbackFunc setLogCallback_;
};

} // namespace fx::host
