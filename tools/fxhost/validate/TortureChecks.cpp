// Torture: a seeded storm of requests as a buggy host makes them, with
// null records, records that point nowhere useful, unknown codes, missing
// instances and parameter numbers past the end. A plug-in may refuse any
// of them, but must not crash, hang or stop drawing. Wild addresses are
// not sent: no plug-in can tell them from good ones.
#include "tools/fxhost/validate/Check.h"
#include "tools/fxhost/validate/CheckHost.h"

#include <array>
#include <functional>

namespace fx::fxhost {
namespace {

FFMixed UInt(FFUInt32 value)
{
    FFMixed mixed;
    mixed.PointerValue = nullptr;
    mixed.UIntValue = value;
    return mixed;
}

FFMixed Pointer(const void* pointer)
{
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

// What one call of the storm sends, and how it is said in a report.
struct StormCall {
    FFUInt32 code = 0;
    FFMixed input = UInt(0);
    bool toInstance = true;
    std::string description;
};

class RequestStormCheck final : public Check {
public:
    const char* Name() const override { return "request-storm"; }
    const char* Group() const override { return "torture"; }
    const char* Rule() const override
    {
        return "a seeded storm of malformed requests (null records, unknown codes, no instance, numbers past the "
               "end) is answered without a crash or a hang, and frames are drawn after it";
    }
    int Strictness() const override { return 8; }
    void Run(CheckHost& host) const override
    {
        const FrameSize size = host.Settings().size;
        host.Context();
        const host::GlFramebuffer output = host::GlFramebuffer::Create(size.width, size.height);
        ScopedInstance instance(host, size);
        const FFUInt32 parameters = static_cast<FFUInt32>(host.Survey().parameters.size());
        std::mt19937& random = host.Random();
        const int calls = host.Scaled(400);
        std::string lastResize; // a frame refused after it is most often its doing
        for (int call = 0; call < calls; ++call) {
            const StormCall storm = Next(random, parameters);
            host.At("call " + std::to_string(call + 1) + " of " + std::to_string(calls) + " of the storm: " +
                storm.description);
            host.Plugin().Call(storm.code, storm.input, storm.toInstance ? instance.Id() : nullptr);
            glGetError(); // a refusal may raise one; the contract checks judge errors
            if (storm.code == FF_RESIZE && storm.toInstance)
                lastResize = storm.description + " at call " + std::to_string(call + 1);
            if ((call + 1) % 50 == 0)
                for (int frame = 0; frame < 2; ++frame) {
                    host.At("frame " + std::to_string(frame + 1) + " after call " + std::to_string(call + 1) +
                        " of the storm" + (lastResize.empty() ? "" : " (its last resize: " + lastResize + ")"));
                    host.Render(instance, output, call + frame, (call + frame) / 24.0);
                }
        }
        host.At("a frame after the storm");
        host.Render(instance, output, calls + 2, (calls + 2) / 24.0);
        instance.Remove();
        host.Note(std::to_string(calls) + " malformed requests");
    }

private:
    // Records a plug-in reads or fills, zeroed or pointing at nothing.
    struct Records {
        SetParameterStruct setParameter{};
        GetRangeStruct range{};
        GetStringStruct string{};
        ProcessOpenGLStruct process{};
        FFGLViewportStruct viewport{};
        const FFGLTextureStruct* nullInput = nullptr;
    };

    StormCall Next(std::mt19937& random, FFUInt32 parameters) const
    {
        static Records records;
        records = Records{};
        const auto pick = [&](FFUInt32 below) { return std::uniform_int_distribution<FFUInt32>(0, below - 1)(random); };
        const FFUInt32 pastTheEnd = parameters + pick(1000);
        StormCall call;
        switch (pick(12)) {
        case 0:
            call.code = 52 + pick(1000);
            call.input = UInt(pick(0xFFFFFFFFu));
            call.description = "unknown request " + std::to_string(call.code);
            break;
        case 1:
            call.code = 0xFFFFFFFFu;
            call.input = Pointer(nullptr);
            call.description = "request 0xFFFFFFFF";
            break;
        case 2: {
            constexpr std::array<FFUInt32, 9> indexed = {FF_GET_PARAMETER_NAME, FF_GET_PARAMETER_DEFAULT,
                FF_GET_PARAMETER_DISPLAY, FF_GET_PARAMETER, FF_GET_PARAMETER_TYPE, FF_GET_NUM_PARAMETER_ELEMENTS,
                FF_GET_PARAMETER_VISIBILITY, FF_GET_INPUT_STATUS, FF_GET_PARAMETER_USAGE};
            call.code = indexed[pick(indexed.size())];
            call.input = UInt(pastTheEnd);
            call.toInstance = pick(2) == 0;
            call.description = RequestText(call.code, pastTheEnd) + " (past the end)";
            break;
        }
        case 3: {
            constexpr std::array<FFUInt32, 8> recorded = {FF_SET_PARAMETER, FF_GET_RANGE, FF_GET_PARAM_DISPLAY_NAME,
                FF_GET_PARAMETER_ELEMENT_NAME, FF_GET_PARAMETER_ELEMENT_VALUE, FF_RESIZE, FF_SET_TIME,
                FF_SET_BEATINFO};
            call.code = recorded[pick(recorded.size())];
            call.input = Pointer(nullptr);
            call.toInstance = pick(4) != 0;
            call.description = RequestText(call.code) + " with a null record";
            break;
        }
        case 4:
            call.code = FF_PROCESS_OPENGL;
            call.input = Pointer(nullptr);
            call.description = "request 17 (PROCESS_OPENGL) with a null record";
            break;
        case 5:
            records.process.numInputTextures = 1 + pick(4);
            records.process.inputTextures = nullptr;
            call.code = FF_PROCESS_OPENGL;
            call.input = Pointer(&records.process);
            call.description = "request 17 (PROCESS_OPENGL) with " + std::to_string(records.process.numInputTextures) +
                " inputs and no input list";
            break;
        case 6:
            records.process.numInputTextures = 1;
            records.process.inputTextures = const_cast<FFGLTextureStruct**>(&records.nullInput);
            call.code = FF_PROCESS_OPENGL;
            call.input = Pointer(&records.process);
            call.description = "request 17 (PROCESS_OPENGL) with a null input";
            break;
        case 7:
            records.setParameter.ParameterNumber = pastTheEnd;
            records.setParameter.NewParameterValue = UInt(pick(0xFFFFFFFFu));
            call.code = FF_SET_PARAMETER;
            call.input = Pointer(&records.setParameter);
            call.description = RequestText(FF_SET_PARAMETER, pastTheEnd) + " (past the end)";
            break;
        case 8:
            records.range.parameterNumber = pastTheEnd;
            call.code = FF_GET_RANGE;
            call.input = Pointer(&records.range);
            call.toInstance = pick(2) == 0;
            call.description = RequestText(FF_GET_RANGE, pastTheEnd) + " (past the end)";
            break;
        case 9:
            records.string.parameterNumber = pick(parameters + 2);
            records.string.stringBuffer.maxToWrite = pick(2) == 0 ? 0 : 64;
            records.string.stringBuffer.address = nullptr;
            call.code = FF_GET_PARAM_DISPLAY_NAME;
            call.input = Pointer(&records.string);
            call.description = RequestText(FF_GET_PARAM_DISPLAY_NAME, records.string.parameterNumber) +
                " with a null buffer of " + std::to_string(records.string.stringBuffer.maxToWrite) + " bytes";
            break;
        case 10:
            records.viewport = {0, 0, pick(2) == 0 ? 0u : 1u + pick(4096), pick(2) == 0 ? 0u : 1u + pick(4096)};
            call.code = FF_RESIZE;
            call.input = Pointer(&records.viewport);
            call.description = "request 23 (RESIZE) to " + std::to_string(records.viewport.width) + "x" +
                std::to_string(records.viewport.height);
            break;
        default: {
            constexpr std::array<FFUInt32, 6> instanced = {FF_SET_TIME, FF_SET_BEATINFO, FF_SET_HOSTINFO,
                FF_GET_PARAMETER_EVENTS, FF_PROCESS_OPENGL, FF_SET_PARAMETER};
            call.code = instanced[pick(instanced.size())];
            call.input = Pointer(nullptr);
            call.toInstance = false;
            call.description = RequestText(call.code) + " with no instance and a null record";
            break;
        }
        }
        return call;
    }
};

} // namespace

std::vector<std::unique_ptr<Check>> TortureChecks()
{
    std::vector<std::unique_ptr<Check>> checks;
    checks.push_back(std::make_unique<RequestStormCheck>());
    return checks;
}

} // namespace fx::fxhost
