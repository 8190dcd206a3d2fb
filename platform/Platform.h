// The few things that differ between Windows and Linux: which GL context is
// current, where debugger output goes, environment reads and loading GL entry
// points. Nothing else in the plug-in includes a system header of its own.
#pragma once

#include <optional>
#include <string>

namespace fx::platform {

// Identifies the GL context current on the calling thread; null when none is.
using GlContextKey = const void*;
GlContextKey CurrentGlContext();

// Text for a developer watching the process (OutputDebugString on Windows,
// standard error elsewhere). Never reaches the host.
void DebugOutput(const std::string& text);

// The variable's value, or nothing when it is not set.
std::optional<std::string> GetEnv(const char* name);

// Loads the GL entry points once per process; the first result is kept
// forever, so a failure is permanent. Needs a current context.
bool InitGlOnce();

} // namespace fx::platform
