// Behind plugMain: turns each host request into a call on the registered
// plug-in, its prototype instance or one of its live GL instances. Every
// request is answered; nothing a host sends can unwind or crash through here.
#pragma once

#include "ffgl/FFGLTypes.h"

namespace ffgl {

FFMixed Dispatch(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);
void StoreLogCallback(FFLogCallback callback);

// Live GL instances, for diagnostics and tests in the same process.
size_t LiveInstanceCount();

} // namespace ffgl
