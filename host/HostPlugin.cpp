#include "host/HostPlugin.h"

#include "host/Mixed.h"
#include "host/PluginLibrary.h"

#include <algorithm>
#include <cstring>

namespace fx::host {
namespace {

// Plug-in strings are NUL-terminated; a limit keeps a broken one from
// running the host through memory.
constexpr std::size_t kMaxPluginString = 4096;
// What a host reads of a display text (code 7): a 16-byte field.
constexpr std::size_t kDisplayTextField = 16;
// More pending parameter events than this are not believed: the count is garbage.
constexpr FFUInt32 kMaxParameterEvents = 1024;
// Bytes behind a string buffer that the host watches for overruns.
constexpr std::size_t kOverrunGuard = 16;
constexpr unsigned char kGuardByte = 0xA5;

std::optional<std::string> CopyPluginString(FFMixed answer, std::size_t limit = kMaxPluginString)
{
    if (IsFailurePointer(answer.PointerValue))
        return std::nullopt;
    const char* text = static_cast<const char*>(answer.PointerValue);
    return std::string(text, strnlen(text, limit));
}

std::optional<float> FloatUnlessFailed(FFMixed answer)
{
    if (answer.UIntValue == FF_FAIL)
        return std::nullopt;
    return FloatFromMixed(answer);
}

} // namespace

HostPlugin::HostPlugin(FFPlugMainFunc plugMain) : plugMain_(plugMain) {}

HostPlugin::HostPlugin(const PluginLibrary& library) : plugMain_(library.PlugMain()) {}

FFMixed HostPlugin::Call(FFUInt32 code, FFMixed input, FFInstanceID instance) const
{
    if (!observer_)
        return plugMain_(code, input, instance);
    observer_->Entering(code, input, instance);
    const FFMixed answer = plugMain_(code, input, instance);
    observer_->Returned();
    return answer;
}

FFMixed HostPlugin::CallWithUInt(FFUInt32 code, FFUInt32 value, FFInstanceID instance) const
{
    return Call(code, MixedFromUInt(value), instance);
}

FFMixed HostPlugin::CallWithPointer(FFUInt32 code, const void* pointer, FFInstanceID instance) const
{
    return Call(code, MixedFromPointer(pointer), instance);
}

std::optional<PluginInfo> HostPlugin::GetInfo() const
{
    const FFMixed answer = CallWithUInt(FF_GET_INFO, 0);
    if (IsFailurePointer(answer.PointerValue))
        return std::nullopt;
    PluginInfo info;
    std::memcpy(&info.raw, answer.PointerValue, sizeof info.raw);
    info.uniqueId.assign(info.raw.PluginUniqueID, sizeof info.raw.PluginUniqueID);
    info.name.assign(info.raw.PluginName, strnlen(info.raw.PluginName, sizeof info.raw.PluginName));
    return info;
}

std::optional<PluginExtendedInfo> HostPlugin::GetExtendedInfo() const
{
    const FFMixed answer = CallWithUInt(FF_GET_EXTENDED_INFO, 0);
    if (IsFailurePointer(answer.PointerValue))
        return std::nullopt;
    PluginExtendedInfoStruct raw{};
    std::memcpy(&raw, answer.PointerValue, sizeof raw);
    PluginExtendedInfo info;
    info.majorVersion = raw.PluginMajorVersion;
    info.minorVersion = raw.PluginMinorVersion;
    if (raw.Description)
        info.description.assign(raw.Description, strnlen(raw.Description, kMaxPluginString));
    if (raw.About)
        info.about.assign(raw.About, strnlen(raw.About, kMaxPluginString));
    info.extendedDataSize = raw.FreeFrameExtendedDataSize;
    return info;
}

FFResult HostPlugin::Initialise() const { return CallWithUInt(FF_INITIALISE_V2, 0).UIntValue; }

FFResult HostPlugin::Deinitialise() const { return CallWithUInt(FF_DEINITIALISE, 0).UIntValue; }

FFUInt32 HostPlugin::GetCapability(FFUInt32 capability) const
{
    return CallWithUInt(FF_GET_PLUGIN_CAPS, capability).UIntValue;
}

FFUInt32 HostPlugin::GetParameterCount() const { return CallWithUInt(FF_GET_NUM_PARAMETERS, 0).UIntValue; }

std::optional<std::string> HostPlugin::GetParameterName(FFUInt32 index) const
{
    return CopyPluginString(CallWithUInt(FF_GET_PARAMETER_NAME, index));
}

FFUInt32 HostPlugin::GetParameterType(FFUInt32 index) const
{
    return CallWithUInt(FF_GET_PARAMETER_TYPE, index).UIntValue;
}

std::optional<float> HostPlugin::GetParameterDefault(FFUInt32 index) const
{
    return FloatUnlessFailed(CallWithUInt(FF_GET_PARAMETER_DEFAULT, index));
}

std::optional<std::string> HostPlugin::GetParameterDefaultText(FFUInt32 index) const
{
    return CopyPluginString(CallWithUInt(FF_GET_PARAMETER_DEFAULT, index));
}

std::optional<RangeStruct> HostPlugin::GetParameterRange(FFUInt32 index, FFInstanceID instance) const
{
    GetRangeStruct request{};
    request.parameterNumber = index;
    if (CallWithPointer(FF_GET_RANGE, &request, instance).UIntValue != FF_SUCCESS)
        return std::nullopt;
    return request.range;
}

FFUInt32 HostPlugin::GetParameterVisibility(FFUInt32 index, FFInstanceID instance) const
{
    return CallWithUInt(FF_GET_PARAMETER_VISIBILITY, index, instance).UIntValue;
}

FFUInt32 HostPlugin::GetElementCount(FFUInt32 index, FFInstanceID instance) const
{
    return CallWithUInt(FF_GET_NUM_PARAMETER_ELEMENTS, index, instance).UIntValue;
}

std::optional<std::string> HostPlugin::GetElementName(FFUInt32 index, FFUInt32 element, FFInstanceID instance) const
{
    const GetParameterElementNameStruct request{index, element};
    return CopyPluginString(CallWithPointer(FF_GET_PARAMETER_ELEMENT_NAME, &request, instance));
}

std::optional<float> HostPlugin::GetElementValue(FFUInt32 index, FFUInt32 element, FFInstanceID instance) const
{
    const GetParameterElementValueStruct request{index, element};
    return FloatUnlessFailed(CallWithPointer(FF_GET_PARAMETER_ELEMENT_VALUE, &request, instance));
}

StringReply HostPlugin::QueryParameterDisplayName(FFUInt32 index, FFInstanceID instance, FFUInt32 maxToWrite) const
{
    std::vector<unsigned char> buffer(std::size_t{maxToWrite} + kOverrunGuard, kGuardByte);
    std::fill_n(buffer.begin(), maxToWrite, 0);

    GetStringStruct request{};
    request.parameterNumber = index;
    request.stringBuffer.address = reinterpret_cast<char*>(buffer.data());
    request.stringBuffer.maxToWrite = maxToWrite;

    StringReply reply;
    reply.result = CallWithPointer(FF_GET_PARAM_DISPLAY_NAME, &request, instance).UIntValue;
    reply.wroteOutside =
        std::any_of(buffer.begin() + maxToWrite, buffer.end(), [](unsigned char byte) { return byte != kGuardByte; });
    const auto written = std::find(buffer.begin(), buffer.begin() + maxToWrite, 0);
    reply.text.assign(buffer.begin(), written);
    return reply;
}

std::optional<std::string> HostPlugin::GetParameterDisplayName(FFUInt32 index, FFInstanceID instance) const
{
    StringReply reply = QueryParameterDisplayName(index, instance);
    if (reply.result != FF_SUCCESS || reply.wroteOutside)
        return std::nullopt;
    return std::move(reply.text);
}

FFInstanceID HostPlugin::InstantiateGl(const FFGLViewportStruct& viewport) const
{
    const FFMixed answer = CallWithPointer(FF_INSTANTIATE_GL, &viewport);
    return IsFailurePointer(answer.PointerValue) ? nullptr : answer.PointerValue;
}

FFResult HostPlugin::DeinstantiateGl(FFInstanceID instance) const
{
    return CallWithUInt(FF_DEINSTANTIATE_GL, 0, instance).UIntValue;
}

FFResult HostPlugin::SetParameter(FFInstanceID instance, FFUInt32 index, float value) const
{
    SetParameterStruct request{};
    request.ParameterNumber = index;
    request.NewParameterValue = MixedFromFloat(value);
    return CallWithPointer(FF_SET_PARAMETER, &request, instance).UIntValue;
}

FFResult HostPlugin::SetParameterText(FFInstanceID instance, FFUInt32 index, const std::string& text) const
{
    SetParameterStruct request{};
    request.ParameterNumber = index;
    request.NewParameterValue = MixedFromPointer(text.c_str());
    return CallWithPointer(FF_SET_PARAMETER, &request, instance).UIntValue;
}

std::optional<float> HostPlugin::GetParameter(FFInstanceID instance, FFUInt32 index) const
{
    return FloatUnlessFailed(CallWithUInt(FF_GET_PARAMETER, index, instance));
}

std::optional<std::string> HostPlugin::GetParameterDisplayText(FFInstanceID instance, FFUInt32 index) const
{
    return CopyPluginString(CallWithUInt(FF_GET_PARAMETER_DISPLAY, index, instance), kDisplayTextField);
}

FFUInt32 HostPlugin::GetInputStatus(FFInstanceID instance, FFUInt32 channel) const
{
    return CallWithUInt(FF_GET_INPUT_STATUS, channel, instance).UIntValue;
}

FFResult HostPlugin::SetTime(FFInstanceID instance, double seconds) const
{
    return CallWithPointer(FF_SET_TIME, &seconds, instance).UIntValue;
}

FFResult HostPlugin::SetBeatInfo(FFInstanceID instance, float bpm, float barPhase) const
{
    const SetBeatinfoStruct request{bpm, barPhase};
    return CallWithPointer(FF_SET_BEATINFO, &request, instance).UIntValue;
}

FFResult HostPlugin::SetHostInfo(FFInstanceID instance, const char* name, const char* version) const
{
    const SetHostinfoStruct request{name, version};
    return CallWithPointer(FF_SET_HOSTINFO, &request, instance).UIntValue;
}

FFResult HostPlugin::SetSampleRate(FFInstanceID instance, FFUInt32 hertz) const
{
    return CallWithUInt(FF_SET_SAMPLERATE, hertz, instance).UIntValue;
}

FFResult HostPlugin::EnablePluginCapability(FFInstanceID instance, FFUInt32 capability) const
{
    return CallWithUInt(FF_ENABLE_PLUGIN_CAP, capability, instance).UIntValue;
}

FFResult HostPlugin::Resize(FFInstanceID instance, const FFGLViewportStruct& viewport) const
{
    return CallWithPointer(FF_RESIZE, &viewport, instance).UIntValue;
}

std::vector<ParamEventStruct> HostPlugin::GetParameterEvents(FFInstanceID instance) const
{
    GetParamEventsStruct request{};
    if (CallWithPointer(FF_GET_PARAMETER_EVENTS, &request, instance).UIntValue != FF_SUCCESS ||
        request.numEvents == 0)
        return {};
    std::vector<ParamEventStruct> events(std::min(request.numEvents, kMaxParameterEvents));
    request.numEvents = static_cast<FFUInt32>(events.size());
    request.events = events.data();
    if (CallWithPointer(FF_GET_PARAMETER_EVENTS, &request, instance).UIntValue != FF_SUCCESS)
        return {};
    events.resize(std::min<std::size_t>(request.numEvents, events.size()));
    return events;
}

FFResult HostPlugin::ProcessOpenGl(FFInstanceID instance, const std::vector<const FFGLTextureStruct*>& inputs,
    FFUInt32 hostFbo) const
{
    // The record holds non-const pointers, and a plug-in may scribble on what
    // it gets: hand it copies so the caller's descriptions stay as they were.
    std::vector<FFGLTextureStruct> copies(inputs.size());
    std::vector<FFGLTextureStruct*> pointers(inputs.size(), nullptr);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i]) {
            copies[i] = *inputs[i];
            pointers[i] = &copies[i];
        }
    }
    ProcessOpenGLStruct request{};
    request.numInputTextures = static_cast<FFUInt32>(pointers.size());
    request.inputTextures = pointers.empty() ? nullptr : pointers.data();
    request.HostFBO = hostFbo;
    return CallWithPointer(FF_PROCESS_OPENGL, &request, instance).UIntValue;
}

FFResult HostPlugin::ProcessOpenGl(FFInstanceID instance, const FFGLTextureStruct& input, FFUInt32 hostFbo) const
{
    return ProcessOpenGl(instance, std::vector<const FFGLTextureStruct*>{&input}, hostFbo);
}

} // namespace fx::host
