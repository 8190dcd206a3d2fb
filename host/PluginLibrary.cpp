#include "host/PluginLibrary.h"

#include "host/DynamicLibrary.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fx::host {
namespace {

// Symbols come back as data pointers; turning them into function pointers
// goes through the bytes, which every platform we build for allows.
template <typename Function>
Function FunctionFromSymbol(void* symbol)
{
    static_assert(sizeof(Function) == sizeof(void*), "function and data pointers differ in size");
    Function function = nullptr;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

// dlopen's own text for a missing file speaks of "cannot open shared object",
// which reads like a broken library; say plainly that nothing is there.
bool ExplainMissingFile(const std::string& path, std::string& error)
{
    std::error_code ignored;
    const std::filesystem::path file = std::filesystem::u8path(path);
    if (!std::filesystem::exists(file, ignored)) {
        error = "cannot load plug-in '" + path + "': no such file";
        return true;
    }
    if (std::filesystem::is_directory(file, ignored)) {
        error = "cannot load plug-in '" + path + "': it is a folder, not a library file";
        return true;
    }
    return false;
}

} // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error)
{
    if (path.empty()) {
        error = "cannot load plug-in: empty path";
        return nullptr;
    }
    if (ExplainMissingFile(path, error))
        return nullptr;

    std::string reason;
    std::unique_ptr<DynamicLibrary> library = DynamicLibrary::Open(path, reason);
    if (!library) {
        error = "cannot load plug-in '" + path + "': " + reason;
        return nullptr;
    }
    auto plugMain = FunctionFromSymbol<FFPlugMainFunc>(library->Symbol("plugMain"));
    if (!plugMain) {
        error = "'" + path + "' is not an FFGL plug-in: it does not export plugMain";
        return nullptr;
    }
    auto setLogCallback = FunctionFromSymbol<FFSetLogCallbackFunc>(library->Symbol("SetLogCallback"));
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(path, std::move(library), plugMain, setLogCallback));
}

PluginLibrary::PluginLibrary(std::string path, std::unique_ptr<DynamicLibrary> library, FFPlugMainFunc plugMain,
    FFSetLogCallbackFunc setLogCallback)
    : path_(std::move(path)), library_(std::move(library)), plugMain_(plugMain), setLogCallback_(setLogCallback)
{
}

PluginLibrary::~PluginLibrary() = default;

} // namespace fx::host
