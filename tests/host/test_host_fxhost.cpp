// The fxhost command line as a user meets it: exit codes, where messages go,
// and the info report for a known plug-in.
#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using fx::test::Contains;
using fx::test::ToolRun;

ToolRun Fxhost(const std::string& arguments) { return fx::test::RunTool(FX_FXHOST, arguments); }

TEST(FxhostTest, BadCommandLinesAndFilesFailWithAMessageOnStderr)
{
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const std::string fixture = std::string("'") + FX_FIXTURE_PLUGIN + "'";
    const Case cases[] = {
        {"", 2, "no verb given"},
        {"frobnicate", 2, "unknown verb 'frobnicate'"},
        {"--verbose", 2, "unknown option '--verbose'"},
        {"info", 2, "no plug-in given"},
        {"info --bogus " + fixture, 2, "unknown option '--bogus'"},
        {"info " + fixture + " " + fixture, 2, "more than one plug-in"},
        {"info /nonexistent/plugin.so", 1, "no such file"},
        {std::string("info '") + FX_FIXTURE_NO_ENTRY + "'", 1, "does not export plugMain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fxhost " + c.arguments);
        const ToolRun run = Fxhost(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

TEST(FxhostTest, HelpGoesToStdoutAndSucceeds)
{
    for (const char* arguments : {"--help", "-h", "help info", "info --help"}) {
        SCOPED_TRACE(arguments);
        const ToolRun run = Fxhost(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(Contains(run.out, "fxhost info PLUGIN")) << run.out;
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
}

TEST(FxhostTest, InfoPrintsIdentityAndAnAlignedParameterTable)
{
    const ToolRun run = Fxhost(std::string("info '") + FX_FIXTURE_PLUGIN + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    for (const std::string& line : {
             std::string("ID            TFIX\n"),
             std::string("Name          Fixture\n"),
             std::string("API version   2.1\n"),
             std::string("Type          effect (0)\n"),
             std::string("Version       3.7\n"),
             std::string("Inputs        min 1, max 1\n"),
             std::string("Parameters    2 (display names asked with an instance)\n"),
             std::string("#  Name         Display name  Type           Default  Range   Visible  Options\n"
                         "0  Amount_Long  Amount Long   standard (10)  0.25     0 .. 4  yes\n"
                         "1  Mode         Mode          option (11)    1        0 .. 1  yes      Off=0, On=1\n"),
         }) {
        EXPECT_TRUE(Contains(run.out, line)) << "missing:\n" << line << "in:\n" << run.out;
    }
}

TEST(FxhostTest, InfoWithoutGlAsksDisplayNamesWithoutAnInstance)
{
    const ToolRun run = Fxhost(std::string("info --no-gl '") + FX_FIXTURE_PLUGIN + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The fixture answers display names only for an instance, as the protocol
    // allows; no answer shows as no display name.
    EXPECT_TRUE(Contains(run.out, "(display names asked with no instance)")) << run.out;
    EXPECT_TRUE(Contains(run.out, "0  Amount_Long  -             standard (10)")) << run.out;
}

} // namespace
