// What a request code means, for messages about a request that never came
// back: the ABI's own names, which a plug-in's author finds in any FFGL text.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <string>

namespace fx::fxhost {

// "request 17 (PROCESS_OPENGL)", "request 15 (GET_PARAMETER_TYPE) for
// parameter 3"; `input` is what went with the request, read only where the
// ABI makes it a parameter number (an index, or the first field of the
// host's record).
std::string DescribeRequest(FFUInt32 code, FFMixed input);

} // namespace fx::fxhost
