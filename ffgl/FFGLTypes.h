// Binary interface of an FFGL 2.x plug-in: the types, codes and records that
// cross the plugMain boundary. Shared by the plug-in and by our host harness,
// so it depends on nothing but the C++ standard library.
#pragma once

#include <cstddef>
#include <cstdint>

using FFUInt16 = std::uint16_t;
using FFUInt32 = std::uint32_t;
using FFUInt64 = std::uint64_t;
using FFResult = FFUInt32;
using FFInstanceID = void*;

// Integers and float bit patterns travel in UIntValue, pointers in PointerValue.
union FFMixed {
    // Shares its storage with the pointer and fills only four of the eight bytes, so the writer
    // should clear the rest first.
    FFUInt32 UIntValue;
    void* PointerValue;
};
// Fails the build on a 32-bit target, where a pointer would make the slot four bytes.
static_assert(sizeof(FFMixed) == 8, "FFMixed is one 64-bit slot");

#if defined(_WIN32)
#define FF_CALL __stdcall
// C linkage keeps the symbol name plain, so a host can look it up as "plugMain".
#define FF_EXPORT extern "C" __declspec(dllexport)
#else
#define FF_CALL
// Default visibility exports the symbol even when the library is built with hidden symbols.
#define FF_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using FFLogCallback = void(FF_CALL*)(const char* message);
using FFPlugMainFunc = FFMixed(FF_CALL*)(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);
using FFSetLogCallbackFunc = void(FF_CALL*)(FFLogCallback callback);

constexpr FFResult FF_SUCCESS = 0;
// All 32 bits set, so it can't be mistaken for a count or a small flag in the same slot.
constexpr FFResult FF_FAIL = 0xFFFFFFFFu;
constexpr FFUInt32 FF_TRUE = 1;
constexpr FFUInt32 FF_FALSE = 0;
constexpr FFUInt32 FF_SUPPORTED = 1;
constexpr FFUInt32 FF_UNSUPPORTED = 0;
constexpr FFUInt32 FF_INPUT_NOTINUSE = 0;
constexpr FFUInt32 FF_INPUT_INUSE = 1;

// Function codes.
enum FFFunctionCode : FFUInt32 {
    // These numbers are the protocol with the host: a value must not be changed or reused, and the
    // gap from 24 to 30 stays.
    FF_GET_INFO = 0,
    FF_INITIALISE = 1, // retired: fails so that pre-2.0 hosts reject the plug-in
    FF_DEINITIALISE = 2,
    FF_PROCESSFRAME = 3,
    FF_GET_NUM_PARAMETERS = 4,
    FF_GET_PARAMETER_NAME = 5,
    FF_GET_PARAMETER_DEFAULT = 6,
    FF_GET_PARAMETER_DISPLAY = 7,
    FF_SET_PARAMETER = 8,
    FF_GET_PARAMETER = 9,
    FF_GET_PLUGIN_CAPS = 10,
    FF_INSTANTIATE = 11,
    FF_DEINSTANTIATE = 12,
    FF_GET_EXTENDED_INFO = 13,
    FF_PROCESSFRAMECOPY = 14,
    FF_GET_PARAMETER_TYPE = 15,
    FF_GET_INPUT_STATUS = 16,
    FF_PROCESS_OPENGL = 17,
    FF_INSTANTIATE_GL = 18,
    FF_DEINSTANTIATE_GL = 19,
    // The argument is a pointer to a double, not the time itself.
    FF_SET_TIME = 20,
    FF_CONNECT = 21,
    FF_DISCONNECT = 22,
    FF_RESIZE = 23,
    FF_GET_NUM_PARAMETER_ELEMENTS = 31,
    FF_GET_PARAMETER_USAGE = 32,
    FF_GET_PLUGIN_SHORT_NAME = 33,
    FF_INITIALISE_V2 = 34,
    FF_GET_PARAMETER_ELEMENT_NAME = 35,
    FF_GET_PARAMETER_ELEMENT_VALUE = 36,
    FF_SET_PARAMETER_ELEMENT_VALUE = 37,
    FF_SET_BEATINFO = 38,
    FF_SET_HOSTINFO = 39,
    FF_SET_SAMPLERATE = 40,
    FF_GET_RANGE = 41,
    FF_GET_THUMBNAIL = 42,
    FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
    FF_GET_FILE_PARAMETER_EXTENSION = 44,
    FF_GET_PARAMETER_VISIBILITY = 45,
    FF_GET_PARAMETER_EVENTS = 46,
    // Separators and file extensions are counted by one code and fetched by another; a count of 0
    // means there is nothing to fetch.
    FF_GET_NUM_ELEMENT_SEPARATORS = 47,
    FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
    FF_ENABLE_PLUGIN_CAP = 49,
    FF_GET_PARAM_GROUP = 50,
    FF_GET_PARAM_DISPLAY_NAME = 51,
};

// Plug-in types.
constexpr FFUInt32 FF_EFFECT = 0;
constexpr FFUInt32 FF_SOURCE = 1;
constexpr FFUInt32 FF_MIXER = 2;

