// The poster example's factory, registered while the library loads, with the
// identity its CMakeLists.txt gives (PluginIdentity.h).
#include "examples/poster/TESK_Poster.h"
#include "ffgl/PluginFactory.h"
#include "ffgl/PluginInfo.h"

#include "PluginIdentity.h"

namespace {

const CFFGLPluginInfo kPluginInfo(ffgl::CreateInstance<TESK_Poster>, fx::identity::kUniqueId, fx::identity::kName,
                                  2, 1,  // FFGL API version
                                  fx::identity::kMajorVersion, fx::identity::kMinorVersion,
                                  FF_EFFECT, fx::identity::kDescription, "");

} // namespace
