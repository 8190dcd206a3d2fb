// A host that renders from several GL contexts sharing nothing (one per
// output, say), each with instances of its own, frame after frame in turn.
// Every context keeps its own programs, pooled targets and queries; none of
// them grows with the number of switches; a context draws what it would
// draw alone; and a context that is left leaves nothing behind while the
// other goes on. The pass timing is on, so its queries are made too, and the
// effect's clock follows the host's.
#include "tests/plugin/PluginFixture.h"

#include "host/GlObjectCensus.h"
#include "host/GlTestKit.h"
#include "tools/imageio/SyntheticPerformer.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fx::host {

void PrintTo(const GlObjectCensus& census, std::ostream* out)
{
    *out << census.ToString();
}

} // namespace fx::host

namespace fx::test {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;

// One context as a host keeps it: its output, and one instance with debris,
// so the debris' programs and targets are in the count too.
struct HostOutput {
    std::unique_ptr<host::GlContext> context;
    host::GlFramebuffer output;
    FFInstanceID instance = nullptr;
    host::GlObjectCensus empty; // before the instance was made

    HostOutput() = default;
    HostOutput(const HostOutput&) = delete;
    HostOutput& operator=(const HostOutput&) = delete;
    // The host's objects go in their own context.
    ~HostOutput()
    {
        if (context && context->MakeCurrent())
            output.Reset();
    }

    void Start()
    {
        std::string error;
        context = host::CreateHeadlessGlContext(error);
        ASSERT_TRUE(context) << error;
        output = host::GlFramebuffer::Create(kWidth, kHeight);
        ASSERT_TRUE(output.Valid());
        empty = host::TakeGlObjectCensus();
        instance = Host().InstantiateGl({ 0, 0, kWidth, kHeight });
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(Host().SetParameter(instance, ParameterIndex("Material"), 3.0f), FF_SUCCESS); // Solid
        ASSERT_EQ(Host().SetParameter(instance, ParameterIndex("Debris"), 1.0f), FF_SUCCESS);
    }

    // Frame `frame` of the dancer, on the host clock.
    void Render(int frame)
    {
        ASSERT_TRUE(context->MakeCurrent());
        const double time = 1.0 + frame / 30.0;
        const auto input = host::GlTexture::CreateRgba8(kWidth, kHeight,
            imageio::SyntheticPerformer(kWidth, kHeight, time, 5));
        output.Bind();
        ASSERT_EQ(Host().SetTime(instance, time), FF_SUCCESS);
        ASSERT_EQ(Host().ProcessOpenGl(instance, input.Describe(), output.Fbo()), FF_SUCCESS) << "frame " << frame;
    }

    std::vector<std::uint8_t> Picture()
    {
        EXPECT_TRUE(context->MakeCurrent());
        return output.ReadRgba8();
    }

    host::GlObjectCensus Census()
    {
        EXPECT_TRUE(context->MakeCurrent());
        return host::TakeGlObjectCensus();
    }

    void Stop()
    {
        ASSERT_TRUE(context->MakeCurrent());
        EXPECT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS);
        instance = nullptr;
    }
};

TEST(GlContexts, TakingTurnsEachContextKeepsItsOwnObjectsAndDrawsWhatItWouldAlone)
{
    constexpr int kSwitches = 200;
    constexpr int kSettled = 12; // frames after which every object the frames need exists
    constexpr int kAfter = 6;    // frames of the second context after the first is left
    // Both are read as the plug-in loads, which the first instance below makes happen.
    setenv("FX_PASS_TIMES", "1", 1);
    setenv("FX_DEMO_CLOCK", "1", 1);

    HostOutput first, second;
    first.Start();
    second.Start();
    host::GlObjectCensus firstSettled, secondSettled;
    for (int frame = 0; frame < kSwitches; ++frame) {
        first.Render(frame);
        second.Render(frame);
        if (frame + 1 == kSettled) {
            firstSettled = first.Census();
            secondSettled = second.Census();
        }
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_EQ(first.Census(), firstSettled) << "first context, after " << kSettled << " frames and at the end";
    EXPECT_EQ(second.Census(), secondSettled) << "second context, after " << kSettled << " frames and at the end";
    EXPECT_GT(firstSettled.queries, first.empty.queries) << "the pass timing is on: the frames time their passes";

    // A third context, alone, with the same frames.
    HostOutput alone;
    alone.Start();
    for (int frame = 0; frame < kSwitches; ++frame)
        alone.Render(frame);
    const std::vector<std::uint8_t> picture = alone.Picture();
    EXPECT_EQ(first.Picture(), picture);
    EXPECT_EQ(second.Picture(), picture);

    // The first context is left: nothing of the plug-in stays in it, and the
    // second goes on drawing what the lone context draws.
    first.Stop();
    EXPECT_EQ(first.Census(), first.empty);
    for (int frame = kSwitches; frame < kSwitches + kAfter; ++frame) {
        second.Render(frame);
        alone.Render(frame);
    }
    EXPECT_EQ(second.Picture(), alone.Picture());
    EXPECT_EQ(second.Census(), secondSettled);
    second.Stop();
    EXPECT_EQ(second.Census(), second.empty);
    alone.Stop();
}

} // namespace
} // namespace fx::test
