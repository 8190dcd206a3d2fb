// The harness must pack every request exactly as the ABI says, or a test of
// the plug-in would judge it by a wrong host. A recording plugMain in this
// process sees the bytes each typed call sends and answers what a test sets.
#include "host/HostPlugin.h"
#include "host/Mixed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using fx::host::HostPlugin;

struct RecordedCall {
    FFUInt32 code = 0;
    std::uint64_t inputBits = 0; // all 8 bytes of the FFMixed
    FFInstanceID instance = nullptr;
    std::vector<unsigned char> record; // copy of the record the input pointed at
    // Code 17 only: the input descriptions, copied during the call.
    std::vector<FFGLTextureStruct> textures;
    std::vector<bool> textureWasNull;
};

RecordedCall lastCall;
FFMixed nextReply;
std::string displayNameToWrite;
FFUInt32 displayNameExtraBytes = 0; // written beyond maxToWrite, to fake an overrun
std::vector<ParamEventStruct> pendingEvents; // handed over by code 46 as the ABI says
FFUInt32 claimedEventCount = 0;              // what the count phase says, when not 0
FFUInt32 eventRoomGiven = 0;                 // the room the host gave in the second phase

std::size_t RecordSize(FFUInt32 code)
{
    switch (code) {
    case FF_SET_PARAMETER: return sizeof(SetParameterStruct);
    case FF_SET_TIME: return sizeof(double);
    case FF_SET_BEATINFO: return sizeof(SetBeatinfoStruct);
    case FF_SET_HOSTINFO: return sizeof(SetHostinfoStruct);
    case FF_RESIZE:
    case FF_INSTANTIATE_GL: return sizeof(FFGLViewportStruct);
    case FF_PROCESS_OPENGL: return sizeof(ProcessOpenGLStruct);
    case FF_GET_RANGE: return sizeof(GetRangeStruct);
    case FF_GET_PARAM_DISPLAY_NAME: return sizeof(GetStringStruct);
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: return sizeof(GetParameterElementNameStruct);
    default: return 0;
    }
}

FFMixed FF_CALL RecordingPlugMain(FFUInt32 code, FFMixed input, FFInstanceID instance)
{
    lastCall = RecordedCall{};
    lastCall.code = code;
    std::memcpy(&lastCall.inputBits, &input, sizeof input);
    lastCall.instance = instance;
    if (const std::size_t size = RecordSize(code); size && input.PointerValue) {
        const auto* bytes = static_cast<const unsigned char*>(input.PointerValue);
        lastCall.record.assign(bytes, bytes + size);
    }
    if (code == FF_PROCESS_OPENGL) {
        const auto* process = static_cast<const ProcessOpenGLStruct*>(input.PointerValue);
        for (FFUInt32 i = 0; i < process->numInputTextures; ++i) {
            lastCall.textureWasNull.push_back(process->inputTextures[i] == nullptr);
            lastCall.textures.push_back(process->inputTextures[i] ? *process->inputTextures[i] : FFGLTextureStruct{});
        }
    }
    if (code == FF_GET_PARAMETER_EVENTS) {
        auto* request = static_cast<GetParamEventsStruct*>(input.PointerValue);
        if (!request->events) {
            request->numEvents = claimedEventCount ? claimedEventCount : static_cast<FFUInt32>(pendingEvents.size());
        } else {
            eventRoomGiven = request->numEvents;
            request->numEvents = std::min(request->numEvents, static_cast<FFUInt32>(pendingEvents.size()));
            std::copy_n(pendingEvents.begin(), request->numEvents, request->events);
            pendingEvents.clear();
        }
    }
    if (code == FF_GET_PARAM_DISPLAY_NAME) {
        auto* request = static_cast<GetStringStruct*>(input.PointerValue);
        const std::size_t room = request->stringBuffer.maxToWrite + std::size_t{displayNameExtraBytes};
        std::memcpy(request->stringBuffer.address, displayNameToWrite.data(), std::min(room, displayNameToWrite.size()));
    }
    return nextReply;
}

template <typename Record>
Record RecordAs()
{
    Record record{};
    EXPECT_EQ(lastCall.record.size(), sizeof record);
    std::memcpy(&record, lastCall.record.data(), std::min(sizeof record, lastCall.record.size()));
    return record;
}

std::uint32_t BitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class HostCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nextReply = fx::host::MixedFromUInt(FF_SUCCESS);
        displayNameToWrite.clear();
        displayNameExtraBytes = 0;
        pendingEvents.clear();
        claimedEventCount = 0;
    }

    HostPlugin plugin{&RecordingPlugMain};
    FFInstanceID instance = reinterpret_cast<FFInstanceID>(std::uintptr_t{0x1234560});
};

