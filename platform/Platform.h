// The few things that differ between Windows and Linux: which GL context is
// current, where debugger output goes, environment reads, loading GL entry
// points, and the files of the diagnostics (the user's documents folder,
// file paths in UTF-8, local time). Nothing else in the plug-in includes a
// system header of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// The separator of folder names in a path: '\\' on Windows, '/' elsewhere.
char PathSeparator();

// The user's documents folder as the desktop names it, in UTF-8 and without
// a trailing separator; empty when there is none. Asks the system each time:
// callers keep the answer.
std::string DocumentsFolder();

// Further documents folders the environment names, most specific first,
// without a trailing separator: on Windows those under OneDrive,
// USERPROFILE and PUBLIC, elsewhere $HOME/Documents. Unset variables add
// nothing.
std::vector<std::string> DocumentsFoldersFromEnvironment();

// Whether a file or folder exists at a UTF-8 path (a path that is not valid
// UTF-8 is read in the system's code page on Windows).
bool PathExists(const std::string& path);

// Opens the file for appending, writes the text and closes it again; false
// when the file could not be opened or written. Path as for PathExists.
bool AppendToFile(const std::string& path, const std::string& text);

// The local date and time now, as "2026-12-13 18:04:05".
std::string LocalDateTime();

} // namespace fx::platform
