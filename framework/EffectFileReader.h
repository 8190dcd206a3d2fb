// Development builds only (cmake/Plugin.cmake adds this to the `-dev`
// plug-ins, never to the framework library): the effect's GLSL file read as
// it is now.
#pragma once

#include <optional>
#include <string>

namespace fx {

// The file's whole text, or nothing when it cannot be read.
std::optional<std::string> ReadEffectFileNow(const char* path);

} // namespace fx
