// fxhost validate, run as a user runs it: a fixture that breaks one rule
// fails that check and no other, with a message naming the rule, the
// request and the frame; plug-ins of other styles go through every check
// without the tool crashing or hanging; the reports and options hold.
#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fx::test::Contains;
using fx::test::ToolRun;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

ToolRun Validate(const std::string& plugin, const std::string& options, const std::string& environment = "")
{
    return fx::test::RunTool("/usr/bin/env", environment + " " + Quoted(FX_FXHOST) + " validate " + Quoted(plugin) +
            " " + options);
}

// The checks the text report says failed, by name.
std::vector<std::string> FailedChecks(const std::string& report)
{
    std::vector<std::string> failed;
    const std::regex line(R"(^  FAIL  ([a-z0-9-]+) )");
    std::istringstream lines(report);
    std::string text;
    std::smatch match;
    while (std::getline(lines, text))
        if (std::regex_search(text, match, line))
            failed.push_back(match[1]);
    return failed;
}

std::string FailureLine(const std::string& report, const std::string& check)
{
    std::istringstream lines(report);
    std::string text;
    while (std::getline(lines, text))
        if (text.rfind("  FAIL  " + check + " ", 0) == 0)
            return text;
    return {};
}

struct Breach {
    const char* rule;      // FX_FIXTURE_BREAK
    const char* check;     // the one check that must fail
    const char* request;   // named in its message
    const char* where;     // the frame or moment, named in its message
    const char* options;   // beyond the strictness
};

void PrintTo(const Breach& breach, std::ostream* out) { *out << breach.rule; }

class FxhostValidateBreaches : public ::testing::TestWithParam<Breach> {};

// Strict enough for every check to run, on small frames and no size above
// 320x180, so each run is quick; the size and cost rules that need more
// are run with what they need only.
constexpr const char* kSmall = "--strictness 8 --seed 1 --max-size 320x180";

