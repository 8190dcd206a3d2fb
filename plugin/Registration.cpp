// The plug-in's identity and factory, registered while the library loads,
// before a host can call anything.
#include "effect/TESK_Vexlorimar.h"
#include "ffgl/PluginFactory.h"
#include "ffgl/PluginInfo.h"

namespace {

const CFFGLPluginInfo kPluginInfo(ffgl::CreateInstance<TESK_Vexlorimar>, "QX37", "Vyr Vexlorimar",
                                  2, 1,  // FFGL API version
                                  1, 0,  // plug-in version
                                  FF_EFFECT, "", "");

} // namespace
