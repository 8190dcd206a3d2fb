// The plug-in's GL call stream in a steady frame, counted by entry point:
// a host that runs every layer's effects on one render thread pays for each
// call, and a state query can make a threaded driver wait for its worker.
// The budgets hold for the third frame of six and every one after it.
#include "tests/glcalls/GlCallCount.h"
#include "tests/plugin/PluginFixture.h"

#include "host/GlTestKit.h"
#include "tools/imageio/SyntheticPerformer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>

namespace fx::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 6;
// Counted from 0, so 2 is the third frame. Frames 0 and 1 must still render without error, but no
// budget applies to them.
constexpr int kFirstSteadyFrame = 2;

// The limits are inclusive upper bounds for one frame. The name also becomes the test's suffix, so
// it has to consist of characters GoogleTest accepts there.
struct Budget {
    const char* name;
    std::map<std::string, float> parameters;
    int calls;
    int stateQueries;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Budget's namespace.
void PrintTo(const Budget& budget, std::ostream* out)
{
    *out << budget.name;
}

// The kinds of the table in the README's performance section.
struct Kinds {
    // The groups do not add up to `calls`: glUseProgram, for example, raises only the total.
    int calls = 0, stateQueries = 0, activeTexture = 0, bindTexture = 0, bindFramebuffer = 0, uniforms = 0,
        draws = 0;
};

bool StartsWith(const std::string& name, const char* prefix)
{
    return name.rfind(prefix, 0) == 0;
}

bool Draws(const std::string& name)
{
    // Clears write pixels and so count as draws, glClearBufferfv included; glClearColor only sets
    // state.
    return StartsWith(name, "glDraw") || (StartsWith(name, "glClear") && name != "glClearColor") ||
        StartsWith(name, "glBlit");
}

Kinds Classify(const GlCallCount& count)
{
    Kinds kinds;
    for (const GlCall& call : count.Calls()) {
        const std::string& name = call.name;
        kinds.calls += 1;
        kinds.stateQueries += IsStateQuery(name) ? 1 : 0;
        kinds.activeTexture += name == "glActiveTexture" ? 1 : 0;
        kinds.bindTexture += name == "glBindTexture" ? 1 : 0;
        kinds.bindFramebuffer += name == "glBindFramebuffer" ? 1 : 0;
        // glGetUniformLocation matches neither prefix; it is counted as a state query instead.
        kinds.uniforms += StartsWith(name, "glUniform") || StartsWith(name, "glProgramUniform") ? 1 : 0;
        kinds.draws += Draws(name) ? 1 : 0;
    }
    return kinds;
}

class GlCallBudget : public GlPluginTest, public ::testing::WithParamInterface<Budget> {};

TEST_P(GlCallBudget, SteadyFrames)
{
    const Budget& budget = GetParam();
    auto output = host::GlFramebuffer::Create(kWidth, kHeight);
    ASSERT_TRUE(output.Valid());
    FFInstanceID instance = Host().InstantiateGl(Viewport(kWidth, kHeight));
    ASSERT_NE(instance, nullptr);
    // A fatal failure inside the helper returns only from the helper, so the macro is needed to
    // end the test as well.
    ASSERT_NO_FATAL_FAILURE(SetParameters(instance, budget.parameters));

    for (int frame = 0; frame < kFrames; ++frame) {
        // Time moves by 1/30 s per frame, so frame 2 runs at about 1.067 s and gets an input made
        // for that time.
        const double time = 1.0 + frame / 30.0;
        const auto input = host::GlTexture::CreateRgba8(kWidth, kHeight,
            imageio::SyntheticPerformer(kWidth, kHeight, time, 3));
        ASSERT_TRUE(input.Valid());
        output.Bind();
        glViewport(0, 0, kWidth, kHeight);
        ASSERT_EQ(Host().SetTime(instance, time), FF_SUCCESS);

        // Start and Stop enclose just the call into the plug-in. The texture set-up and glViewport
        // above go through the same counted entry points and would otherwise be charged to its
        // budget.
        GlCallCount count;
        count.Start();
        const FFResult result = Host().ProcessOpenGl(instance, input.Describe(), output.Fbo());
        count.Stop();
        // Checked after Stop, because a failed ASSERT leaves the test at once and would destroy
        // the counter while `active` still points to it.
        ASSERT_EQ(result, FF_SUCCESS) << "frame " << frame;
        if (frame < kFirstSteadyFrame)
            continue;

        const Kinds kinds = Classify(count);
        if (frame == kFirstSteadyFrame) {
            std::printf("  %-12s calls %4d | state queries %3d | glActiveTexture %3d | glBindTexture %3d | "
                        "glBindFramebuffer %3d | uniforms %3d | draws %3d\n",
                budget.name, kinds.calls, kinds.stateQueries, kinds.activeTexture, kinds.bindTexture,
                kinds.bindFramebuffer, kinds.uniforms, kinds.draws);
            for (const auto& [name, calls] : count.ByName())
                std::printf("    %-40s %4d\n", name.c_str(), calls);
        }
        // Without this, a counter that sees nothing would meet both budgets with zero calls.
        EXPECT_GT(kinds.draws, 0) << "frame " << frame << ": the counting sees the frame's draws";
        // Every query reads what the host hands over, before the frame's first draw.
        bool drawn = false;
        for (const GlCall& call : count.Calls()) {
            // The flag stays set from the first draw on: in the order query, draw, query, only the
            // last one fails.
            drawn = drawn || Draws(call.name);
            EXPECT_FALSE(drawn && IsStateQuery(call.name))
                << "frame " << frame << ": " << call.name << " after a draw, call " << call.index;
        }
        // Reaching the limit still passes: with a budget of 200, call 201 is the first too many.
        EXPECT_LE(kinds.calls, budget.calls) << "frame " << frame;
        EXPECT_LE(kinds.stateQueries, budget.stateQueries) << "frame " << frame;
    }
    EXPECT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS);
}

// Material: 3 Solid.
INSTANTIATE_TEST_SUITE_P(Frames, GlCallBudget,
    ::testing::Values(Budget{ "None", { { "Material", 0.0f } }, 200, 3 },
        Budget{ "SolidDebris", { { "Material", 3.0f }, { "Debris", 1.0f } }, 450, 3 }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace fx::test
