#include "tools/fxhost/session/RequestNames.h"

namespace fx::fxhost {
namespace {

const char* RequestName(FFUInt32 code)
{
    switch (code) {
    case FF_GET_INFO: return "GET_INFO";
    case FF_INITIALISE: return "INITIALISE";
    case FF_DEINITIALISE: return "DEINITIALISE";
    case FF_GET_NUM_PARAMETERS: return "GET_NUM_PARAMETERS";
    case FF_GET_PARAMETER_NAME: return "GET_PARAMETER_NAME";
    case FF_GET_PARAMETER_DEFAULT: return "GET_PARAMETER_DEFAULT";
    case FF_GET_PARAMETER_DISPLAY: return "GET_PARAMETER_DISPLAY";
    case FF_SET_PARAMETER: return "SET_PARAMETER";
    case FF_GET_PARAMETER: return "GET_PARAMETER";
    case FF_GET_PLUGIN_CAPS: return "GET_PLUGIN_CAPS";
    case FF_GET_EXTENDED_INFO: return "GET_EXTENDED_INFO";
    case FF_GET_PARAMETER_TYPE: return "GET_PARAMETER_TYPE";
    case FF_GET_INPUT_STATUS: return "GET_INPUT_STATUS";
    case FF_PROCESS_OPENGL: return "PROCESS_OPENGL";
    case FF_INSTANTIATE_GL: return "INSTANTIATE_GL";
    case FF_DEINSTANTIATE_GL: return "DEINSTANTIATE_GL";
    case FF_SET_TIME: return "SET_TIME";
    case FF_RESIZE: return "RESIZE";
    case FF_GET_NUM_PARAMETER_ELEMENTS: return "GET_NUM_PARAMETER_ELEMENTS";
    case FF_GET_PARAMETER_USAGE: return "GET_PARAMETER_USAGE";
    case FF_INITIALISE_V2: return "INITIALISE_V2";
    case FF_GET_PARAMETER_ELEMENT_NAME: return "GET_PARAMETER_ELEMENT_NAME";
    case FF_GET_PARAMETER_ELEMENT_VALUE: return "GET_PARAMETER_ELEMENT_VALUE";
    case FF_SET_PARAMETER_ELEMENT_VALUE: return "SET_PARAMETER_ELEMENT_VALUE";
    case FF_SET_BEATINFO: return "SET_BEATINFO";
    case FF_SET_HOSTINFO: return "SET_HOSTINFO";
    case FF_SET_SAMPLERATE: return "SET_SAMPLERATE";
    case FF_GET_RANGE: return "GET_RANGE";
    case FF_GET_PARAMETER_VISIBILITY: return "GET_PARAMETER_VISIBILITY";
    case FF_GET_PARAMETER_EVENTS: return "GET_PARAMETER_EVENTS";
    case FF_ENABLE_PLUGIN_CAP: return "ENABLE_PLUGIN_CAP";
    case FF_GET_PARAM_GROUP: return "GET_PARAM_GROUP";
    case FF_GET_PARAM_DISPLAY_NAME: return "GET_PARAM_DISPLAY_NAME";
    default: return nullptr;
    }
}

bool InputIsParameterIndex(FFUInt32 code)
{
    switch (code) {
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER_DISPLAY:
    case FF_GET_PARAMETER:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_USAGE:
    case FF_GET_PARAMETER_VISIBILITY: return true;
    default: return false;
    }
}

// The host's records for these start with the parameter number.
bool InputPointsAtParameterNumber(FFUInt32 code)
{
    switch (code) {
    case FF_SET_PARAMETER:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_GET_RANGE:
    case FF_GET_PARAM_GROUP:
    case FF_GET_PARAM_DISPLAY_NAME: return true;
    default: return false;
    }
}

} // namespace

std::string DescribeRequest(FFUInt32 code, FFMixed input)
{
    const char* name = RequestName(code);
    std::string text = "request " + std::to_string(code) + (name ? std::string(" (") + name + ")" : std::string());
    if (InputIsParameterIndex(code))
        text += " for parameter " + std::to_string(input.UIntValue);
    else if (InputPointsAtParameterNumber(code) && input.PointerValue)
        text += " for parameter " + std::to_string(*static_cast<const FFUInt32*>(input.PointerValue));
    return text;
}

} // namespace fx::fxhost
