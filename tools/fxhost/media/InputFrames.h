// Where the pictures a host feeds the plug-in come from: the synthetic
// performer or backdrop, or a folder of PNG files. Either hands out premultiplied RGBA8,
// rows bottom first, as a host's input texture holds it.
#pragma once

#include "tools/fxhost/cli/RenderOptions.h"
#include "tools/imageio/RgbaImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fx::fxhost {

class InputFrames {
public:
    virtual ~InputFrames() = default;

    // For the progress header: "the synthetic performer (seed 1)".
    virtual std::string Description() const = 0;
    // The picture for frame `index` (from 0), shown at `seconds`. False with a
    // sentence in `error`.
    virtual bool Frame(int index, double seconds, imageio::RgbaImage& frame, std::string& error) = 0;
};

std::unique_ptr<InputFrames> MakeSyntheticInput(FrameSize size, std::uint32_t seed);
// The second picture a mixer gets when the user gives none (SyntheticBackdrop.h).
std::unique_ptr<InputFrames> MakeSyntheticBackdropInput(FrameSize size, std::uint32_t seed);

// The *.png files of a folder in name order, straight alpha converted to
// premultiplied; a clip longer than the folder starts over at its first file.
class PngFolderInput : public InputFrames {
public:
    // Null with a sentence in `error` when the folder cannot be listed, holds
    // no PNG file, or one of them is not a PNG.
    static std::unique_ptr<PngFolderInput> Open(const std::string& folder, std::string& error);

    int FileCount() const { return static_cast<int>(files_.size()); }
    FrameSize FirstFrameSize() const { return {first_.width, first_.height}; }

    std::string Description() const override;
    bool Frame(int index, double seconds, imageio::RgbaImage& frame, std::string& error) override;

private:
    PngFolderInput(std::string folder, std::vector<std::string> files, imageio::RgbaImage first);

    std::string folder_;
    std::vector<std::string> files_;
    imageio::RgbaImage first_; // read by Open anyway, and kept: a one-picture folder is common
};

} // namespace fx::fxhost
