/*
 * Loads the plug-in and creates the shared GL context on first use, then keeps both for the life
 * of the process. Host() wraps the library from Plugin(), and the parameter helpers go through
 * Host(). The suite set-up creates the context once, and each test's set-up makes it current
 * again, because other tests may release it or create their own.
 */
#include "tests/plugin/PluginFixture.h"

#include <cstdlib>
#include <string>

namespace fx::test {
namespace {
std::unique_ptr<host::GlContext>& SharedContext()
{
    static std::unique_ptr<host::GlContext> context;
    return context;
}
} // namespace

const host::PluginLibrary& Plugin()
{
    static std::unique_ptr<host::PluginLibrary> library = [] {
        std::string error;
        auto loaded = host::PluginLibrary::Load(FX_PLUGIN_PATH, error);
        if (!loaded) {
            ADD_FAILURE() << "cannot load " << FX_PLUGIN_PATH << ": " << error;
            std::abort();
        }
        return loaded;
    }();
    return *library;
}

const host::HostPlugin& Host()
{
    // Plugin() finishes building its static first, so the library is destroyed after this host.
    static host::HostPlugin host(Plugin());
    return host;
}

FFUInt32 ParameterIndex(const std::string& name)
{
    const FFUInt32 count = Host().GetParameterCount();
    for (FFUInt32 i = 0; i < count; ++i)
        if (Host().GetParameterName(i) == name)
            return i;
    ADD_FAILURE() << "no parameter " << name;
    return count;
}

void SetParameters(FFInstanceID instance, const std::map<std::string, float>& values)
{
    for (const auto& [name, value] : values)
        ASSERT_EQ(Host().SetParameter(instance, ParameterIndex(name), value), FF_SUCCESS) << name;
}

void GlPluginTest::SetUpTestSuite()
{
    if (SharedContext())
        return;
    std::string error;
    // A failed attempt leaves the pointer null, so the next suite tries again.
    SharedContext() = host::CreateHeadlessGlContext(error);
    if (!SharedContext())
        FAIL() << "no GL context: " << error;
}

void GlPluginTest::SetUp()
{
    ASSERT_TRUE(SharedContext()) << "no GL context";
    ASSERT_TRUE(SharedContext()->MakeCurrent());
}

} // namespace fx::test
