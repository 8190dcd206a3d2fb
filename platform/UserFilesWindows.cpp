// The diagnostics' files on Windows: the shell's documents folder, reached
// at run time so the plug-in does not import shell32, and UTF-8 paths
// handed to the wide C runtime calls.
#include "platform/Platform.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <ctime>

namespace fx::platform {
namespace {

constexpr int kPersonalDocuments = 5; // CSIDL_PERSONAL
using GetFolderPathW = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);

std::string ToUtf8(const wchar_t* text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.pop_back(); // the terminator
    return result;
}

// UTF-8 when the bytes are valid UTF-8, the system code page otherwise.
std::wstring ToWide(const std::string& text)
{
    UINT codePage = CP_UTF8;
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.c_str(), -1, nullptr, 0);
    if (length <= 0) {
        codePage = CP_ACP;
        length = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    }
    if (length <= 1)
        return {};
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, text.c_str(), -1, result.data(),
                        length);
    result.pop_back();
    return result;
}

void AddDocuments(std::vector<std::string>& folders, const char* variable)
{
    if (const std::optional<std::string> root = GetEnv(variable))
        folders.push_back(*root + "\\Documents");
}

} // namespace

char PathSeparator()
{
    return '\\';
}

std::string DocumentsFolder()
{
    HMODULE shell = LoadLibraryA("shell32.dll");
    if (!shell)
        return {};
    std::string documents;
    // GetProcAddress hands back a generic pointer; the cast names its real type.
    const auto getFolderPath = reinterpret_cast<GetFolderPathW>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
    wchar_t path[MAX_PATH] = {};
    if (getFolderPath && SUCCEEDED(getFolderPath(nullptr, kPersonalDocuments, nullptr, 0, path)))
        documents = ToUtf8(path);
    FreeLibrary(shell);
    return documents;
}

std::vector<std::string> DocumentsFoldersFromEnvironment()
{
    std::vector<std::string> folders;
    AddDocuments(folders, "OneDrive");
    AddDocuments(folders, "USERPROFILE");
    AddDocuments(folders, "PUBLIC");
    return folders;
}

bool PathExists(const std::string& path)
{
    const std::wstring wide = ToWide(path);
    struct _stat64 info {};
    return !wide.empty() && _wstat64(wide.c_str(), &info) == 0;
}

bool AppendToFile(const std::string& path, const std::string& text)
{
    const std::wstring wide = ToWide(path);
    if (wide.empty())
        return false;
    std::FILE* file = _wfopen(wide.c_str(), L"ab");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

std::string LocalDateTime()
{
    const __time64_t now = _time64(nullptr);
    const std::tm* local = _localtime64(&now);
    if (!local)
        return {};
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    return std::string(text, length);
}

} // namespace fx::platform
