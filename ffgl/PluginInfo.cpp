/*
 * Fills the plug-in's identity structures from the constructor arguments and publishes the object
 * through one global pointer. RegisteredPlugin hands that pointer out, so the object has to
 * outlive its users.
 */
#include "ffgl/PluginInfo.h"

#include <cstring>

namespace {
// Initialised with a constant, so it is already null before any static constructor runs and cannot
// be reset after a registration.
const CFFGLPluginInfo* gRegistered = nullptr;

// Copies up to `size` bytes and stops after the terminating NUL; the rest of
// the field stays zero from value-initialisation.
void CopyField(char* field, size_t size, const char* text)
{
    if (!text)
        return;
    // Text as long as the field leaves no room for a NUL: "ABCD" in four bytes fills it
    // unterminated, so readers must go by the field size.
    for (size_t i = 0; i < size; ++i) {
        field[i] = text[i];
        if (text[i] == '\0')
            break;
    }
}
} // namespace

CFFGLPluginInfo::CFFGLPluginInfo(FFGLFactoryFunc factory, const char* uniqueId, const char* name,
                                 FFUInt32 apiMajor, FFUInt32 apiMinor, FFUInt32 pluginMajor,
                                 FFUInt32 pluginMinor, FFUInt32 pluginType, const char* description,
                                 const char* about, FFGLLibraryHookFunc libraryInit,
                                 FFGLLibraryHookFunc libraryDeinit)
    : description_(description ? description : "")
    , about_(about ? about : "")
    , factory_(factory)
    , libraryInit_(libraryInit)
    , libraryDeinit_(libraryDeinit)
{
    info_.APIMajorVersion = apiMajor;
    info_.APIMinorVersion = apiMinor;
    CopyField(info_.PluginUniqueID, sizeof(info_.PluginUniqueID), uniqueId);
    CopyField(info_.PluginName, sizeof(info_.PluginName), name);
    info_.PluginType = pluginType;

    extendedInfo_.PluginMajorVersion = pluginMajor;
    extendedInfo_.PluginMinorVersion = pluginMinor;
    // These point into the object's own strings, which therefore have to stay unchanged while the
    // structure is in use.
    extendedInfo_.Description = description_.c_str();
    extendedInfo_.About = about_.c_str();
    extendedInfo_.FreeFrameExtendedDataSize = 0;
    extendedInfo_.FreeFrameExtendedDataBlock = nullptr;

    // Done last, when the structures are complete; a later object would take the place of this
    // one.
    gRegistered = this;
}

namespace ffgl {
const CFFGLPluginInfo* RegisteredPlugin()
{
    return gRegistered;
}
} // namespace ffgl
