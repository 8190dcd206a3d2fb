// A minimal FFGL plug-in for the harness tests: fixed answers, no GL. It
// calls the host's log once when the log is installed, so the tests can see
// the counting callback really gets wired through.
#include "ffgl/FFGLTypes.h"

#include <cstring>

namespace {

const PluginInfoStruct kInfo = {2, 1, {'T', 'F', 'I', 'X'}, "Fixture", FF_EFFECT};
const PluginExtendedInfoStruct kExtendedInfo = {3, 7, "fixture for tests", "", 0, nullptr};

struct Parameter {
    const char* name;
    const char* displayName;
    FFUInt32 type;
    float defaultValue;
    RangeStruct range;
};
const Parameter kParameters[] = {
    {"Amount_Long", "Amount Long", FF_TYPE_STANDARD, 0.25f, {0.0f, 4.0f}},
    {"Mode", "Mode", FF_TYPE_OPTION, 1.0f, {0.0f, 1.0f}},
};
constexpr FFUInt32 kParameterCount = 2;
const char* const kModeLabels[] = {"Off", "On"};

int instanceToken; // its address is the one instance id we hand out

FFMixed Answer(FFUInt32 value)
{
    FFMixed mixed;
    mixed.PointerValue = nullptr;
    mixed.UIntValue = value;
    return mixed;
}

FFMixed Answer(const void* pointer)
{
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

FFMixed AnswerFloat(float value)
{
    FFUInt32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Answer(bits);
}

FFMixed Fail() { return Answer(FF_FAIL); }

} // namespace

FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance)
{
    const FFUInt32 index = input.UIntValue;
    switch (code) {
    case FF_GET_INFO: return Answer(&kInfo);
    case FF_GET_EXTENDED_INFO: return Answer(&kExtendedInfo);
    case FF_INITIALISE_V2:
    case FF_DEINITIALISE: return Answer(FF_SUCCESS);
    case FF_GET_PLUGIN_CAPS:
        return Answer(index == FF_CAP_MINIMUM_INPUT_FRAMES || index == FF_CAP_MAXIMUM_INPUT_FRAMES ? 1u : 0u);
    case FF_GET_NUM_PARAMETERS: return Answer(kParameterCount);
    case FF_GET_PARAMETER_NAME: return index < kParameterCount ? Answer(kParameters[index].name) : Answer(nullptr);
    case FF_GET_PARAMETER_TYPE: return index < kParameterCount ? Answer(kParameters[index].type) : Fail();
    case FF_GET_PARAMETER_DEFAULT: return index < kParameterCount ? AnswerFloat(kParameters[index].defaultValue) : Fail();
    case FF_GET_PARAMETER_VISIBILITY: return index < kParameterCount ? Answer(1u) : Fail();
    case FF_GET_RANGE: {
        auto* request = static_cast<GetRangeStruct*>(input.PointerValue);
        if (!request || request->parameterNumber >= kParameterCount)
            return Fail();
        request->range = kParameters[request->parameterNumber].range;
        return Answer(FF_SUCCESS);
    }
    case FF_GET_NUM_PARAMETER_ELEMENTS: return Answer(index == 1 ? 2u : 0u);
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
        const auto* request = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
        if (!request || request->ParameterNumber != 1 || request->ElementNumber >= 2)
            return code == FF_GET_PARAMETER_ELEMENT_NAME ? Answer(nullptr) : Fail();
        if (code == FF_GET_PARAMETER_ELEMENT_NAME)
            return Answer(kModeLabels[request->ElementNumber]);
        return AnswerFloat(static_cast<float>(request->ElementNumber));
    }
    case FF_GET_PARAM_DISPLAY_NAME: {
        auto* request = static_cast<GetStringStruct*>(input.PointerValue);
        if (!instance || !request || request->parameterNumber >= kParameterCount)
            return Fail();
        const char* text = kParameters[request->parameterNumber].displayName;
        const std::size_t length = std::strlen(text);
        std::memcpy(request->stringBuffer.address, text,
            length < request->stringBuffer.maxToWrite ? length : request->stringBuffer.maxToWrite);
        return Answer(FF_SUCCESS);
    }
    case FF_INSTANTIATE_GL: return input.PointerValue ? Answer(&instanceToken) : Fail();
    case FF_DEINSTANTIATE_GL: return Answer(instance == &instanceToken ? FF_SUCCESS : FF_FAIL);
    default: return Fail();
    }
}

FF_EXPORT void FF_CALL SetLogCallback(FFLogCallback callback)
{
    if (callback)
        callback("fixture log installed");
}
