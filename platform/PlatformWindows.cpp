#include "platform/Platform.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace fx::platform {

GlContextKey CurrentGlContext()
{
    return wglGetCurrentContext();
}

void DebugOutput(const std::string& text)
{
    std::string line = text;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    OutputDebugStringA(line.c_str());
}

std::optional<std::string> GetEnv(const char* name)
{
    if (!name)
        return std::nullopt;
    // The wide API sees the real environment even when the CRT's copy is stale.
    const int nameLength = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
    if (nameLength <= 0)
        return std::nullopt;
    std::vector<wchar_t> wideName(static_cast<size_t>(nameLength));
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wideName.data(), nameLength);
    const DWORD size = GetEnvironmentVariableW(wideName.data(), nullptr, 0);
    if (size == 0)
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>(std::string());
    std::vector<wchar_t> value(size);
    const DWORD written = GetEnvironmentVariableW(wideName.data(), value.data(), size);
    const int utf8Length = WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(written), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(utf8Length > 0 ? utf8Length : 0), '\0');
    if (utf8Length > 0)
        WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(written), result.data(), utf8Length, nullptr, nullptr);
    return result;
}

} // namespace fx::platform
