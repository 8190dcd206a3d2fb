// The diagnostics seen from the host tool: the same frames whether the
// performance log and the pass timing run or not, and "bench --passes".
#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;
using fx::test::ToolRun;

// fxhost with an environment of the test's choosing.
ToolRun FxhostWith(const std::string& environment, const std::string& arguments)
{
    return fx::test::RunTool("/usr/bin/env", environment + " '" + FX_FXHOST + "' " + arguments);
}

std::string Fresh(const std::string& name)
{
    const std::string path = ::testing::TempDir() + "fxhost_diagnostics_" + name;
    fs::remove_all(path);
    return path;
}

TEST(FxhostDiagnostics, FramesAreByteIdenticalWithBothDiagnosticsOnAndOff)
{
    const std::string home = Fresh("home");
    fs::create_directories(home + "/Documents/VyrFX");
    const std::string on = Fresh("on"), off = Fresh("off");
    const std::string render = std::string("render '") + FX_PLUGIN_PATH + "' --size 64x36 --frames 4 --no-mp4 --quiet --out ";
    const ToolRun withDiagnostics = FxhostWith("FX_PASS_TIMES= FX_PERF= HOME='" + home + "'", render + "'" + on + "'");
    ASSERT_EQ(withDiagnostics.exitCode, 0) << withDiagnostics.err;
    const ToolRun without = FxhostWith("-u FX_PASS_TIMES -u FX_PERF HOME='" + home + "'", render + "'" + off + "'");
    ASSERT_EQ(without.exitCode, 0) << without.err;
    EXPECT_EQ(without.err.find("passes ms:"), std::string::npos);

    const ToolRun compare = FxhostWith("", "compare '" + on + "' '" + off + "' --tolerance 0");
    EXPECT_EQ(compare.exitCode, 0) << compare.out << compare.err;
}

TEST(FxhostDiagnostics, BenchPassesPrintsEveryGroupBesideTheFrameTime)
{
    const ToolRun run = FxhostWith("-u FX_PASS_TIMES", std::string("bench '") + FX_PLUGIN_PATH +
                                                            "' --sizes 32x18,48x27 --frames 1 --warmup 0 --passes");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("30 frames per size"), std::string::npos) << "timed frames in whole reports\n" << run.out;
    const std::regex header(R"(size +stab +fields +hist +pre +state +main +blit +debris +sum +frame ms)");
    EXPECT_TRUE(std::regex_search(run.out, header)) << run.out;
    // Each size renders in a context of its own: the mask field's time is
    // measured in both.
    for (const char* size : { "32x18", "48x27" }) {
        const std::regex row(std::string(size) + R"( +\d+\.\d{3} +(\d+\.\d{3})( +\d+\.\d{3}){7} +\d+(\.\d+)?)");
        std::smatch fields;
        ASSERT_TRUE(std::regex_search(run.out, fields, row)) << size << "\n" << run.out;
        EXPECT_GT(std::stod(fields[1]), 0.0) << size << "\n" << run.out;
    }
    EXPECT_EQ(run.err.find("passes ms:"), std::string::npos) << "the plug-in's lines are the tool's to read";
}

} // namespace
