// The poster example's identity and factory, registered while the library loads.
#include "examples/poster/TESK_Poster.h"
#include "ffgl/PluginFactory.h"
#include "ffgl/PluginInfo.h"

namespace {

const CFFGLPluginInfo kPluginInfo(ffgl::CreateInstance<TESK_Poster>, "QX43", "Vyr Poster",
                                  2, 1,  // FFGL API version
                                  1, 0,  // plug-in version
                                  FF_EFFECT, "Poster colours lit as a 3D body by the studio 3D stage", "");

} // namespace
