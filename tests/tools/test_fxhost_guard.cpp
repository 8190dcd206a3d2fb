// The plug-in guard: whatever a plug-in does in a request (crash, hang,
// end the process), every verb ends with exit code 1 and a message that
// names the request, and info still shows what it had read. The fixture
// misbehaves inside fxhost's child process only.
#include "tools/imageio/PngFile.h"

#include "tests/support/ToolRun.h"
#include "tests/tools/SheetPixels.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

namespace {

using fx::test::Contains;
using fx::test::ToolRun;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// fxhost with the misbehaving fixture told where to fail.
ToolRun FaultyRun(const std::string& fault, const std::string& verb, const std::string& options)
{
    return fx::test::RunTool("/usr/bin/env", "FX_FIXTURE_FAULT=" + fault + " " + Quoted(FX_FXHOST) + " " + verb + " " +
            Quoted(FX_MISBEHAVING_FIXTURE) + " " + options);
}

std::string Out(const std::string& name)
{
    const std::string path = ::testing::TempDir() + "fxhost_guard_" + name;
    std::filesystem::remove_all(path);
    return path;
}

TEST(FxhostGuardTest, EveryVerbSurvivesACrashInAnyRequestAndNamesIt)
{
    struct Case {
        std::string fault;
        std::string verb;
        std::string options;
        std::string message;
    };
    const std::string render = "--size 16x9 --frames 2 --format png --out " + Quoted(Out("render"));
    const Case cases[] = {
        {"crash:0", "info", "", "the plug-in crashed in request 0 (GET_INFO): signal 11 (SIGSEGV"},
        {"crash:15", "info", "", "crashed in request 15 (GET_PARAMETER_TYPE) for parameter 0: signal 11 (SIGSEGV"},
        {"crash:18", "info", "", "crashed in request 18 (INSTANTIATE_GL): signal 11"},
        {"crash:17", "render", render, "crashed in request 17 (PROCESS_OPENGL): signal 11"},
        {"crash:8", "render", "--set Level=1 " + render, "crashed in request 8 (SET_PARAMETER) for parameter 0"},
        {"crash:8", "sheet", "--size 16x9 --warmup 0 --out " + Quoted(Out("sheet.png")), "request 8 (SET_PARAMETER)"},
        {"crash:19", "bench", "--sizes 16x9 --frames 1 --warmup 0", "crashed in request 19 (DEINSTANTIATE_GL)"},
        {"crash:2", "lifecycle", "--cycles 1 --frames 1 --size 16x9", "crashed in request 2 (DEINITIALISE)"},
        {"exit:17", "render", render, "the plug-in ended the process in request 17 (PROCESS_OPENGL) (exit code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault + " " + c.verb);
        const ToolRun run = FaultyRun(c.fault, c.verb, c.options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, "fxhost " + c.verb + ": " )) << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
}

TEST(FxhostGuardTest, InfoShowsWhatItHadReadBeforeTheCrash)
{
    const ToolRun run = FaultyRun("crash:15", "info", "");
    ASSERT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(Contains(run.out, "Name          Fixture Faulty\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Inputs        min 1, max 1\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Parameters    1 (display names asked with no instance)\n")) << run.out;

    const ToolRun early = FaultyRun("crash:34", "info", "");
    ASSERT_EQ(early.exitCode, 1) << early.err;
    EXPECT_TRUE(Contains(early.out, "ID            TBAD\n")) << early.out;
    EXPECT_TRUE(Contains(early.err, "request 34 (INITIALISE_V2)")) << early.err;
}

// The plug-in-wide answers come first, as a host scans: a plug-in that
// refuses to instantiate or crashes doing it still shows its parameter
// table, and either way info fails.
TEST(FxhostGuardTest, InfoFailsAlikeWhenInstantiationFailsAndStillShowsTheTable)
{
    const std::pair<const char*, const char*> cases[] = {
        {"fail:18", "fxhost info: the plug-in refused to instantiate (request 18 failed); the table was read without"},
        {"crash:18", "fxhost info: the plug-in crashed in request 18 (INSTANTIATE_GL): signal 11"},
    };
    for (const auto& [fault, message] : cases) {
        SCOPED_TRACE(fault);
        const ToolRun run = FaultyRun(fault, "info", "");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, message)) << run.err;
        EXPECT_TRUE(Contains(run.out, "Parameters    1 (display names asked with no instance)\n")) << run.out;
        EXPECT_TRUE(Contains(run.out, "\n0  Level  -  ")) << run.out;
    }
    const ToolRun noGl = FaultyRun("fail:18", "info", "--no-gl");
    EXPECT_EQ(noGl.exitCode, 0) << noGl.err;
}

