#include "framework/EffectFiles.h"

#include <vector>

namespace fx {
namespace {

// Filled while the library loads, before any instance exists, and read-only after.
std::vector<EffectFile>& Registered()
{
    static std::vector<EffectFile> files;
    return files;
}

} // namespace

EffectFileRegistration::EffectFileRegistration(const EffectFile& file)
{
    Registered().push_back(file);
}

const EffectFile* FindEffectFile(const std::string& text)
{
    for (const EffectFile& file : Registered())
        if (file.text && text == file.text)
            return &file;
    return nullptr;
}

} // namespace fx
