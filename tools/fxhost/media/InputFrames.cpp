#include "tools/fxhost/media/InputFrames.h"

#include "tools/imageio/PngFile.h"
#include "tools/imageio/SyntheticBackdrop.h"
#include "tools/imageio/SyntheticPerformer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fx::fxhost {
namespace {

using SyntheticPicture = std::vector<std::uint8_t> (*)(int width, int height, double seconds, std::uint32_t seed);

class SyntheticInput : public InputFrames {
public:
    SyntheticInput(const char* name, SyntheticPicture picture, FrameSize size, std::uint32_t seed)
        : name_(name), picture_(picture), size_(size), seed_(seed)
    {
    }

    std::string Description() const override { return name_ + (" (seed " + std::to_string(seed_) + ")"); }

    bool Frame(int, double seconds, imageio::RgbaImage& frame, std::string&) override
    {
        frame.width = size_.width;
        frame.height = size_.height;
        frame.pixels = picture_(size_.width, size_.height, seconds, seed_);
        return true;
    }

private:
    std::string name_;
    SyntheticPicture picture_;
    FrameSize size_;
    std::uint32_t seed_;
};

bool HasPngExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png";
}

bool ReadPremultiplied(const std::string& path, imageio::RgbaImage& frame, std::string& error)
{
    if (!imageio::ReadPng(path, frame, error))
        return false;
    imageio::Premultiply(frame.pixels);
    return true;
}

} // namespace

std::unique_ptr<InputFrames> MakeSyntheticInput(FrameSize size, std::uint32_t seed)
{
    return std::make_unique<SyntheticInput>("the synthetic performer", &imageio::SyntheticPerformer, size, seed);
}

std::unique_ptr<InputFrames> MakeSyntheticBackdropInput(FrameSize size, std::uint32_t seed)
{
    return std::make_unique<SyntheticInput>("the synthetic backdrop", &imageio::SyntheticBackdrop, size, seed);
}

std::unique_ptr<PngFolderInput> PngFolderInput::Open(const std::string& folder, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    if (!fs::is_directory(folder, failure)) {
        error = "input folder '" + folder + "' " + (fs::exists(folder, failure) ? "is not a folder" : "does not exist");
        return nullptr;
    }
    std::vector<std::string> files;
    fs::directory_iterator entry(folder, failure);
    for (; !failure && entry != fs::directory_iterator(); entry.increment(failure))
        if (HasPngExtension(entry->path()) && !entry->is_directory())
            files.push_back(entry->path().string());
    if (failure) {
        error = "cannot list input folder '" + folder + "': " + failure.message();
        return nullptr;
    }
    if (files.empty()) {
        error = "input folder '" + folder + "' holds no .png files";
        return nullptr;
    }
    std::sort(files.begin(), files.end());
    // Every header is checked now, so a bad file stops the render before
    // its first frame rather than halfway through.
    for (const std::string& file : files) {
        int width = 0;
        int height = 0;
        if (!imageio::ProbePng(file, width, height, error))
            return nullptr;
    }
    imageio::RgbaImage first;
    if (!ReadPremultiplied(files.front(), first, error))
        return nullptr;
    return std::unique_ptr<PngFolderInput>(new PngFolderInput(folder, std::move(files), std::move(first)));
}

PngFolderInput::PngFolderInput(std::string folder, std::vector<std::string> files, imageio::RgbaImage first)
    : folder_(std::move(folder)), files_(std::move(files)), first_(std::move(first))
{
}

std::string PngFolderInput::Description() const
{
    return std::to_string(files_.size()) + " PNG file" + (files_.size() == 1 ? "" : "s") + " from '" + folder_ + "'";
}

bool PngFolderInput::Frame(int index, double, imageio::RgbaImage& frame, std::string& error)
{
    const std::size_t file = static_cast<std::size_t>(index) % files_.size();
    if (file == 0) {
        frame = first_;
        return true;
    }
    return ReadPremultiplied(files_[file], frame, error);
}

} // namespace fx::fxhost
