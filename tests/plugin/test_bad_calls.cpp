// Requests a careless or hostile host may send. Each must be answered with
// the failure code or a sane value, never a crash.
#include "tests/plugin/PluginFixture.h"

#include "host/GlTestKit.h"
#include "host/LogCounter.h"

#include <cmath>
#include <limits>

namespace fx::test {
namespace {

// Requests that must fail without a valid instance. The tests below send each one with a null id
// and with an unknown id, so a new per-instance code belongs here.
constexpr FFUInt32 kInstanceCodes[] = {
    FF_GET_PARAMETER_DISPLAY, FF_SET_PARAMETER, FF_GET_PARAMETER, FF_GET_INPUT_STATUS, FF_PROCESS_OPENGL,
    FF_DEINSTANTIATE_GL, FF_SET_TIME, FF_CONNECT, FF_DISCONNECT, FF_RESIZE, FF_SET_BEATINFO, FF_SET_HOSTINFO,
    FF_SET_SAMPLERATE, FF_GET_PARAMETER_EVENTS, FF_ENABLE_PLUGIN_CAP, FF_SET_PARAMETER_ELEMENT_VALUE,
};

TEST(BadCalls, InstanceRequestsWithoutAnInstanceFail)
{
    // A real struct with index 0, so that a failure comes from the missing instance and not from a
    // null argument.
    SetParameterStruct set{ 0, FFMixed{ 0 } };
    for (FFUInt32 code : kInstanceCodes) {
        EXPECT_EQ(Host().CallWithPointer(code, &set, nullptr).UIntValue, FF_FAIL) << "code " << code;
        EXPECT_EQ(Host().CallWithUInt(code, 0, nullptr).UIntValue, FF_FAIL) << "code " << code;
    }
}

TEST(BadCalls, UnknownInstanceIdsAreNotFollowed)
{
    // The address is readable but holds only an int. The plug-in has to recognise its own
    // instances rather than cast whatever id it is given.
    int notAnInstance = 42;
    for (FFUInt32 code : kInstanceCodes)
        EXPECT_EQ(Host().CallWithUInt(code, 0, &notAnInstance).UIntValue, FF_FAIL) << "code " << code;
    // The parameter count is a global query, answered without an instance elsewhere, yet an id
    // that is unknown must still make it fail.
    EXPECT_EQ(Host().CallWithUInt(FF_GET_NUM_PARAMETERS, 0, &notAnInstance).UIntValue, FF_FAIL);
}

TEST(BadCalls, UnknownCodesFail)
{
    // Small unassigned numbers are mixed with distant ones, up to the largest 32-bit value, to
    // catch a lookup that checks only part of the range.
    for (FFUInt32 code : { 24u, 25u, 30u, 52u, 99u, 1000u, 0xFFFFFFFFu })
        EXPECT_EQ(Host().CallWithUInt(code, 0).UIntValue, FF_FAIL) << "code " << code;
}

TEST(BadCalls, GlobalQueriesWithNullStructsOrIndicesOutOfRange)
{
    for (FFUInt32 code : { FF_GET_RANGE, FF_GET_PARAM_DISPLAY_NAME, FF_GET_PARAM_GROUP, FF_INSTANTIATE_GL })
        EXPECT_EQ(Host().CallWithPointer(code, nullptr).UIntValue, FF_FAIL) << "code " << code;
    // This request answers with a pointer, so its failure is a null pointer and not FF_FAIL.
    EXPECT_EQ(Host().CallWithPointer(FF_GET_PARAMETER_ELEMENT_NAME, nullptr).PointerValue, nullptr);
    EXPECT_EQ(Host().CallWithPointer(FF_GET_PARAMETER_ELEMENT_VALUE, nullptr).UIntValue, FF_FAIL);

    // 23 is written out here and in NullStructsAndIndicesOutOfRangeFail; a plug-in that gains a
    // parameter at that index needs both changed. The largest value catches a bounds check that
    // adds one, since the sum wraps to 0.
    for (FFUInt32 index : { 23u, 1000u, 0xFFFFFFFFu }) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Host().GetParameterName(index), std::nullopt);
        EXPECT_EQ(Host().GetParameterType(index), FF_FAIL);
        EXPECT_EQ(Host().GetParameterDefault(index), std::nullopt);
        EXPECT_EQ(Host().GetParameterRange(index), std::nullopt);
        EXPECT_EQ(Host().GetParameterVisibility(index), FF_FAIL);
        EXPECT_EQ(Host().GetElementCount(index), FF_FAIL);
    }
}

