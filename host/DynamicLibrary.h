// A shared library opened at run time. The one place where the host harness
// differs between Windows (LoadLibraryW) and everything else (dlopen).
#pragma once

#include <memory>
#include <string>

namespace fx::host {

class DynamicLibrary {
public:
    virtual ~DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Address of an exported symbol, or null when the library has none.
    virtual void* Symbol(const char* name) const = 0;

    // Opens the library at a UTF-8 path; a bare file name is a file in the
    // current folder, never a search of the system's library folders. On
    // failure returns null and puts the system's reason into `error`.
    static std::unique_ptr<DynamicLibrary> Open(const std::string& path, std::string& error);

protected:
    DynamicLibrary() = default;
};

} // namespace fx::host
