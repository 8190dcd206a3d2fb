/*
 * Routes each host request by its function code. Parameter queries are tried first and run on the
 * prototype when no id is given; library-wide requests come next and ignore the id; the rest need
 * a live instance. The prototype is a plug-in object made on demand to answer questions and supply
 * defaults, and it never gets InitGL. InstantiateGL makes the rendering instances and lists them
 * in gInstances, and DeinstantiateGL deletes them. An id is an instance's address and counts only
 * while it is in that list.
 */
#include "ffgl/Dispatcher.h"

#include "ffgl/Plugin.h"
#include "ffgl/PluginInfo.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ffgl {
namespace {

// Stored for the host's sake and never called: nothing is reported in words.
FFLogCallback gLogCallback = nullptr;
// Made at the first request that needs it and dropped by FF_DEINITIALISE; it is not in gInstances,
// so its address is not a valid id.
std::unique_ptr<CFFGLPlugin> gPrototype;
// Owns its entries: each is added after InitGL succeeds and deleted in DeinstantiateGL.
std::vector<CFFGLPlugin*> gInstances;

// Also carries status codes, since FFResult is the same 32-bit type.
FFMixed FromUInt(FFUInt32 value)
{
    FFMixed result;
    result.PointerValue = nullptr; // all eight bytes defined
    result.UIntValue = value;
    return result;
}

// Sends the bit pattern, not a converted number: 1.0f travels as 0x3F800000. ToFloat is the
// reverse.
FFMixed FromFloat(float value)
{
    FFUInt32 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return FromUInt(bits);
}

// The slot has no const pointer, so const is cast away; the host is still meant to read only.
FFMixed FromPointer(const void* pointer)
{
    FFMixed result;
    result.PointerValue = const_cast<void*>(pointer);
    return result;
}

float ToFloat(FFMixed value)
{
    float result = 0.0f;
    std::memcpy(&result, &value.UIntValue, sizeof(result));
    return result;
}

// As a pointer this value is not null, so the name queries answer an unknown index with a null
// pointer instead.
const FFMixed kFail = FromUInt(FF_FAIL);
const FFMixed kSuccess = FromUInt(FF_SUCCESS);

// The caller owns the result. Null means that no plug-in is registered, it has no factory, or the
// factory reported failure.
CFFGLPlugin* MakeInstance()
{
    const CFFGLPluginInfo* registered = RegisteredPlugin();
    if (!registered || !registered->GetFactory())
        return nullptr;
    CFFGLPlugin* instance = nullptr;
    if (registered->GetFactory()(&instance) != FF_SUCCESS)
        return nullptr;
    return instance;
}

CFFGLPlugin* Prototype()
{
    // A failed attempt leaves the pointer null, so the next request tries again.
    if (!gPrototype)
        gPrototype.reset(MakeInstance());
    return gPrototype.get();
}

// Null for a null or unknown id: a stale or garbage id must not be followed.
CFFGLPlugin* LiveInstance(FFInstanceID id)
{
    if (!id)
        return nullptr;
    // Compares addresses only, so an id is not dereferenced before it has been found in the list.
    auto found = std::find(gInstances.begin(), gInstances.end(), static_cast<CFFGLPlugin*>(id));
    return found != gInstances.end() ? *found : nullptr;
}

// Parameter queries work with or without an instance; an id that names no
// live instance is an error rather than a reason to fall back.
CFFGLPlugin* QueryTarget(FFInstanceID id)
{
    return id ? LiveInstance(id) : Prototype();
}

// Runs in a fixed order: check the context, make the object, set its defaults, load GL, call
// InitGL, then list it. Until the last step the unique_ptr owns the object, so an early return
// deletes it and the host gets no id.
FFMixed InstantiateGL(const FFGLViewportStruct* viewport)
{
    if (!viewport)
        return kFail;
    // Without a current context GL cannot be loaded; refusing here keeps the
    // once-only GL loading for a call that can succeed.
    if (!fx::platform::CurrentGlContext())
        return kFail;
    CFFGLPlugin* prototype = Prototype();
    std::unique_ptr<CFFGLPlugin> instance(MakeInstance());
    if (!prototype || !instance)
        return kFail;
    // Defaults go through the same setters that a host's FF_SET_PARAMETER uses, so the instance
    // starts as if the host had sent them. GetParamInfo must not return null for an index below
    // GetNumParams, as info is used unchecked.
    for (FFUInt32 i = 0; i < prototype->GetNumParams(); ++i) {
        const FFGLParamInfo* info = prototype->GetParamInfo(i);
        const FFResult set = info->type == FF_TYPE_TEXT
            ? instance->SetTextParameter(i, info->defaultText.c_str())
            : instance->SetFloatParameter(i, info->defaultValue);
        // A parameter that refuses its own default stops the whole instantiation.
        if (set != FF_SUCCESS)
            return kFail;
    }
    if (!fx::platform::InitGlOnce())
        return kFail;
    // The plug-in is given a local copy that ends with this call, so InitGL must not keep the
    // pointer.
    const FFGLViewportStruct copy = *viewport;
    if (instance->InitGL(&copy) != FF_SUCCESS) {
        // DeInitGL runs even though InitGL failed, so it must cope with GL objects that were only
        // partly made.
        instance->DeInitGL();
        return kFail;
    }
    // Listed before release: if the list cannot grow and throws, the unique_ptr still deletes the
    // object.
    gInstances.push_back(instance.get());
    return FromPointer(instance.release());
}

// Expects an instance already found by LiveInstance. The results of DisConnect and DeInitGL are
// ignored, so the host is told of success once the object is gone.
FFMixed DeinstantiateGL(CFFGLPlugin* instance)
{
    if (instance->IsConnected())
        instance->DisConnect();
    instance->DeInitGL();
    // The id leaves the list before the object is deleted, so a later request with it is refused
    // instead of reaching freed memory.
    gInstances.erase(std::remove(gInstances.begin(), gInstances.end(), instance), gInstances.end());
    delete instance;
    return kSuccess;
}

FFMixed ProcessOpenGL(CFFGLPlugin* instance, ProcessOpenGLStruct* pGL)
{
    if (!pGL)
        return kFail;
    // A host may draw without sending FF_CONNECT first; the instance is then connected here. The
    // result of Connect is not checked.
    if (!instance->IsConnected())
        instance->Connect();
    return FromUInt(instance->ProcessOpenGL(pGL));
}

// Copies as much of the text as fits and terminates it when there is room.
FFMixed CopyToHostBuffer(const std::string& text, GetStringStruct* request)
{
    if (!request || !request->stringBuffer.address)
        return kFail;
    // With a capacity of 16, "Scale" is copied as 5 characters and a terminator at index 5. With a
    // capacity of 4 the host gets "Scal" and no terminator; with 0 nothing is written and the call
    // still succeeds.
    const size_t capacity = request->stringBuffer.maxToWrite;
    const size_t count = std::min(text.size(), capacity);
    std::memcpy(request->stringBuffer.address, text.data(), count);
    if (count < capacity)
        request->stringBuffer.address[count] = '\0';
    return kSuccess;
}

// Handles the requests that concern the library as a whole. Its cases must match the list in
// DispatchUnguarded, or a code added here is not reached.
FFMixed GlobalRequest(FFUInt32 code, FFMixed input)
{
    const CFFGLPluginInfo* registered = RegisteredPlugin();
    switch (code) {
    case FF_GET_INFO:
        return registered ? FromPointer(registered->GetPluginInfo()) : kFail;
    case FF_GET_EXTENDED_INFO:
        return registered ? FromPointer(registered->GetPluginExtendedInfo()) : kFail;
    case FF_INITIALISE_V2:
        // The library's own init runs before the prototype is asked for, and its failure ends the
        // request. Making the prototype then shows the host at once whether the factory works.
        if (registered && registered->GetLibraryInit() && registered->GetLibraryInit()() != FF_SUCCESS)
            return kFail;
        return Prototype() ? kSuccess : kFail;
    case FF_DEINITIALISE:
        // The prototype goes before the library's deinit runs, so its destructor can still use
        // what the init set up. A later query would make a new one.
        gPrototype.reset();
        if (registered && registered->GetLibraryDeinit())
            registered->GetLibraryDeinit()();
        return kSuccess;
    case FF_GET_PLUGIN_CAPS: {
        CFFGLPlugin* prototype = Prototype();
        // Capabilities are asked of the prototype, so a host can learn them before it has an
        // instance.
        return prototype ? FromUInt(prototype->GetPluginCaps(input.UIntValue)) : kFail;
    }
    case FF_INSTANTIATE_GL:
        return InstantiateGL(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    case FF_GET_PLUGIN_SHORT_NAME:
        return FromPointer(nullptr);
    case FF_GET_THUMBNAIL:
        // There is no thumbnail: the size is set to zero and the request fails, leaving the pixel
        // buffer untouched.
        if (auto* request = static_cast<GetThumbnailStruct*>(input.PointerValue)) {
            request->width = 0;
            request->height = 0;
        }
        return kFail;
    default:
        return kFail;
    }
}

// Answers from the parameter descriptions of the target, which DispatchUnguarded has checked for
// null. The text pointers handed out point into those descriptions, so they depend on the target
// staying alive.
FFMixed ParameterQuery(FFUInt32 code, FFMixed input, CFFGLPlugin* target)
{
    switch (code) {
    case FF_GET_NUM_PARAMETERS:
        return FromUInt(target->GetNumParams());
    case FF_GET_PARAMETER_NAME: {
        const FFGLParamInfo* info = target->GetParamInfo(input.UIntValue);
        return FromPointer(info ? info->name.c_str() : nullptr);
    }
    case FF_GET_PARAMETER_DEFAULT: {
        const FFGLParamInfo* info = target->GetParamInfo(input.UIntValue);
        if (!info)
            return kFail;
        // The type decides how the host must read the slot: as a pointer for text, as float bits
        // for the rest.
        return info->type == FF_TYPE_TEXT ? FromPointer(info->defaultText.c_str()) : FromFloat(info->defaultValue);
    }
    case FF_GET_PARAMETER_TYPE: {
        const FFGLParamInfo* info = target->GetParamInfo(input.UIntValue);
        return info ? FromUInt(info->type) : kFail;
    }
    case FF_GET_PARAMETER_USAGE:
        return target->GetParamInfo(input.UIntValue) ? FromUInt(0) : kFail;
    case FF_GET_RANGE: {
        auto* request = static_cast<GetRangeStruct*>(input.PointerValue);
        const FFGLParamInfo* info = request ? target->GetParamInfo(request->parameterNumber) : nullptr;
        if (!info)
            return kFail;
        // Only standard parameters report their own range, such as 0.5 to 8; other types report 0
        // to 1.
        request->range = info->type == FF_TYPE_STANDARD ? info->range : RangeStruct{ 0.0f, 1.0f };
        return kSuccess;
    }
    case FF_GET_NUM_PARAMETER_ELEMENTS: {
        const FFGLParamInfo* info = target->GetParamInfo(input.UIntValue);
        return info ? FromUInt(static_cast<FFUInt32>(info->elements.size())) : kFail;
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
        auto* request = static_cast<GetParameterElementNameStruct*>(input.PointerValue);
        const FFGLParamInfo* info = request ? target->GetParamInfo(request->ParameterNumber) : nullptr;
        // The element index must be below the count, so a parameter without elements fails for
        // index 0. The two codes share one record and differ only in how they fail: a null name or
        // FF_FAIL.
        if (!info || request->ElementNumber >= info->elements.size())
            return code == FF_GET_PARAMETER_ELEMENT_NAME ? FromPointer(nullptr) : kFail;
        const FFGLParamElement& element = info->elements[request->ElementNumber];
        return code == FF_GET_PARAMETER_ELEMENT_NAME ? FromPointer(element.name.c_str()) : FromFloat(element.value);
    }
    case FF_GET_PARAMETER_VISIBILITY: {
        const FFGLParamInfo* info = target->GetParamInfo(input.UIntValue);
        return info ? FromUInt(info->visible ? 1 : 0) : kFail;
    }
    case FF_GET_PARAM_DISPLAY_NAME: {
        auto* request = static_cast<GetStringStruct*>(input.PointerValue);
        const FFGLParamInfo* info = request ? target->GetParamInfo(request->parameterNumber) : nullptr;
        // An unknown index fails without touching the buffer.
        return info ? CopyToHostBuffer(info->displayName, request) : kFail;
    }
    case FF_GET_PARAM_GROUP: {
        auto* request = static_cast<GetStringStruct*>(input.PointerValue);
        // No groups: every parameter is in the unnamed one.
        return request && target->GetParamInfo(request->parameterNumber) ? CopyToHostBuffer("", request) : kFail;
    }
    case FF_GET_NUM_ELEMENT_SEPARATORS:
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
        return FromUInt(0);
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
        return kFail;
    case FF_GET_FILE_PARAMETER_EXTENSION:
        return FromPointer(nullptr);
    default:
        return kFail;
    }
}

// Must name the same codes as the switch in ParameterQuery: one left out here would go on to
// InstanceRequest and be refused.
bool IsParameterQuery(FFUInt32 code)
{
    switch (code) {
    case FF_GET_NUM_PARAMETERS:
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_PARAMETER_USAGE:
    case FF_GET_RANGE:
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_GET_PARAMETER_VISIBILITY:
    case FF_GET_PARAM_DISPLAY_NAME:
    case FF_GET_PARAM_GROUP:
    case FF_GET_NUM_ELEMENT_SEPARATORS:
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case FF_GET_FILE_PARAMETER_EXTENSION:
        return true;
    default:
        return false;
    }
}

bool AllFinite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Handles what needs a live instance; its caller has already looked up the id. The record pointers
// come from the host, so most cases check them for null first.
FFMixed InstanceRequest(FFUInt32 code, FFMixed input, CFFGLPlugin* instance)
{
    switch (code) {
    case FF_GET_PARAMETER_DISPLAY: {
        const char* text = instance->GetParameterDisplay(input.UIntValue);
        // A null text becomes FF_FAIL, unlike the name queries, which pass null on.
        return text ? FromPointer(text) : kFail;
    }
    case FF_SET_PARAMETER: {
        auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
        const FFGLParamInfo* info = request ? instance->GetParamInfo(request->ParameterNumber) : nullptr;
        if (!info)
            return kFail;
        // The parameter's type, not the host, decides which member of the slot is read. The text
        // pointer is passed on as it came, so SetTextParameter has to deal with null.
        if (info->type == FF_TYPE_TEXT)
            return FromUInt(instance->SetTextParameter(request->ParameterNumber,
                                                       static_cast<const char*>(request->NewParameterValue.PointerValue)));
        return FromUInt(instance->SetFloatParameter(request->ParameterNumber, ToFloat(request->NewParameterValue)));
    }
    case FF_GET_PARAMETER: {
        const FFGLParamInfo* info = instance->GetParamInfo(input.UIntValue);
        if (!info)
            return kFail;
        if (info->type == FF_TYPE_TEXT)
            return FromPointer(instance->GetTextParameter(input.UIntValue));
        return FromFloat(instance->GetFloatParameter(input.UIntValue));
    }
    case FF_GET_INPUT_STATUS:
        return FromUInt(instance->GetInputStatus(input.UIntValue));
    case FF_PROCESS_OPENGL:
        return ProcessOpenGL(instance, static_cast<ProcessOpenGLStruct*>(input.PointerValue));
    case FF_DEINSTANTIATE_GL:
        return DeinstantiateGL(instance);
    case FF_SET_TIME: {
        auto* time = static_cast<const double*>(input.PointerValue);
        // Time arrives as a pointer to a double, as the slot holds no double of its own. NaN and
        // infinity are refused and the previous time stays in force.
        if (!time || !std::isfinite(*time))
            return kFail;
        return FromUInt(instance->SetTime(*time));
    }
    case FF_CONNECT:
        return FromUInt(instance->Connect());
    case FF_DISCONNECT:
        return FromUInt(instance->DisConnect());
    case FF_RESIZE:
        // The viewport is passed on unchecked, so a null one is for Resize to handle.
        return FromUInt(instance->Resize(static_cast<const FFGLViewportStruct*>(input.PointerValue)));
    case FF_SET_BEATINFO: {
        auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
        // One bad value refuses both, so tempo and phase are not updated separately.
        if (!beat || !AllFinite({ beat->bpm, beat->barPhase }))
            return kFail;
        instance->SetBeatInfo(beat->bpm, beat->barPhase);
        return kSuccess;
    }
    case FF_SET_HOSTINFO: {
        auto* host = static_cast<const SetHostinfoStruct*>(input.PointerValue);
        if (!host)
            return kFail;
        instance->SetHostInfo(host->name, host->version);
        return kSuccess;
    }
    case FF_SET_SAMPLERATE:
        instance->SetSampleRate(input.UIntValue);
        return kSuccess;
    case FF_GET_PARAMETER_EVENTS: {
        auto* request = static_cast<GetParamEventsStruct*>(input.PointerValue);
        if (!request)
            return kFail;
        request->numEvents = 0; // values, names and visibility never change on their own
        return kSuccess;
    }
    default:
        // Optional capabilities (49) are refused, element values (37) have no
        // buffer parameter to go to, and the CPU frame codes are retired.
        return kFail;
    }
}

FFMixed DispatchUnguarded(FFUInt32 code, FFMixed input, FFInstanceID id)
{
    // Tested before the id is looked up, because these queries are valid with a null id.
    if (IsParameterQuery(code)) {
        CFFGLPlugin* target = QueryTarget(id);
        return target ? ParameterQuery(code, input, target) : kFail;
    }
    switch (code) {
    case FF_GET_INFO:
    case FF_GET_EXTENDED_INFO:
    case FF_INITIALISE_V2:
    case FF_DEINITIALISE:
    case FF_GET_PLUGIN_CAPS:
    case FF_INSTANTIATE_GL:
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_THUMBNAIL:
        return GlobalRequest(code, input);
    default:
        break;
    }
    // Retired codes such as FF_INITIALISE end here too and fail with or without a live instance.
    CFFGLPlugin* instance = LiveInstance(id);
    return instance ? InstanceRequest(code, input, instance) : kFail;
}

} // namespace

FFMixed Dispatch(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID)
{
    // The caller is on the far side of a C interface, which an exception must not cross; a failed
    // allocation, for one, becomes FF_FAIL.
    try {
        return DispatchUnguarded(functionCode, inputValue, instanceID);
    } catch (...) {
        return kFail;
    }
}

void StoreLogCallback(FFLogCallback callback)
{
    gLogCallback = callback;
}

size_t LiveInstanceCount()
{
    // The prototype is not counted.
    return gInstances.size();
}

} // namespace ffgl
