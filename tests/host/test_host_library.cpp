// Loading plug-in files: what a host says about files that are not plug-ins,
// and that a real one comes up with both entry points wired.
#include "host/HostPlugin.h"
#include "host/LogCounter.h"
#include "host/PluginLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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

// Runs in another current folder and goes back to the one before.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(previous_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

TEST(PluginLibraryTest, ABareFileNameIsTheFileInTheCurrentFolder)
{
    const std::filesystem::path fixture(FX_FIXTURE_PLUGIN);
    {
        const CurrentFolder inFixtureFolder(fixture.parent_path());
        std::string error;
        const auto library = PluginLibrary::Load(fixture.filename().string(), error);
        ASSERT_NE(library, nullptr) << error;
        const auto info = fx::host::HostPlugin(*library).GetInfo();
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->uniqueId, "TFIX");
    }

    // A file here named like a library of the search path is that file, not
    // the library: text, so it fails to load.
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "fx_host_bare_name";
    std::filesystem::create_directories(folder);
    const std::string systemName = "libc.so.6";
    std::ofstream(folder / systemName) << "just text\n";
    {
        const CurrentFolder inTextFolder(folder);
        std::string error;
        EXPECT_EQ(PluginLibrary::Load(systemName, error), nullptr);
        EXPECT_NE(error.find("cannot load plug-in 'libc.so.6'"), std::string::npos) << error;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
