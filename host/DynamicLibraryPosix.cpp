#include "host/DynamicLibrary.h"

#include <dlfcn.h>

namespace fx::host {
namespace {

class PosixLibrary final : public DynamicLibrary {
public:
    explicit PosixLibrary(void* handle) : handle_(handle) {}
    ~PosixLibrary() override { dlclose(handle_); }

    void* Symbol(const char* name) const override { return dlsym(handle_, name); }

private:
    void* handle_;
};

} // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string& error)
{
    // dlopen looks a name without a slash up in the library search path, not
    // in the current folder: "Plugin.so" typed in the plug-in's folder would
    // fail there, or open another library of that name. A path is a path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_LOCAL keeps the plug-in's symbols to itself, as a real host would;
    // RTLD_NOW reports missing dependencies here rather than mid-frame.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = reason ? reason : "dlopen failed";
        return nullptr;
    }
    return std::make_unique<PosixLibrary>(handle);
}

} // namespace fx::host
