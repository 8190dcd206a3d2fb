// Poster: the figure in flat bands of hue that follow its brightness and
// slide with its movement (Flow). It rides the body's spring itself through
// inertiaP, so the framework leaves its coordinates alone. Studio_3D, added
// by the framework, lights the result as a glossy body.

vec3 posterHue( float h )
{
	return clamp( abs( fract( h + vec3( 0.0, 2.0 / 3.0, 1.0 / 3.0 ) ) * 6.0 - 3.0 ) - 1.0, 0.0, 1.0 );
}

void main()
{
	vec2 uv = i_uv / maxUV;
	vec4 s4 = srcPM( uv );
	vec3 s = s4.a > 1e-4 ? s4.rgb / s4.a : vec3( 0.0 );

	// The pattern lags behind the body and streams against its velocity.
	vec2 P = toP( uv ) - inertiaP( uv ) - bodyVelP( uv ) * 0.05 * Flow;
	float level = luma( s ) + 0.25 * Flow * ( fbm2( P * 3.0 + vec2( 0.0, time * 0.2 ) ) - 0.5 );
	float bands = max( Bands, 1.0 );
	float band = floor( clamp( level, 0.0, 0.999 ) * bands ) / bands;
	vec3 col = posterHue( Hue + band * 0.7 ) * ( 0.45 + 0.55 * band );

	fragColor = safePM( mix( s4, outPM( col, s4.a ), Mix ) );
}
