/*
 * Reads a file's bytes unchanged into one string.
 */
#include "framework/EffectFileReader.h"

#include <fstream>
#include <sstream>

namespace fx {

std::optional<std::string> ReadEffectFileNow(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    // An empty file sets a failure only on text, so it yields an empty string.
    text << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return text.str();
}

} // namespace fx
