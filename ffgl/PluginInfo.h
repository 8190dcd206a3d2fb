// The plug-in's identity and its instance factory, registered once while the
// library loads (a static CFFGLPluginInfo object in the plug-in's sources).
#pragma once

#include "ffgl/FFGLTypes.h"

#include <string>

class CFFGLPlugin;

using FFGLFactoryFunc = FFResult (*)(CFFGLPlugin** instance);
using FFGLLibraryHookFunc = FFResult (*)();

class CFFGLPluginInfo {
public:
    CFFGLPluginInfo(FFGLFactoryFunc factory, const char* uniqueId, const char* name,
                    FFUInt32 apiMajor, FFUInt32 apiMinor, FFUInt32 pluginMajor, FFUInt32 pluginMinor,
                    FFUInt32 pluginType, const char* description, const char* about,
                    FFGLLibraryHookFunc libraryInit = nullptr, FFGLLibraryHookFunc libraryDeinit = nullptr);

    const PluginInfoStruct* GetPluginInfo() const { return &info_; }
    const PluginExtendedInfoStruct* GetPluginExtendedInfo() const { return &extendedInfo_; }
    FFGLFactoryFunc GetFactory() const { return factory_; }
    FFGLLibraryHookFunc GetLibraryInit() const { return libraryInit_; }
    FFGLLibraryHookFunc GetLibraryDeinit() const { return libraryDeinit_; }

private:
    PluginInfoStruct info_{};
    PluginExtendedInfoStruct extendedInfo_{};
    std::string description_;
    std::string about_;
    FFGLFactoryFunc factory_;
    FFGLLibraryHookFunc libraryInit_;
    FFGLLibraryHookFunc libraryDeinit_;
};

namespace ffgl {
// The registration made at load time; null until a CFFGLPluginInfo exists.
const CFFGLPluginInfo* RegisteredPlugin();
} // namespace ffgl
