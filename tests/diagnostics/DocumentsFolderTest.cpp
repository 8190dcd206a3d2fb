// The Linux documents folder: the XDG user's dirs file, else $HOME/Documents.
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Each test gets an empty home folder of its own and points the environment at it, then asks the
// platform functions where documents belong. The lookup depends on HOME, XDG_CONFIG_HOME and the
// user-dirs.dirs file, so a test must set these up before it calls. The last test uses the same
// home to check file access through paths with non-ASCII names.
class DocumentsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One home per test: ctest runs the tests of this suite side by side.
        home_ = fs::path(::testing::TempDir()) /
            (std::string("documents_folder_home_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_ / ".config");
        setenv("HOME", home_.c_str(), 1);
        // A value inherited from the session would send the lookup away from the .config folder
        // made above.
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override { fs::remove_all(home_); }

    void UserDirs(const std::string& line) const
    {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before any lookup reads it. The desktop entry makes the lookup pick the right
        // key among several.
        std::ofstream(home_ / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                            << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                            << line << "\n";
    }

    fs::path home_;
};

TEST_F(DocumentsFolderTest, FromTheUserDirsFileElseHomeDocuments)
{
    const std::string home = home_.string();
    struct Case {
        const char* userDirsLine; // null: no file
        std::string expected;
    };
    // A trailing slash is dropped, an absolute path is taken as it stands, and a relative path or
    // a file without the documents key falls back to Documents in the home.
    const Case cases[] = {
        { nullptr, home + "/Documents" },
        { "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", home + "/Dokumente" },
        { "XDG_DOCUMENTS_DIR=\"$HOME/Écrits ünd Texte/\"", home + "/Écrits ünd Texte" },
        { "XDG_DOCUMENTS_DIR=\"/srv/papers\"", "/srv/papers" },
        { "XDG_DOCUMENTS_DIR=\"relative/papers\"", home + "/Documents" },
        { "XDG_MUSIC_DIR=\"$HOME/Music\"", home + "/Documents" },
    };
    for (const Case& c : cases) {
        // Clears the previous case's file; removing one that does not exist is no error.
        fs::remove(home_ / ".config" / "user-dirs.dirs");
        if (c.userDirsLine)
            UserDirs(c.userDirsLine);
        EXPECT_EQ(fx::platform::DocumentsFolder(), c.expected) << (c.userDirsLine ? c.userDirsLine : "no file");
    }
}

TEST_F(DocumentsFolderTest, ConfigHomeMovesTheFileAndNoHomeMeansNone)
{
    const fs::path config = home_ / "elsewhere";
    fs::create_directories(config);
    // $HOME in the entry still means the home folder, not the folder the file was found in.
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(fx::platform::DocumentsFolder(), home_.string() + "/Papiers");
    // This list comes from HOME alone: the Papiers entry, still in force here, does not show up in
    // it.
    EXPECT_EQ(fx::platform::DocumentsFoldersFromEnvironment(), (std::vector<std::string>{ home_.string() + "/Documents" }));

    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_EQ(fx::platform::DocumentsFolder(), "");
    EXPECT_TRUE(fx::platform::DocumentsFoldersFromEnvironment().empty());
}

TEST_F(DocumentsFolderTest, FilesAtNonAsciiPaths)
{
    const std::string folder = home_.string() + "/Dökumente/";
    fs::create_directories(fs::u8path(folder));
    EXPECT_TRUE(fx::platform::PathExists(folder));
    EXPECT_FALSE(fx::platform::PathExists(folder + "perf_on"));
    EXPECT_TRUE(fx::platform::AppendToFile(folder + "perf.log", "one\n"));
    // The second call must add to the first one's text, which the read below confirms.
    EXPECT_TRUE(fx::platform::AppendToFile(folder + "perf.log", "two\n"));
    std::ifstream in(fs::u8path(folder + "perf.log"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "one\ntwo\n");
    // A missing parent folder is not created; the append reports failure.
    EXPECT_FALSE(fx::platform::AppendToFile(home_.string() + "/missing/perf.log", "x\n"));
    EXPECT_FALSE(fx::platform::AppendToFile(folder, "a folder is no file\n"));
}

} // namespace