TEST_P(FxhostValidateBreaches, FailItsCheckAndNoOther)
{
    const Breach& breach = GetParam();
    const ToolRun run = Validate(FX_RULE_BREAKER_FIXTURE, breach.options, std::string("FX_FIXTURE_BREAK=") + breach.rule);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(FailedChecks(run.out), std::vector<std::string>{breach.check}) << run.out;
    const std::string line = FailureLine(run.out, breach.check);
    EXPECT_TRUE(Contains(line, "rule \"")) << line;
    EXPECT_TRUE(Contains(line, breach.request)) << line;
    EXPECT_TRUE(Contains(line, breach.where)) << line;
    EXPECT_TRUE(Contains(run.out, std::string("--only ") + breach.check)) << "a command to run it again\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P(EveryRule, FxhostValidateBreaches,
    ::testing::Values(
        Breach{"bad-id", "info", "request 0 (GET_INFO)", "no instance: the ID", kSmall},
        Breach{"default-outside-range", "parameter-table", "request 6 (GET_PARAMETER_DEFAULT) for parameter 0",
            "the default 1.5 lies outside its range 0 .. 1", kSmall},
        Breach{"readback", "parameter-values", "request 9 (GET_PARAMETER) for parameter 0", "before its first frame",
            kSmall},
        Breach{"global-gl", "global-queries", "the global queries", "a GL context current", kSmall},
        Breach{"leaks-framebuffer", "lifecycle-objects", "request 19 (DEINSTANTIATE_GL)", "cycle 1", kSmall},
        Breach{"leaks-memory", "lifecycle-memory", "request 19 (DEINSTANTIATE_GL)", "after cycle 11", kSmall},
        Breach{"texture-bound", "gl-state", "request 17 (PROCESS_OPENGL)", "frame 1 at 160x90: GL_TEXTURE_BINDING_2D",
            kSmall},
        Breach{"gl-error", "gl-errors", "request 46 (GET_PARAMETER_EVENTS)", "frame 1 at 160x90: GL error 0x0500",
            kSmall},
        Breach{"outside-viewport", "output-viewport", "request 17 (PROCESS_OPENGL)", "frame 1 at 160x90, viewport at",
            kSmall},
        Breach{"straight-colour", "output-premultiplied", "request 17 (PROCESS_OPENGL)", "frame 1 at 160x90", kSmall},
        Breach{"nan", "output-finite", "request 17 (PROCESS_OPENGL)", "frame 1 at 160x90 in an RGBA32F", kSmall},
        Breach{"shared-state", "output-repeatable", "request 17 (PROCESS_OPENGL)", "a third instance like the first",
            kSmall},
        Breach{"padding", "output-input-size", "request 17 (PROCESS_OPENGL)", "inputs in 384x244 textures", kSmall},
        Breach{"multisample", "framebuffer-kinds", "request 17 (PROCESS_OPENGL)", "4xMS framebuffer", kSmall},
        Breach{"one-context", "two-contexts", "request 17 (PROCESS_OPENGL)", "context 2 of 2, frame 1", kSmall},
        Breach{"tiny", "sizes", "crashed in request 18 (INSTANTIATE_GL)", "instantiating at 1x1", kSmall},
        Breach{"huge", "huge-size", "crashed in request 23 (RESIZE)", "resizing to 7680x4320",
            "--strictness 6 --only sizes-and-time"},
        Breach{"resizes", "resize-every-frame", "crashed in request 17 (PROCESS_OPENGL)", "frame 5 at", kSmall},
        Breach{"time-backwards", "host-time", "crashed in request 20 (SET_TIME)", "the clock going backwards, frame 2",
            kSmall},
        Breach{"nan-parameter", "parameter-extremes", "crashed in request 8 (SET_PARAMETER) for parameter 0",
            "parameter 0 (Level) at nan", kSmall},
        Breach{"value-churn", "parameter-random", "crashed in request 8 (SET_PARAMETER) for parameter 0",
            "random values, frame 13", kSmall},
        Breach{"long-text", "text-parameters", "crashed in request 8 (SET_PARAMETER) for parameter 1",
            "parameter 1 (Label) 64 KiB long", kSmall},
        Breach{"null-struct", "request-storm", "crashed in request 41 (GET_RANGE)", "of the storm: request 41",
            kSmall},
        Breach{"slow", "cost", "request 17 (PROCESS_OPENGL)", "above --max-frame-ms 100",
            "--only cost --max-frame-ms 100"}),
    [](const auto& test) {
        std::string name = test.param.rule;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

TEST(FxhostValidateTest, AFixtureThatKeepsEveryRulePassesAtEveryStrictness)
{
    for (const char* strictness : {"1", "5", "10"}) {
        const ToolRun run = Validate(FX_RULE_BREAKER_FIXTURE, std::string("--max-size 320x180 --strictness ") + strictness);
        EXPECT_EQ(run.exitCode, 0) << strictness << '\n' << run.out << run.err;
        EXPECT_TRUE(FailedChecks(run.out).empty()) << run.out;
        EXPECT_TRUE(Contains(run.out, "the plug-in passed")) << run.out;
    }
}

// Other authors' plug-ins: each check ends in a verdict (a rule they break
// is said, with the command to run it again), and the tool itself never
// crashes or hangs.
TEST(FxhostValidateTest, PluginsOfOtherStylesGoThroughEveryCheck)
{
    struct Plugin {
        const char* path;
        const char* environment;
    };
    const Plugin plugins[] = {
        {FX_MIXER_FIXTURE, ""},
        {FX_SOURCE_FIXTURE, ""},
        {FX_ODD_FIXTURE, ""},
        {FX_MISBEHAVING_FIXTURE, ""},                       // draws nothing
        {FX_MISBEHAVING_FIXTURE, "FX_FIXTURE_FAULT=busy:17@2"}, // one slow frame
    };
    for (const Plugin& plugin : plugins) {
        SCOPED_TRACE(std::string(plugin.path) + " " + plugin.environment);
        const ToolRun run = Validate(plugin.path, kSmall, plugin.environment);
        ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err;
        EXPECT_TRUE(Contains(run.out, "\nsummary: ")) << run.out;
        EXPECT_FALSE(Contains(run.err, "unexpected error")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '['), 25) << "a progress line per check\n" << run.err;
        for (const std::string& check : FailedChecks(run.out)) {
            EXPECT_TRUE(Contains(FailureLine(run.out, check), "rule \"")) << check;
            EXPECT_TRUE(Contains(run.out, "--seed 1 --max-size 320x180 --only " + check)) << check;
        }
    }
}

TEST(FxhostValidateTest, AHangFailsItsCheckAndTheRunGoesOn)
{
    const ToolRun run = Validate(FX_MISBEHAVING_FIXTURE, "--only gl-state,output-premultiplied --timeout 1",
        "FX_FIXTURE_FAULT=hang:17");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(FailedChecks(run.out), (std::vector<std::string>{"gl-state", "output-premultiplied"})) << run.out;
    EXPECT_TRUE(Contains(FailureLine(run.out, "gl-state"), "request 17 (PROCESS_OPENGL) did not finish within 1 s"))
        << run.out;
    EXPECT_TRUE(Contains(FailureLine(run.out, "gl-state"), "frame 1 at 160x90")) << run.out;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(FxhostValidateTest, WritesJsonAndJunitReports)
{
    const std::string json = ::testing::TempDir() + "fxhost_validate_report.json";
    const std::string junit = ::testing::TempDir() + "fxhost_validate_report.xml";
    std::filesystem::remove(json);
    std::filesystem::remove(junit);
    const ToolRun run = Validate(FX_RULE_BREAKER_FIXTURE,
        "--seed 42 --only identity-and-parameters --skip exports --report " + Quoted(json) + " --junit " + Quoted(junit),
        "FX_FIXTURE_BREAK=readback");
    ASSERT_EQ(run.exitCode, 1) << run.err;
    const std::string report = ReadFile(json);
    EXPECT_TRUE(Contains(report, "\"seed\": 42,")) << report;
    EXPECT_TRUE(Contains(report, "\"passed\": false,")) << report;
    EXPECT_TRUE(Contains(report, "\"summary\": {\"passed\": 3, \"failed\": 1, \"skipped\": 21,")) << report;
    EXPECT_TRUE(Contains(report, "{\"name\": \"parameter-values\", \"group\": \"identity-and-parameters\"")) << report;
    EXPECT_TRUE(Contains(report, "\"outcome\": \"fail\"")) << report;
    EXPECT_TRUE(Contains(report, "\"replay\": \"fxhost validate '")) << report;
    EXPECT_TRUE(Contains(report, "{\"name\": \"exports\", \"group\": \"identity-and-parameters\", ")) << report;
    const std::string xml = ReadFile(junit);
    EXPECT_TRUE(Contains(xml, "<testsuites name=\"fxhost validate\" tests=\"25\" failures=\"1\" skipped=\"21\"")) << xml;
    EXPECT_TRUE(Contains(xml, "<testcase classname=\"identity-and-parameters\" name=\"parameter-values\"")) << xml;
    EXPECT_TRUE(Contains(xml, "<failure message=\"rule &quot;")) << xml;
    EXPECT_TRUE(Contains(xml, "<skipped message=\"not chosen (--only, --skip)\"/>")) << xml;
    EXPECT_TRUE(Contains(run.err, "seed 42")) << run.err;
}

TEST(FxhostValidateTest, StrictnessChoosesTheChecks)
{
    const ToolRun low = Validate(FX_RULE_BREAKER_FIXTURE, "--strictness 1 --max-size 320x180");
    EXPECT_EQ(low.exitCode, 0) << low.err;
    EXPECT_TRUE(Contains(low.out, "  skip  request-storm         runs from strictness 8")) << low.out;
    EXPECT_TRUE(Contains(low.out, "  pass  gl-state ")) << low.out;
    EXPECT_TRUE(Contains(low.out, "summary: 6 passed, 0 failed, 19 skipped")) << low.out;
}

TEST(FxhostValidateTest, RefusesBadCommandLinesAndUnreadablePlugins)
{
    struct Case {
        std::string plugin;
        std::string options;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {FX_RULE_BREAKER_FIXTURE, "--only no-such-check", 2, "no check or group is called 'no-such-check'"},
        {FX_RULE_BREAKER_FIXTURE, "--skip nothing", 2, "no check or group is called 'nothing'"},
        {FX_RULE_BREAKER_FIXTURE, "--strictness 11", 2, "--strictness"},
        {FX_RULE_BREAKER_FIXTURE, "--max-frame-ms fast", 2, "--max-frame-ms wants a number of 0 or more"},
        {"/no/such/plugin.so", "", 1, "cannot read plug-in '/no/such/plugin.so'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const ToolRun run = Validate(c.plugin, c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
}

} // namespace