TEST_F(HostCallsTest, IntegerRequestsCarryCodeValueAndInstance)
{
    struct Case {
        const char* what;
        std::function<void(const HostPlugin&, FFInstanceID)> call;
        FFUInt32 code;
        std::uint64_t input;
        bool withInstance;
    };
    const Case cases[] = {
        {"initialise", [](auto& p, auto) { p.Initialise(); }, 34, 0, false},
        {"de-initialise", [](auto& p, auto) { p.Deinitialise(); }, 2, 0, false},
        {"capability", [](auto& p, auto) { p.GetCapability(11); }, 10, 11, false},
        {"parameter count", [](auto& p, auto) { p.GetParameterCount(); }, 4, 0, false},
        {"parameter name", [](auto& p, auto) { p.GetParameterName(7); }, 5, 7, false},
        {"parameter type", [](auto& p, auto) { p.GetParameterType(3); }, 15, 3, false},
        {"parameter default", [](auto& p, auto) { p.GetParameterDefault(22); }, 6, 22, false},
        {"visibility", [](auto& p, auto i) { p.GetParameterVisibility(4, i); }, 45, 4, true},
        {"element count", [](auto& p, auto i) { p.GetElementCount(16, i); }, 31, 16, true},
        {"get parameter", [](auto& p, auto i) { p.GetParameter(i, 5); }, 9, 5, true},
        {"display text", [](auto& p, auto i) { p.GetParameterDisplayText(i, 6); }, 7, 6, true},
        {"input status", [](auto& p, auto i) { p.GetInputStatus(i, 1); }, 16, 1, true},
        {"sample rate", [](auto& p, auto i) { p.SetSampleRate(i, 48000); }, 40, 48000, true},
        {"enable capability", [](auto& p, auto i) { p.EnablePluginCapability(i, 16); }, 49, 16, true},
        {"de-instantiate", [](auto& p, auto i) { p.DeinstantiateGl(i); }, 19, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call(plugin, instance);
        EXPECT_EQ(lastCall.code, c.code);
        EXPECT_EQ(lastCall.inputBits, c.input); // all 8 bytes
        EXPECT_EQ(lastCall.instance, c.withInstance ? instance : nullptr);
    }
}

TEST_F(HostCallsTest, FloatsTravelAsTheirBitPatternBothWays)
{
    plugin.SetParameter(instance, 3, 0.65f);
    ASSERT_EQ(lastCall.code, FFUInt32{FF_SET_PARAMETER});
    const auto set = RecordAs<SetParameterStruct>();
    EXPECT_EQ(set.ParameterNumber, 3u);
    std::uint64_t valueBits = 0;
    std::memcpy(&valueBits, &set.NewParameterValue, sizeof valueBits);
    EXPECT_EQ(valueBits, BitsOf(0.65f)); // and nothing in the upper half

    nextReply = fx::host::MixedFromFloat(-360.5f);
    EXPECT_EQ(plugin.GetParameterDefault(1), -360.5f);
    EXPECT_EQ(plugin.GetParameter(instance, 1), -360.5f);
    EXPECT_EQ(plugin.GetElementValue(1, 2, instance), -360.5f);

    nextReply = fx::host::MixedFromUInt(FF_FAIL);
    EXPECT_FALSE(plugin.GetParameterDefault(1).has_value());
    EXPECT_FALSE(plugin.GetParameter(instance, 1).has_value());
}

TEST_F(HostCallsTest, RecordsArePassedByPointerWithTheirFieldsInPlace)
{
    plugin.SetTime(instance, 12.5);
    EXPECT_EQ(RecordAs<double>(), 12.5);

    plugin.SetBeatInfo(instance, 128.0f, 0.75f);
    const auto beat = RecordAs<SetBeatinfoStruct>();
    EXPECT_EQ(beat.bpm, 128.0f);
    EXPECT_EQ(beat.barPhase, 0.75f);

    plugin.Resize(instance, {1, 2, 640, 360});
    const auto viewport = RecordAs<FFGLViewportStruct>();
    EXPECT_EQ(viewport.x, 1u);
    EXPECT_EQ(viewport.y, 2u);
    EXPECT_EQ(viewport.width, 640u);
    EXPECT_EQ(viewport.height, 360u);

    plugin.GetElementName(9, 1, instance);
    const auto element = RecordAs<GetParameterElementNameStruct>();
    EXPECT_EQ(element.ParameterNumber, 9u);
    EXPECT_EQ(element.ElementNumber, 1u);
    EXPECT_EQ(lastCall.code, FFUInt32{FF_GET_PARAMETER_ELEMENT_NAME});
    EXPECT_EQ(lastCall.instance, instance);

    const FFGLTextureStruct input{100, 50, 128, 64, 7};
    plugin.ProcessOpenGl(instance, {&input, nullptr}, 42);
    ASSERT_EQ(lastCall.code, FFUInt32{FF_PROCESS_OPENGL});
    EXPECT_EQ(RecordAs<ProcessOpenGLStruct>().HostFBO, 42u);
    ASSERT_EQ(lastCall.textures.size(), 2u);
    EXPECT_EQ(lastCall.textures[0].Width, 100u);
    EXPECT_EQ(lastCall.textures[0].HardwareHeight, 64u);
    EXPECT_EQ(lastCall.textures[0].Handle, 7u);
    EXPECT_TRUE(lastCall.textureWasNull[1]);
}

TEST_F(HostCallsTest, ParameterEventsAreAskedInTwoPhasesAndCountedOnce)
{
    pendingEvents = {{3, 0x04}, {5, 0x01}};
    const std::vector<ParamEventStruct> events = plugin.GetParameterEvents(instance);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].ParameterNumber, 3u);
    EXPECT_EQ(events[0].eventFlags, 0x04u);
    EXPECT_EQ(events[1].ParameterNumber, 5u);
    EXPECT_EQ(lastCall.instance, instance);
    EXPECT_EQ(eventRoomGiven, 2u) << "room for as many as the count said";
    EXPECT_TRUE(plugin.GetParameterEvents(instance).empty());

    // A count beyond belief gets room for 1024; the events written are what counts.
    pendingEvents = {{1, 0x02}};
    claimedEventCount = 100000;
    EXPECT_EQ(plugin.GetParameterEvents(instance).size(), 1u);
    EXPECT_EQ(eventRoomGiven, 1024u);

    nextReply = fx::host::MixedFromUInt(FF_FAIL);
    pendingEvents = {{1, 0x02}};
    claimedEventCount = 0;
    EXPECT_TRUE(plugin.GetParameterEvents(instance).empty());
}

