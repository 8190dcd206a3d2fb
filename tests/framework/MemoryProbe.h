// An effect on FXBase whose picture shows what the framework hands its
// programs from the frame history and the state passes, so tests can read
// the bindings back from the host framebuffer.
#pragma once

#include "framework/FXBase.h"

#include <string>

namespace fx::test {

class MemoryProbe : public FXBase {
public:
    struct Options {
        int historyCount = 0;
        float historyScale = 0.5f;
        float historyInterval = 0.1f;
        bool delayParam = false;
        bool state = false;
        float stateScale = 1.0f;
        int stateIterations = 1;
    };
    explicit MemoryProbe(Options options)
    {
        if (options.historyCount > 0)
            EnableHistory(options.historyCount, options.historyScale, options.historyInterval);
        if (options.state)
            EnableState(options.stateScale, options.stateIterations);
        if (options.delayParam)
            AddParam(ffglqs::ParamRange::Create("Delay", 0.1f, { 0.0f, 1.0f }));
        setup(kSource, 0, 4, 0);
    }

    // Sixths of the picture, left to right: echoTex0 ... echoTex3, echoAge / 2,
    // then (echoCount / 4, stateDt x 15, stateTex.r / 8, stateTexel.x x 64).
    static int Column(int sixth, int width) { return (2 * sixth + 1) * width / 12; }

    // fxState: each step adds 1 to r and keeps stateDt and its step number, so
    // the result shows how many steps ran on top of one another.
    static constexpr const char* kSource = R"GLSL(
// Generic inertia off: the picture must not ride the body.
vec4 fxState( vec2 uv )
{
	vec4 previous = stateAt( uv );
	return vec4( previous.r + 1.0, stateDt, float( stateIter ), 1.0 );
}
void main()
{
	vec2 uv = i_uv / maxUV;
	int sixth = int( clamp( uv.x * 6.0, 0.0, 5.0 ) );
	if( sixth < 4 )
		fragColor = echoAt( sixth, uv );
	else if( sixth == 4 )
		fragColor = echoAge / 2.0;
	else
		fragColor = vec4( float( echoCount ) / 4.0, stateDt * 15.0, stateAt( uv ).r / 8.0, stateTexel.x * 64.0 );
}
)GLSL";
};

} // namespace fx::test