TEST(BadCalls, DisplayNameNeverOverrunsTheHostBuffer)
{
    // The name has 12 characters: 0 leaves no room at all, 5 must give "Motio", 12 fits exactly
    // with no room for a terminator, and 13 has one byte to spare.
    for (FFUInt32 size : { 0u, 1u, 5u, 12u, 13u }) {
        // The index is fixed, so moving "Motion Decay" in the parameter list breaks this test.
        const host::StringReply reply = Host().QueryParameterDisplayName(12, nullptr, size); // "Motion Decay"
        EXPECT_EQ(reply.result, FF_SUCCESS);
        EXPECT_FALSE(reply.wroteOutside) << "buffer of " << size;
        EXPECT_EQ(reply.text, std::string("Motion Decay").substr(0, size));
    }
}

// Gives each test a live instance, so that a refused call can be blamed on its argument and not on
// the instance.
class BadInstanceCalls : public GlPluginTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it makes the context current, which InstantiateGl
        // needs.
        GlPluginTest::SetUp();
        instance = Host().InstantiateGl(Viewport(32, 18));
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there may be no instance to release.
        if (instance) {
            EXPECT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS);
        }
    }
    FFInstanceID instance = nullptr;
};

TEST_F(BadInstanceCalls, NullStructsAndIndicesOutOfRangeFail)
{
    for (FFUInt32 code : { FF_SET_PARAMETER, FF_PROCESS_OPENGL, FF_SET_TIME, FF_RESIZE, FF_SET_BEATINFO,
                           FF_SET_HOSTINFO, FF_GET_PARAMETER_EVENTS })
        EXPECT_EQ(Host().CallWithPointer(code, nullptr, instance).UIntValue, FF_FAIL) << "code " << code;
    EXPECT_EQ(Host().SetParameter(instance, 23, 0.5f), FF_FAIL);
    EXPECT_EQ(Host().GetParameter(instance, 23), std::nullopt);
    EXPECT_EQ(Host().GetParameterDisplayText(instance, 23), std::nullopt);
    // The plug-in is expected to decline the top-left texture origin even on a live instance.
    EXPECT_EQ(Host().EnablePluginCapability(instance, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION), FF_FAIL);
}

TEST_F(BadInstanceCalls, NonFiniteClockValuesAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Host().SetTime(instance, nan), FF_FAIL);
    EXPECT_EQ(Host().SetTime(instance, -inf), FF_FAIL);
    // An ordinary time after the two refusals shows that they did not leave the clock stuck.
    EXPECT_EQ(Host().SetTime(instance, 12.5), FF_SUCCESS);
    // Each beat call has one bad field and one good one, so both fields need a check of their own.
    EXPECT_EQ(Host().SetBeatInfo(instance, std::nanf(""), 0.5f), FF_FAIL);
    EXPECT_EQ(Host().SetBeatInfo(instance, 128.0f, std::numeric_limits<float>::infinity()), FF_FAIL);
    EXPECT_EQ(Host().SetBeatInfo(instance, 128.0f, 0.25f), FF_SUCCESS);
}

TEST_F(BadInstanceCalls, FramesWithoutAUsableInputFailAndLeaveTheFramebufferAlone)
{
    auto output = host::GlFramebuffer::Create(32, 18);
    ASSERT_TRUE(output.Valid());
    output.Clear(0.25f, 0.5f, 0.75f, 1.0f);
    // Taken after the clear and compared at the end, so a refused frame that still clears or draws
    // is noticed even though it returned FF_FAIL.
    const auto before = output.ReadRgba8();

    // Each struct has a single defect: the first has a plausible size but handle 0, the second a
    // nonzero handle but an allocation of 0 x 0, by which a picture-to-allocation ratio would
    // divide by zero.
    FFGLTextureStruct noHandle{ 32, 18, 32, 18, 0 };
    FFGLTextureStruct zeroHardware{ 32, 18, 0, 0, 1 };
    output.Bind();
    // An empty input list and a list holding a null entry are separate cases: the second passes a
    // check on the count alone.
    EXPECT_EQ(Host().ProcessOpenGl(instance, std::vector<const FFGLTextureStruct*>{}, output.Fbo()), FF_FAIL);
    EXPECT_EQ(Host().ProcessOpenGl(instance, std::vector<const FFGLTextureStruct*>{ nullptr }, output.Fbo()), FF_FAIL);
    EXPECT_EQ(Host().ProcessOpenGl(instance, noHandle, output.Fbo()), FF_FAIL);
    EXPECT_EQ(Host().ProcessOpenGl(instance, zeroHardware, output.Fbo()), FF_FAIL);
    EXPECT_EQ(output.ReadRgba8(), before);
}

