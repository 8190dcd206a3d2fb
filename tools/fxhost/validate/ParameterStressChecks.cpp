// Parameters under stress: the values a careless host or a user's
// controller sends (the ends of a range and past them, NaN, infinity,
// random values every frame) and texts empty, very long or in UTF-8. The
// plug-in must take them all and keep drawing finite numbers without a GL
// error.
#include "tools/fxhost/parameters/ParameterKinds.h"
#include "tools/fxhost/validate/Check.h"
#include "tools/fxhost/validate/CheckHost.h"
#include "tools/fxhost/validate/FrameChecks.h"

#include <limits>

namespace fx::fxhost {
namespace {

constexpr const char* kGroup = "parameters-under-stress";

// Takes one parameter at a time through seven values and draws a frame after each, so a failure
// points to one parameter and one value. All of it happens in one instance, and a plug-in that
// lets a NaN into state it keeps will show it in the frames that follow.
class ExtremesCheck final : public Check {
public:
    const char* Name() const override { return "parameter-extremes"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "every number parameter at its minimum, its maximum, outside its range, NaN and infinity draws "
               "without a crash, a GL error or a number that is not finite";
    }
    int Strictness() const override { return 4; }
    void Run(CheckHost& host) const override
    {
        const FrameSize size = host.Settings().size;
        const host::GlFramebuffer output = FloatOutput(host, size);
        ScopedInstance instance(host, size);
        // Runs on across parameters: the second number parameter starts at frame 7 and time 7/24,
        // so time never goes back within the instance.
        int frame = 0;
        for (const ParameterDescription& parameter : host.Survey().parameters) {
            if (!TakesNumber(parameter))
                continue;
            const RangeStruct range = parameter.range.value_or(RangeStruct{0.0f, 1.0f});
            const float span = range.max - range.min;
            // For a range of 2 to 10 the span is 8, giving 2, 10, -6 and 18 before the three
            // values that are not finite. A parameter that declares no range is tried at 0, 1, -1
            // and 2.
            const float values[] = {range.min, range.max, range.min - span, range.max + span,
                std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                -std::numeric_limits<float>::infinity()};
            for (const float value : values) {
                host.At(ParameterLabel(parameter) + " at " + NumberText(value) + ", frame " + std::to_string(frame + 1));
                host.Plugin().SetParameter(instance, parameter.index, value);
                // Asked before drawing, so an error raised by setting the value is not put down to
                // the frame.
                host.ExpectNoGlError(RequestText(FF_SET_PARAMETER, parameter.index));
                RenderValidFrame(host, instance, output, frame, frame / 24.0);
                ++frame;
            }
            // The last value tried was minus infinity. Unless it is replaced, every later
            // parameter would be tested together with it, and a failure would name the wrong one.
            host.Plugin().SetParameter(instance, parameter.index, parameter.defaultValue.value_or(range.min));
        }
        instance.Remove();
    }
};

// The counterpart of ExtremesCheck: all number parameters change together before each frame and
// stay in range, which reaches combinations that changing one at a time does not. A single
// instance lives through all frames, so anything the plug-in rebuilds when a value changes is
// rebuilt again and again.
class RandomValuesCheck final : public Check {
public:
    const char* Name() const override { return "parameter-random"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "random values in range for every number parameter, new before every frame, draw without a crash, a "
               "GL error or a number that is not finite";
    }
    int Strictness() const override { return 5; }
    void Run(CheckHost& host) const override
    {
        const FrameSize size = host.Settings().size;
        const host::GlFramebuffer output = FloatOutput(host, size);
        ScopedInstance instance(host, size);
        std::uniform_real_distribution<float> share(0.0f, 1.0f);
        for (int frame = 0; frame < host.Scaled(16); ++frame) {
            host.At("random values, frame " + std::to_string(frame + 1));
            for (const ParameterDescription& parameter : host.Survey().parameters) {
                if (!TakesNumber(parameter))
                    continue;
                float value = 0;
                // An option takes one of its listed values, as a number between two of them would
                // be no choice at all. With 4 options a share of 0.6 gives 0.6 * 0.999 * 4 = 2.39,
                // hence index 2. The factor keeps the index below the size even if the float
                // distribution rounds up to 1. An option without a list falls through to the
                // range.
                if (parameter.type == FF_TYPE_OPTION && !parameter.options.empty())
                    value = parameter.options[static_cast<std::size_t>(share(host.Random()) * 0.999f *
                        static_cast<float>(parameter.options.size()))].value.value_or(0.0f);
                else {
                    const RangeStruct range = parameter.range.value_or(RangeStruct{0.0f, 1.0f});
                    value = HostValue(parameter.type, range.min + share(host.Random()) * (range.max - range.min));
                }
                host.Plugin().SetParameter(instance, parameter.index, value);
            }
            RenderValidFrame(host, instance, output, frame, frame / 24.0);
        }
        instance.Remove();
    }
};

// Sets each text parameter to three texts in turn and draws after each. The frames must be valid,
// but whether the text appears in them is not judged.
class TextCheck final : public Check {
public:
    const char* Name() const override { return "text-parameters"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "text parameters set empty, very long (64 KiB) and in UTF-8 draw without a crash or a GL error";
    }
    int Strictness() const override { return 4; }
    void Run(CheckHost& host) const override
    {
        const FrameSize size = host.Settings().size;
        const host::GlFramebuffer output = FloatOutput(host, size);
        ScopedInstance instance(host, size);
        // The UTF-8 text mixes sequences of two, three and four bytes with plain letters. The
        // literal is split before the "e" because a hex escape takes in every hex digit that
        // follows: unsplit, it would read \x9fe, which does not fit a char. The order must match
        // names below.
        const std::string texts[] = {"", std::string(64 * 1024, 'x'),
            "Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x8e\x9b"};
        const char* names[] = {"empty", "64 KiB long", "in UTF-8"};
        int frame = 0, textParameters = 0;
        for (const ParameterDescription& parameter : host.Survey().parameters) {
            if (!HoldsText(parameter.type))
                continue;
            ++textParameters;
            for (int text = 0; text < 3; ++text) {
                host.At(ParameterLabel(parameter) + " " + names[text] + ", frame " + std::to_string(frame + 1));
                host.Plugin().SetParameterText(instance, parameter.index, texts[text]);
                // Makes the plug-in hand the value back while the new text is in place. The answer
                // is not compared; the GL error query that follows covers both calls.
                host.Plugin().GetParameter(instance, parameter.index);
                host.ExpectNoGlError(RequestText(FF_SET_PARAMETER, parameter.index));
                RenderValidFrame(host, instance, output, frame, frame / 24.0);
                ++frame;
            }
        }
        instance.Remove();
        // Tells a plug-in with nothing to test from one that passed, since no frame was drawn for
        // it.
        if (textParameters == 0)
            host.Note("the plug-in has no text parameter");
    }
};

} // namespace

std::vector<std::unique_ptr<Check>> ParameterStressChecks()
{
    std::vector<std::unique_ptr<Check>> checks;
    checks.push_back(std::make_unique<ExtremesCheck>());
    checks.push_back(std::make_unique<RandomValuesCheck>());
    checks.push_back(std::make_unique<TextCheck>());
    return checks;
}

} // namespace fx::fxhost
