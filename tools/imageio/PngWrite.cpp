/*
 * Encodes a picture under its partial name, then renames it, so a failed encode leaves an older
 * file at the path untouched.
 */
#include "tools/imageio/PartialFile.h"
#include "tools/imageio/PngEncoder.h"
#include "tools/imageio/PngFile.h"

namespace fx::imageio {

bool WritePng(const std::string& path, const RgbaImage& image, std::string& error)
{
    // Checked first because the encoders read width * height * 4 bytes.
    if (!image.HasValidSize()) {
        error = "cannot write '" + path + "': the picture has no valid size";
        return false;
    }
    if (!EncodePngFile(PartialName(path), image, path, error)) {
        DiscardPartial(path);
        return false;
    }
    return CommitPartial(path, error);
}

} // namespace fx::imageio
