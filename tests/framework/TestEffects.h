// Small effects on FXBase for in-process tests: each shows one configuration
// the framework must handle.
#pragma once

#include "framework/FXBase.h"

#include <string>

namespace fx::test {

// An effect built from any text, with optional pre-pass and state passes.
class TextEffect : public FXBase {
public:
    struct Options {
        bool pre = false;
        bool state = false;
        bool ownMotionSens = false;
        int make3D = 0;
    };
    TextEffect(const std::string& source, Options options)
    {
        if (options.pre)
            EnablePre(0.5f, 2073600.0);
        if (options.state)
            EnableState(1.0f, 1);
        AddParam(ffglqs::ParamRange::Create("Amount", 0.5f, { 0.0f, 1.0f }));
        if (options.ownMotionSens)
            AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.25f, { 0.0f, 1.0f }));
        setup(source, options.make3D, 4, 0);
    }
    using FXBase::ParamValue;
};

// Reads the library's helpers so the programs exercise the whole text.
inline const char* kPlainEffect = R"GLSL(
vec4 fxPre( vec2 uv ) { return vec4( uv, Amount, 1.0 ); }
vec4 fxState( vec2 uv ) { return vec4( uv, 0.0, 1.0 ); }
void main()
{
	vec2 uv = i_uv / maxUV;
	fragColor = srcPM( uv ) * Amount;
}
)GLSL";

} // namespace fx::test
