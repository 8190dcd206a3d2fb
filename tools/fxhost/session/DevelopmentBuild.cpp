#include "tools/fxhost/session/DevelopmentBuild.h"

#include <system_error>

namespace fx::fxhost {
namespace {

// Kept in step with FX_DEVELOPMENT_BUILD_PREFIX in cmake/Plugin.cmake.
const char kPrefix[] = "Development build reading its GLSL from ";
const char kSeparator[] = " | ";

} // namespace

std::vector<std::string> DevelopmentFiles(const std::string& description)
{
    const std::string prefix = kPrefix;
    if (description.rfind(prefix, 0) != 0)
        return {};
    std::vector<std::string> files;
    std::size_t from = prefix.size();
    while (from < description.size()) {
        std::size_t end = description.find(kSeparator, from);
        if (end == std::string::npos)
            end = description.size();
        if (end > from)
            files.push_back(description.substr(from, end - from));
        from = end + (end == description.size() ? 0 : std::char_traits<char>::length(kSeparator));
    }
    return files;
}

std::vector<FileStamp> StampFiles(const std::vector<std::string>& files)
{
    std::vector<FileStamp> stamps;
    for (const std::string& file : files) {
        FileStamp stamp;
        std::error_code failure;
        stamp.written = std::filesystem::last_write_time(file, failure);
        if (!failure) {
            stamp.size = std::filesystem::file_size(file, failure);
            stamp.exists = !failure;
        }
        stamps.push_back(stamp);
    }
    return stamps;
}

} // namespace fx::fxhost
