// Echo: the performer followed by up to four copies of where they were, one
// every Delay seconds, each fainter (Fade) and more tinted (Hue, Tint) than
// the one before, behind the live picture.

// A hue at full saturation and value, 0 .. 1 round the colour circle.
vec3 echoHue( float h )
{
	return clamp( abs( fract( h + vec3( 0.0, 2.0 / 3.0, 1.0 / 3.0 ) ) * 6.0 - 3.0 ) - 1.0, 0.0, 1.0 );
}

void main()
{
	vec2 uv = i_uv / maxUV;
	vec4 live = srcPM( uv );

	// Newest first, so each older copy goes beneath the ones before it.
	vec4 trail = vec4( 0.0 );
	float weight = 1.0;
	for( int k = 0; k < 4; ++k )
	{
		if( k >= echoCount )
			break;
		weight *= Fade;
		vec4 e = echoAt( k, uv );
		vec3 tint = mix( vec3( 1.0 ), echoHue( Hue + 0.08 * float( k ) ), Tint * ( 0.4 + 0.2 * float( k ) ) );
		trail = over( trail, vec4( e.rgb * tint, e.a ) * weight );
	}

	fragColor = safePM( mix( live, over( live, trail ), Mix ) );
}