TEST_F(BadInstanceCalls, ZeroAndHugeViewportsAreSurvived)
{
    // A separate instance, because the fixture's own was made with a normal viewport; this one has
    // to start from 0 x 0.
    FFInstanceID zero = Host().InstantiateGl(Viewport(0, 0));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(Host().Resize(zero, Viewport(0, 0)), FF_SUCCESS);
    // As a signed 32-bit size this value reads as -1. It stays set for the first frame below, so
    // drawing is tested with it too.
    EXPECT_EQ(Host().Resize(zero, Viewport(0xFFFFFFFFu, 0xFFFFFFFFu)), FF_SUCCESS);

    auto input = host::GlTexture::CreateRgba8(16, 16, host::SolidPixels(16, 16, { 255, 0, 0, 255 }));
    auto output = host::GlFramebuffer::Create(16, 16);
    ASSERT_TRUE(input.Valid() && output.Valid());
    output.Bind();
    EXPECT_EQ(Host().ProcessOpenGl(zero, input.Describe(), output.Fbo()), FF_SUCCESS);
    // A viewport with no width and rows, or a 1-pixel strip, keeps drawing.
    for (const FFGLViewportStruct strip : { Viewport(0, 251), Viewport(1, 64) }) {
        EXPECT_EQ(Host().Resize(zero, strip), FF_SUCCESS);
        EXPECT_EQ(Host().ProcessOpenGl(zero, input.Describe(), output.Fbo()), FF_SUCCESS);
    }
    EXPECT_EQ(Host().DeinstantiateGl(zero), FF_SUCCESS);
}

TEST(BadCalls, InstantiateWithoutAGlContextFailsAndLaterSucceeds)
{
    // An earlier test may have left a context current on this thread, which would let the first
    // InstantiateGl succeed.
    host::ReleaseCurrentGlContext();
    const FFGLViewportStruct viewport{ 0, 0, 32, 18 };
    EXPECT_EQ(Host().InstantiateGl(viewport), nullptr);
    // A failure caused by a missing context must not make GL loading fail for good.
    std::string error;
    auto context = host::CreateHeadlessGlContext(error);
    ASSERT_TRUE(context) << error;
    // MakeCurrent is not called, so this relies on creation leaving the new context current.
    FFInstanceID instance = Host().InstantiateGl(viewport);
    EXPECT_NE(instance, nullptr);
    // Released here while the local context still exists; it goes at the end of the scope.
    if (instance) {
        EXPECT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS);
    }
}

TEST(BadCalls, TheHostLogIsNeverCalled)
{
    // The counter is reset before the callback goes in, and the callback before any instance
    // exists, so messages from set-up count as well.
    host::ResetLogCalls();
    ASSERT_TRUE(host::InstallCountingLogCallback(Plugin().SetLogCallback()));
    std::string error;
    auto context = host::CreateHeadlessGlContext(error);
    ASSERT_TRUE(context) << error;
    FFInstanceID instance = Host().InstantiateGl({ 0, 0, 32, 18 });
    ASSERT_NE(instance, nullptr);
    // Declared after context and therefore destroyed before it, so the GL objects still have their
    // context when they go.
    auto input = host::GlTexture::CreateRgba8(32, 18, host::SolidPixels(32, 18, { 10, 20, 30, 255 }));
    auto output = host::GlFramebuffer::Create(32, 18);
    output.Bind();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Host().ProcessOpenGl(instance, input.Describe(), output.Fbo()), FF_SUCCESS);
    // The results are ignored: an empty input list and an unknown index only provoke the failures
    // a plug-in would be tempted to log.
    Host().ProcessOpenGl(instance, std::vector<const FFGLTextureStruct*>{}, output.Fbo());
    Host().SetParameter(instance, 99, 1.0f);
    EXPECT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS);
    // Read after the instance is gone, so teardown is covered too; the last message is printed to
    // show what was logged.
    EXPECT_EQ(host::LogCallCount(), 0u) << host::LastLogMessage();
}

} // namespace
} // namespace fx::test
