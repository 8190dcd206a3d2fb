// The one piece each PNG back end supplies: encoding a picture into a file.
// WritePng (PngWrite.cpp) puts it under the final name only once complete.
#pragma once

#include "tools/imageio/RgbaImage.h"

#include <string>

namespace fx::imageio {

// Writes `image` as a PNG to `file`. False with a sentence naming `shownName`
// in `error`; a half-written `file` is left for the caller to remove.
bool EncodePngFile(const std::string& file, const RgbaImage& image, const std::string& shownName, std::string& error);

} // namespace fx::imageio
