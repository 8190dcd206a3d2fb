// The diagnostics' files on Linux: the XDG documents folder, plain paths.
#include "platform/Platform.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>

namespace fx::platform {
namespace {

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// XDG_DOCUMENTS_DIR of the user's dirs file: "$HOME/…" or an absolute
// path in double quotes. Empty when the file names none or names something
// else.
std::string DocumentsFromUserDirs(const std::string& home)
{
    const std::optional<std::string> configHome = GetEnv("XDG_CONFIG_HOME");
    std::string file;
    if (configHome && !configHome->empty() && configHome->front() == '/')
        file = *configHome + "/user-dirs.dirs";
    else if (!home.empty())
        file = home + "/.config/user-dirs.dirs";
    else
        return {};
    std::ifstream in(file);
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        const std::size_t close = line.find('"', key.size());
        if (close == std::string::npos)
            return {};
        std::string value = line.substr(key.size(), close - key.size());
        const std::string homeVariable = "$HOME";
        if (value.compare(0, homeVariable.size(), homeVariable) == 0) {
            if (home.empty())
                return {};
            value = home + value.substr(homeVariable.size());
        }
        if (value.empty() || value.front() != '/')
            return {};
        return WithoutTrailingSlashes(value);
    }
    return {};
}

std::string Home()
{
    const std::optional<std::string> home = GetEnv("HOME");
    return home && !home->empty() ? WithoutTrailingSlashes(*home) : std::string();
}

} // namespace

char PathSeparator()
{
    return '/';
}

std::string DocumentsFolder()
{
    const std::string home = Home();
    if (std::string documents = DocumentsFromUserDirs(home); !documents.empty())
        return documents;
    return home.empty() ? std::string() : home + "/Documents";
}

std::vector<std::string> DocumentsFoldersFromEnvironment()
{
    const std::string home = Home();
    if (home.empty())
        return {};
    return { home + "/Documents" };
}

bool PathExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool AppendToFile(const std::string& path, const std::string& text)
{
    if (path.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

std::string LocalDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (!localtime_r(&now, &local))
        return {};
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

} // namespace fx::platform
