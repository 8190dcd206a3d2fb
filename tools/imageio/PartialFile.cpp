/*
 * Builds the temporary name by suffix, so it lies in the final file's folder and the commit is a
 * plain rename.
 */
#include "tools/imageio/PartialFile.h"

#include <filesystem>
#include <system_error>

namespace fx::imageio {

std::string PartialName(const std::string& path) { return path + ".partial"; }

bool CommitPartial(const std::string& path, std::string& error)
{
    std::error_code failure;
    std::filesystem::rename(PartialName(path), path, failure);
    if (!failure)
        return true;
    error = "cannot write '" + path + "': " + failure.message();
    DiscardPartial(path);
    return false;
}

void DiscardPartial(const std::string& path)
{
    // Taking an error code keeps a failed removal from throwing.
    std::error_code ignored;
    std::filesystem::remove(PartialName(path), ignored);
}

} // namespace fx::imageio
