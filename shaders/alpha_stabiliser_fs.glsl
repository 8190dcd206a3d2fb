#version 410 core
// Alpha stabiliser: a copy of the input whose alpha is smoothed over time.
// Keying flicker (small changes) is blended with the remembered alpha; a real
// change (0.45 or more) is taken over in one frame.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture; // the host's input, sampled over the whole texture
uniform sampler2D prevTex;      // the previous stabilised input
uniform float amin;             // least weight of the new alpha
uniform float warm;             // 0 while warming up: pass the alpha through

void main()
{
	vec4 c = texture( inputTexture, uv );
	vec4 p = texture( prevTex, uv );
	float k = clamp( amin + smoothstep( 0.1, 0.45, abs( c.a - p.a ) ), 0.0, 1.0 );
	float a = warm > 0.5 ? mix( p.a, c.a, k ) : c.a;

	// A pixel the key (nearly) dropped keeps the colour it had, so its fading
	// alpha does not turn it dark.
	vec3 colour = vec3( 0.0 );
	if( c.a > 0.02 )
		colour = c.rgb / c.a;
	else if( p.a > 1e-3 )
		colour = p.rgb / p.a;
	fragColor = vec4( colour * a, a );
}
