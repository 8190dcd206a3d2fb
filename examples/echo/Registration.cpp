// The echo example's identity and factory, registered while the library loads.
#include "examples/echo/TESK_Echo.h"
#include "ffgl/PluginFactory.h"
#include "ffgl/PluginInfo.h"

namespace {

const CFFGLPluginInfo kPluginInfo(ffgl::CreateInstance<TESK_Echo>, "QX41", "Vyr Echo",
                                  2, 1,  // FFGL API version
                                  1, 0,  // plug-in version
                                  FF_EFFECT, "Echoes of the performer from a frame history", "");

} // namespace
