// Every request a host makes of an FFGL 2.x plug-in, as typed calls over its
// plugMain. Values are packed and unpacked exactly as the ABI defines; the
// answers are handed back without interpretation beyond "did it fail", so a
// test sees what the plug-in really said. Instance calls need the GL context
// of that instance current; global calls need no context.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace fx::host {

class PluginLibrary;

struct PluginInfo {
    PluginInfoStruct raw{};  // the record as the plug-in filled it
    std::string uniqueId;    // the 4 ID bytes, verbatim (NULs included)
    std::string name;        // the name field up to its first NUL, at most 16 bytes
};

struct PluginExtendedInfo {
    FFUInt32 majorVersion = 0;
    FFUInt32 minorVersion = 0;
    std::string description; // empty when the plug-in gave a null pointer
    std::string about;
    FFUInt32 extendedDataSize = 0;
};

// The answer to a request that writes into a host buffer (GetStringStruct).
struct StringReply {
    FFResult result = FF_FAIL;
    std::string text;           // buffer contents up to the first NUL or maxToWrite bytes
    bool wroteOutside = false;  // the plug-in wrote past maxToWrite: a buffer overrun
};

// Told of every request just before it goes to the plug-in and just after
// it comes back, by a host that watches its plug-in: a request that never
// comes back (a crash, a hang) is then known by name.
class RequestObserver {
public:
    virtual void Entering(FFUInt32 code, FFMixed input, FFInstanceID instance) = 0;
    virtual void Returned() = 0;

protected:
    ~RequestObserver() = default;
};

class HostPlugin {
public:
    // The library (or whatever owns plugMain) must outlive this object.
    explicit HostPlugin(FFPlugMainFunc plugMain);
    explicit HostPlugin(const PluginLibrary& library);

    // Every request from now on is announced to `observer` (null: none),
    // which must outlive this object or be replaced first.
    void Observe(RequestObserver* observer) { observer_ = observer; }

    // The raw request, for tests that send malformed or unusual calls.
    FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance = nullptr) const;
    FFMixed CallWithUInt(FFUInt32 code, FFUInt32 value, FFInstanceID instance = nullptr) const;
    FFMixed CallWithPointer(FFUInt32 code, const void* pointer, FFInstanceID instance = nullptr) const;

    // --- Global requests (no instance, no GL) ---
    std::optional<PluginInfo> GetInfo() const;                        // 0
    std::optional<PluginExtendedInfo> GetExtendedInfo() const;        // 13
    FFResult Initialise() const;                                      // 34
    FFResult Deinitialise() const;                                    // 2
    FFUInt32 GetCapability(FFUInt32 capability) const;                // 10, the raw answer
    FFUInt32 GetParameterCount() const;                               // 4, the raw answer

    // Parameter queries. `instance` may be null where the protocol allows it.
    std::optional<std::string> GetParameterName(FFUInt32 index) const;                   // 5
    FFUInt32 GetParameterType(FFUInt32 index) const;                                     // 15, raw (FF_FAIL on error)
    std::optional<float> GetParameterDefault(FFUInt32 index) const;                      // 6, float kinds only
    std::optional<std::string> GetParameterDefaultText(FFUInt32 index) const;            // 6, text and file kinds
    std::optional<RangeStruct> GetParameterRange(FFUInt32 index, FFInstanceID instance = nullptr) const; // 41
    FFUInt32 GetParameterVisibility(FFUInt32 index, FFInstanceID instance = nullptr) const;  // 45, raw
    FFUInt32 GetElementCount(FFUInt32 index, FFInstanceID instance = nullptr) const;     // 31, raw
    std::optional<std::string> GetElementName(FFUInt32 index, FFUInt32 element,
        FFInstanceID instance = nullptr) const;                                          // 35
    std::optional<float> GetElementValue(FFUInt32 index, FFUInt32 element,
        FFInstanceID instance = nullptr) const;                                          // 36

    // 51: the host supplies a buffer of maxToWrite bytes (plus room it
    // watches for overruns). The convenience form fails on an overrun.
    StringReply QueryParameterDisplayName(FFUInt32 index, FFInstanceID instance, FFUInt32 maxToWrite = 255) const;
    std::optional<std::string> GetParameterDisplayName(FFUInt32 index, FFInstanceID instance) const;

    // --- Instance lifetime (the instance's GL context must be current) ---
    // 18: null when the plug-in refuses (null or FF_FAIL pointer).
    FFInstanceID InstantiateGl(const FFGLViewportStruct& viewport) const;
    FFResult DeinstantiateGl(FFInstanceID instance) const;                                // 19

    // --- Per-instance requests ---
    FFResult SetParameter(FFInstanceID instance, FFUInt32 index, float value) const;     // 8
    // 8 for text and file parameters: the value travels as a pointer to the
    // text, which the plug-in copies before it returns.
    FFResult SetParameterText(FFInstanceID instance, FFUInt32 index, const std::string& text) const;
    std::optional<float> GetParameter(FFInstanceID instance, FFUInt32 index) const;      // 9
    // 7: read as a host does, at most 16 characters.
    std::optional<std::string> GetParameterDisplayText(FFInstanceID instance, FFUInt32 index) const;
    FFUInt32 GetInputStatus(FFInstanceID instance, FFUInt32 channel) const;              // 16, raw
    FFResult SetTime(FFInstanceID instance, double seconds) const;                        // 20
    FFResult SetBeatInfo(FFInstanceID instance, float bpm, float barPhase) const;        // 38
    FFResult SetHostInfo(FFInstanceID instance, const char* name, const char* version) const; // 39
    FFResult SetSampleRate(FFInstanceID instance, FFUInt32 hertz) const;                 // 40
    FFResult EnablePluginCapability(FFInstanceID instance, FFUInt32 capability) const;   // 49
    FFResult Resize(FFInstanceID instance, const FFGLViewportStruct& viewport) const;    // 23
    // 46, as a host polls it once a frame: the number pending, then that many
    // (at most 1024). Empty when none are pending or the plug-in refuses.
    std::vector<ParamEventStruct> GetParameterEvents(FFInstanceID instance) const;

    // 17: the host's framebuffer and viewport must already be bound, as a
    // host binds them. Null entries are passed on as null.
    FFResult ProcessOpenGl(FFInstanceID instance, const std::vector<const FFGLTextureStruct*>& inputs,
        FFUInt32 hostFbo) const;
    FFResult ProcessOpenGl(FFInstanceID instance, const FFGLTextureStruct& input, FFUInt32 hostFbo) const;

private:
    FFPlugMainFunc plugMain_;
    RequestObserver* observer_ = nullptr;
};

} // namespace fx::host