TEST_F(HostCallsTest, PointerAnswersTreatNullAndWidenedFailAsFailure)
{
    int object = 0;
    nextReply = fx::host::MixedFromPointer(&object);
    EXPECT_EQ(plugin.InstantiateGl({0, 0, 64, 32}), &object);
    EXPECT_EQ(RecordAs<FFGLViewportStruct>().height, 32u);
    EXPECT_EQ(lastCall.instance, nullptr);

    for (const std::uintptr_t failure : {std::uintptr_t{0}, std::uintptr_t{0xFFFFFFFFu}}) {
        nextReply = fx::host::MixedFromPointer(reinterpret_cast<void*>(failure));
        EXPECT_EQ(plugin.InstantiateGl({0, 0, 64, 32}), nullptr);
        EXPECT_FALSE(plugin.GetInfo().has_value());
        EXPECT_FALSE(plugin.GetExtendedInfo().has_value());
        EXPECT_FALSE(plugin.GetParameterName(0).has_value());
    }
}

TEST_F(HostCallsTest, InformationRecordKeepsIdBytesAndAnUnterminatedFullName)
{
    PluginInfoStruct info{2, 1, {'Q', 'X', '\0', '7'}, {}, FF_MIXER}; // a non-zero byte follows the name
    std::memcpy(info.PluginName, "ExactlySixteen!!", 16); // no room for a NUL
    nextReply = fx::host::MixedFromPointer(&info);
    const auto read = plugin.GetInfo();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->uniqueId, std::string("QX\0" "7", 4));
    EXPECT_EQ(read->name, "ExactlySixteen!!");
    EXPECT_EQ(read->raw.APIMajorVersion, 2u);
}

TEST_F(HostCallsTest, DisplayNameBufferIsBoundedTerminatedAndWatched)
{
    displayNameToWrite = "Motion Decay"; // written as many plug-ins write it: no NUL
    auto reply = plugin.QueryParameterDisplayName(12, instance);
    EXPECT_EQ(reply.result, FF_SUCCESS);
    EXPECT_EQ(reply.text, "Motion Decay");
    EXPECT_FALSE(reply.wroteOutside);
    const auto request = RecordAs<GetStringStruct>();
    EXPECT_EQ(request.parameterNumber, 12u);
    EXPECT_EQ(request.stringBuffer.maxToWrite, 255u);

    reply = plugin.QueryParameterDisplayName(12, instance, 6);
    EXPECT_EQ(reply.text, "Motion");
    EXPECT_FALSE(reply.wroteOutside);

    displayNameExtraBytes = 1; // one byte past the end, like a NUL written without room
    reply = plugin.QueryParameterDisplayName(12, instance, 6);
    EXPECT_TRUE(reply.wroteOutside);
    displayNameToWrite = std::string(300, 'x');
    EXPECT_FALSE(plugin.GetParameterDisplayName(12, instance).has_value()) << "an overrun is no answer";

    nextReply = fx::host::MixedFromUInt(FF_FAIL);
    displayNameExtraBytes = 0;
    EXPECT_FALSE(plugin.GetParameterDisplayName(12, instance).has_value());
}

TEST_F(HostCallsTest, DisplayTextIsReadAsASixteenCharacterField)
{
    static const char longText[] = "0.123456789012345678";
    nextReply = fx::host::MixedFromPointer(longText);
    EXPECT_EQ(plugin.GetParameterDisplayText(instance, 0), std::string(longText, 16));
}

} // namespace