// Parameter types.
constexpr FFUInt32 FF_TYPE_BOOLEAN = 0;
constexpr FFUInt32 FF_TYPE_EVENT = 1;
// The one type whose own range is reported by FF_GET_RANGE.
constexpr FFUInt32 FF_TYPE_STANDARD = 10;
constexpr FFUInt32 FF_TYPE_OPTION = 11;
// Values and defaults of this type travel as a pointer to characters; other types send float bits.
constexpr FFUInt32 FF_TYPE_TEXT = 100;

// Capability codes for FF_GET_PLUGIN_CAPS.
constexpr FFUInt32 FF_CAP_PROCESSOPENGL = 4;
constexpr FFUInt32 FF_CAP_SET_TIME = 5;
constexpr FFUInt32 FF_CAP_MINIMUM_INPUT_FRAMES = 10;
constexpr FFUInt32 FF_CAP_MAXIMUM_INPUT_FRAMES = 11;
constexpr FFUInt32 FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16;

// Records. Natural alignment, no packing: the layout is identical on Win64,
// Linux x86-64 and macOS.
struct PluginInfoStruct {
    FFUInt32 APIMajorVersion;
    FFUInt32 APIMinorVersion;
    char PluginUniqueID[4]; // not NUL-terminated
    char PluginName[16];    // NUL-padded when shorter, not terminated when 16 long
    FFUInt32 PluginType;
};
// Three 4-byte numbers, 4 characters and 16 characters: 12 + 4 + 16 = 32, with no padding.
static_assert(sizeof(PluginInfoStruct) == 32, "information record layout");

// Both texts are pointers, so the strings must outlive the host's use of the record.
struct PluginExtendedInfoStruct {
    FFUInt32 PluginMajorVersion;
    FFUInt32 PluginMinorVersion;
    const char* Description;
    const char* About;
    FFUInt32 FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};
// 4 + 4 + 8 + 8 + 4 = 28, then 4 bytes of padding align the last pointer: 32 + 8 = 40.
static_assert(sizeof(PluginExtendedInfoStruct) == 40, "extended information layout");

struct FFGLViewportStruct {
    FFUInt32 x;
    FFUInt32 y;
    FFUInt32 width;
    FFUInt32 height;
};
static_assert(sizeof(FFGLViewportStruct) == 16, "viewport layout");

// Width and Height measure the picture, the Hardware pair the texture that holds it. A picture
// 1920 wide in a texture 2048 wide ends at coordinate 1920 / 2048 = 0.9375.
struct FFGLTextureStruct {
    FFUInt32 Width;
    FFUInt32 Height;
    FFUInt32 HardwareWidth;
    FFUInt32 HardwareHeight;
    FFUInt32 Handle;
};
static_assert(sizeof(FFGLTextureStruct) == 20, "texture description layout");

// The count comes first: only entries below numInputTextures may be read.
struct ProcessOpenGLStruct {
    FFUInt32 numInputTextures;
    FFGLTextureStruct** inputTextures; // entries may be null
    // The framebuffer object in which the host expects the result.
    FFUInt32 HostFBO;
};
// 4 bytes of padding follow both the count and HostFBO: 8 + 8 + 8 = 24.
static_assert(sizeof(ProcessOpenGLStruct) == 24, "process record layout");

struct SetParameterStruct {
    FFUInt32 ParameterNumber;
    // Float bits or a text pointer, depending on the parameter's type.
    FFMixed NewParameterValue;
};
static_assert(sizeof(SetParameterStruct) == 16, "set parameter layout");

struct GetParameterElementNameStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
};
using GetParameterElementValueStruct = GetParameterElementNameStruct;

struct SetParameterElementValueStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
    FFMixed NewParameterValue;
};

struct RangeStruct {
    float min;
    float max;
};

// The host fills in the number and the plug-in writes the range into the same record.
struct GetRangeStruct {
    FFUInt32 parameterNumber;
    RangeStruct range;
};
static_assert(sizeof(GetRangeStruct) == 12, "range layout");

struct SetBeatinfoStruct {
    float bpm;
    float barPhase;
};
static_assert(sizeof(SetBeatinfoStruct) == 8, "beat information layout");

struct SetHostinfoStruct {
    const char* name;
    const char* version;
};

struct StringBufferStruct {
    char* address;
    // Size of the buffer in bytes; a text of that length or longer gets no terminator.
    FFUInt32 maxToWrite;
};

struct GetStringStruct {
    FFUInt32 parameterNumber;
    StringBufferStruct stringBuffer;
};
// The number takes 8 bytes with padding and the nested buffer record 16, again with padding at its
// end.
static_assert(sizeof(GetStringStruct) == 24, "string request layout");

struct GetThumbnailStruct {
    FFUInt32 width;
    FFUInt32 height;
    void* rgbaPixelBuffer;
};

struct ParamEventStruct {
    FFUInt32 ParameterNumber;
    // Being 64 bits wide, it starts at offset 8 after 4 bytes of padding.
    FFUInt64 eventFlags;
};

struct GetParamEventsStruct {
    // Written by the plug-in; at 0 the host has no entry of events to read.
    FFUInt32 numEvents;
    ParamEventStruct* events;
};

struct GetSeparatorElementIndexStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 SeparatorIndex;
};

struct GetFileParameterExtensionStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ExtensionNumber;
};
