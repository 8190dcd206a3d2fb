#include "host/DynamicLibrary.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace fx::host {
namespace {

// LoadLibrary searches its own list of folders for a bare file name and
// wants backslashes; a host hands it the full path of the file it found, so
// the tool does the same and loads exactly the file it was given.
std::wstring FullWindowsPath(const std::string& utf8Path)
{
    std::filesystem::path path = std::filesystem::u8path(utf8Path);
    std::error_code failure;
    std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    if (!failure)
        path = std::move(absolute);
    return path.make_preferred().wstring();
}

std::string SystemMessage(DWORD code)
{
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string message = length && buffer ? std::string(buffer, length) : std::string();
    if (buffer)
        LocalFree(buffer);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    // Some texts name the file as an insert ("%1 is not a valid Win32
    // application"); the caller names the file already.
    if (const std::size_t insert = message.find("%1"); insert != std::string::npos)
        message.replace(insert, 2, "the file");
    return message + " (error " + std::to_string(code) + ")";
}

class WindowsLibrary final : public DynamicLibrary {
public:
    explicit WindowsLibrary(HMODULE module) : module_(module) {}
    ~WindowsLibrary() override { FreeLibrary(module_); }

    void* Symbol(const char* name) const override
    {
        return reinterpret_cast<void*>(GetProcAddress(module_, name));
    }

private:
    HMODULE module_;
};

} // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string& error)
{
    // Keep Windows from showing a dialog box for a missing dependency.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryW(FullWindowsPath(path).c_str());
    const DWORD code = GetLastError();
    SetErrorMode(previousMode);
    if (!module) {
        error = SystemMessage(code);
        return nullptr;
    }
    return std::make_unique<WindowsLibrary>(module);
}

} // namespace fx::host