TEST(FxhostGuardTest, AHangingRequestIsStoppedAtTheTimeLimit)
{
    const ToolRun render = FaultyRun("hang:17", "render", "--timeout 2 --size 16x9 --frames 1 --format png --out " +
            Quoted(Out("hang")));
    EXPECT_EQ(render.exitCode, 1);
    EXPECT_TRUE(Contains(render.err, "request 17 (PROCESS_OPENGL) did not finish within 2 s: the plug-in hangs there"))
        << render.err;

    const ToolRun info = FaultyRun("hang:45", "info", "--timeout 1.5");
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_TRUE(Contains(info.err, "request 45 (GET_PARAMETER_VISIBILITY) for parameter 0 did not finish within 1.5 s"))
        << info.err;
    EXPECT_TRUE(Contains(info.out, "Name          Fixture Faulty\n")) << info.out;

    const ToolRun bad = FaultyRun("none:0", "info", "--timeout soon");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(Contains(bad.err, "--timeout wants seconds from 0")) << bad.err;
}

// Past the limit, a request whose process keeps computing is slow, not
// hung: it gets ten times the limit, with a note, before it is stopped.
TEST(FxhostGuardTest, ASlowRequestIsToldFromAHungOne)
{
    const std::string options = "--size 16x9 --frames 1 --format png --quiet --out " + Quoted(Out("slow"));
    const ToolRun slow = FaultyRun("busy:17", "render", "--timeout 1 " + options);
    EXPECT_EQ(slow.exitCode, 0) << slow.err;
    EXPECT_TRUE(Contains(slow.err, "fxhost render: request 17 (PROCESS_OPENGL) has run past its limit of 1 s but "
                                   "keeps the processor busy: slow, not hung; it may take up to 10 s")) << slow.err;

    const ToolRun endless = FaultyRun("spin:17", "render", "--timeout 0.5 " + options);
    EXPECT_EQ(endless.exitCode, 1);
    EXPECT_TRUE(Contains(endless.err, "request 17 (PROCESS_OPENGL) was still computing after 5 s, 10 times the limit "
                                      "of 0.5 s: the plug-in is too slow there or loops without end")) << endless.err;
}

// A sheet that fails at a later cell, however it fails, keeps the cells it
// has in the file, the others crossed out.
TEST(FxhostGuardTest, ASheetKeepsWhatItRenderedWhenALaterCellFails)
{
    struct Case {
        std::string fault;
        std::string rows;
        std::string kept; // cells
        int renderedRows;
    };
    const Case cases[] = {
        {"fail:17@2", "", "1 of 3 cells", 0},                          // refused: kept at once
        {"crash:17@5", "--sweep Level --sweep Level ", "3 of 6 cells", 1}, // kept at the end of the first row
        {"hang:17@4", "--timeout 1 --sweep Level --sweep Level ", "3 of 6 cells", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string file = Out(c.fault.substr(0, c.fault.find(':'))) + "/sheet.png";
        const ToolRun run = FaultyRun(c.fault, "sheet", c.rows + "--warmup 0 --size 32x18 --out " + Quoted(file));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.out + run.err, "the sheet so far is in " + file + " (" + c.kept +
                                                    "; the others crossed out)")) << run.out << run.err;
        fx::imageio::RgbaImage sheet;
        std::string error;
        ASSERT_TRUE(fx::imageio::ReadPng(file, sheet, error)) << error;
        // The cross of a missing cell meets at its centre.
        const std::array<int, 4> crossed{200, 40, 40, 255};
        EXPECT_NE(fx::test::SheetCellCentre(sheet, 32, 18, 0, 0), crossed) << "the first cell was rendered";
        EXPECT_EQ(fx::test::SheetCellCentre(sheet, 32, 18, c.renderedRows, 2), crossed)
            << "the last cell of the failed row was not";
    }
}

TEST(FxhostGuardTest, APluginThatDrawsNothingPassesRenderAndLifecycleAlike)
{
    const ToolRun render = FaultyRun("none:0", "render", "--size 16x9 --frames 2 --format png --out " + Quoted(Out("empty")));
    EXPECT_EQ(render.exitCode, 0) << render.err;
    const ToolRun lifecycle = FaultyRun("none:0", "lifecycle", "--cycles 2 --frames 2 --size 16x9");
    EXPECT_EQ(lifecycle.exitCode, 0) << lifecycle.out << lifecycle.err;
    EXPECT_TRUE(Contains(lifecycle.out, "the plug-in drew nothing")) << lifecycle.out;
}

// The tool's own GLEW is private: a plug-in that never loads the shared
// GLEW it calls through crashes as in any host, and is told why.
TEST(FxhostGuardTest, APluginLeaningOnTheHostsGlLoadingIsReported)
{
    const ToolRun run = fx::test::RunTool(FX_FXHOST,
        "render " + Quoted(FX_SHARED_GLEW_FIXTURE) + " --size 16x9 --frames 1 --format png --out " + Quoted(Out("glew")));
    EXPECT_EQ(run.exitCode, 1);
    for (const char* part : {"crashed in request 18 (INSTANTIATE_GL): signal 11 (SIGSEGV", "at address 0, a null pointer",
             "calls GL through the shared GLEW library (libGLEW.so", "whose entry points it never loaded"})
        EXPECT_TRUE(Contains(run.err, part)) << part << " missing from:\n" << run.err;
}

} // namespace
