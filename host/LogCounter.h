// A host log callback that only counts. Our plug-in promises never to log
// to the host; tests install this and check the count stays at zero. The
// callback carries no user data, so the count is process-wide.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <cstddef>
#include <string>

namespace fx::host {

// Hands the counting callback to the plug-in through its SetLogCallback
// export. Returns false when the plug-in has none (the export is optional).
bool InstallCountingLogCallback(FFSetLogCallbackFunc setLogCallback);

// The callback itself, for tests that install it some other way.
void FF_CALL CountingLogCallback(const char* message);

std::size_t LogCallCount();
std::string LastLogMessage(); // empty until the first call
void ResetLogCalls();

} // namespace fx::host
