// The plug-in's factory, registered while the library loads, before a host
// can call anything, with the identity plugin/CMakeLists.txt gives
// (PluginIdentity.h).
#include "effect/TESK_Vexlorimar.h"
#include "ffgl/PluginFactory.h"
#include "ffgl/PluginInfo.h"

#include "PluginIdentity.h"

namespace {

const CFFGLPluginInfo kPluginInfo(ffgl::CreateInstance<TESK_Vexlorimar>, fx::identity::kUniqueId, fx::identity::kName,
                                  2, 1,  // FFGL API version
                                  fx::identity::kMajorVersion, fx::identity::kMinorVersion,
                                  FF_EFFECT, fx::identity::kDescription, "");

} // namespace
