// The plug-in's identity and factory, registered while the library loads,
// before a host can call anything.
#include "effect/TESK_Vexlorimar.h"
#include "ffgl/PluginInfo.h"

#include <new>

namespace {

FFResult CreateVexlorimar(CFFGLPlugin** instance)
{
    if (!instance)
        return FF_FAIL;
    *instance = new (std::nothrow) TESK_Vexlorimar();
    return *instance ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kPluginInfo(CreateVexlorimar, "QX37", "Vyr Vexlorimar",
                                  2, 1,  // FFGL API version
                                  1, 0,  // plug-in version
                                  FF_EFFECT, "", "");

} // namespace
