// Trail: the figure leaves a glowing smoke that drifts along Direction,
// spreads and fades (Decay, per 1/60 s). The smoke lives in stateTex: r is its
// density. The state program runs three times a frame (kStepsPerFrame), each
// step reading the one before it.

const float kSteps = 3.0;

vec4 fxState( vec2 uv )
{
	vec2 dir = vec2( cos( radians( Direction ) ), sin( radians( Direction ) ) );
	// Read upstream, so the smoke moves downstream.
	vec2 from = uv - dir * Drift * stateTexel * 1.5;
	vec2 ex = vec2( stateTexel.x, 0.0 );
	vec2 ey = vec2( 0.0, stateTexel.y );
	float d = 0.5 * stateAt( from ).r
	        + 0.125 * ( stateAt( from + ex ).r + stateAt( from - ex ).r + stateAt( from + ey ).r + stateAt( from - ey ).r );
	d *= pow( Decay, stateDt * 60.0 / kSteps );
	// The figure feeds the smoke once a frame.
	if( stateIter == 0 )
		d = max( d, field( uv ).r );
	return vec4( d, 0.0, 0.0, 1.0 );
}

vec3 trailHue( float h )
{
	return clamp( abs( fract( h + vec3( 0.0, 2.0 / 3.0, 1.0 / 3.0 ) ) * 6.0 - 3.0 ) - 1.0, 0.0, 1.0 );
}

void main()
{
	vec2 uv = i_uv / maxUV;
	vec4 live = srcPM( uv );
	float d = clamp( stateAt( uv ).r, 0.0, 1.0 );
	// Thin smoke takes the hue, dense smoke glows towards white.
	vec3 glow = mix( trailHue( Hue ), vec3( 1.0 ), d * d * 0.6 );
	vec4 smoke = outPM( glow, smoothstep( 0.0, 0.8, d ) );
	fragColor = safePM( mix( live, over( live, smoke ), Mix ) );
}
