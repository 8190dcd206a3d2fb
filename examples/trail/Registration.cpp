// The trail example's identity and factory, registered while the library loads.
#include "examples/trail/TESK_Trail.h"
#include "ffgl/PluginFactory.h"
#include "ffgl/PluginInfo.h"

namespace {

const CFFGLPluginInfo kPluginInfo(ffgl::CreateInstance<TESK_Trail>, "QX42", "Vyr Trail",
                                  2, 1,  // FFGL API version
                                  1, 0,  // plug-in version
                                  FF_EFFECT, "A glowing smoke trail kept in state passes", "");

} // namespace
