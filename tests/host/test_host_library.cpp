// Loading plug-in files: what a host says about files that are not plug-ins,
// and that a real one comes up with both entry points wired.
#include "host/HostPlugin.h"
#include "host/LogCounter.h"
#include "host/PluginLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using fx::host::PluginLibrary;

TEST(PluginLibraryTest, FilesThatAreNotPluginsGiveAReasonNamingTheFile)
{
    const std::string textFile = ::testing::TempDir() + "fx_host_not_a_library.so";
    std::ofstream(textFile) << "just text\n";

    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"/nonexistent/folder/plugin.so", "no such file"},
        {::testing::TempDir(), "folder"},
        {textFile, "cannot load plug-in"},
        {FX_FIXTURE_NO_ENTRY, "does not export plugMain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(PluginLibrary::Load(c.path, error), nullptr);
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(PluginLibrary::Load("", error), nullptr);
    EXPECT_FALSE(error.empty());
    std::remove(textFile.c_str());
}

TEST(PluginLibraryTest, APluginComesUpWithBothEntryPointsAndTheCountingLog)
{
    std::string error;
    const auto library = PluginLibrary::Load(FX_FIXTURE_PLUGIN, error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(library->Path(), FX_FIXTURE_PLUGIN);
    ASSERT_NE(library->SetLogCallback(), nullptr);

    const fx::host::HostPlugin plugin(*library);
    const auto info = plugin.GetInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->uniqueId, "TFIX");

    // The fixture logs once when it gets the callback.
    fx::host::ResetLogCalls();
    ASSERT_TRUE(fx::host::InstallCountingLogCallback(library->SetLogCallback()));
    EXPECT_EQ(fx::host::LogCallCount(), 1u);
    EXPECT_EQ(fx::host::LastLogMessage(), "fixture log installed");
    fx::host::ResetLogCalls();
    EXPECT_EQ(fx::host::LogCallCount(), 0u);
    EXPECT_FALSE(fx::host::InstallCountingLogCallback(nullptr));
}

} // namespace
