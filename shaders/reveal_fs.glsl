#version 410 core
// Motion reveal: where the stabilised input changed since the previous frame,
// counted over a 3 x 3 neighbourhood so lone noisy pixels do not count (g),
// and a soft, fading trail of it (r).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;  // this frame's stabilised input
uniform sampler2D prevTex; // the previous frame's
uniform sampler2D histTex; // the previous reveal field
uniform vec2 texel;        // one texel of these textures in uv
uniform float thr;         // luma change that counts as changed
uniform float decay;       // share of the trail kept this frame
uniform float warm;        // 0 while warming up: no raw change

const vec3 kLuma = vec3( 0.299, 0.587, 0.114 );

float changed( vec2 q )
{
	vec4 c = texture( curTex, q );
	vec4 r = texture( prevTex, q );
	float d = max( abs( dot( c.rgb, kLuma ) - dot( r.rgb, kLuma ) ), 0.8 * abs( c.a - r.a ) );
	return d >= thr ? 1.0 : 0.0;
}

void main()
{
	float n = 0.0;
	for( int j = -1; j <= 1; ++j )
		for( int i = -1; i <= 1; ++i )
			n += changed( uv + vec2( float( i ), float( j ) ) * texel );
	float raw = smoothstep( 2.5, 5.0, n ) * warm;

	float hb = 0.5 * texture( histTex, uv ).r +
	           0.125 * ( texture( histTex, uv + vec2( 2.0 * texel.x, 0.0 ) ).r +
	                     texture( histTex, uv - vec2( 2.0 * texel.x, 0.0 ) ).r +
	                     texture( histTex, uv + vec2( 0.0, 2.0 * texel.y ) ).r +
	                     texture( histTex, uv - vec2( 0.0, 2.0 * texel.y ) ).r );
	float h = max( raw, hb * decay );
	fragColor = vec4( h, raw, 0.0, 1.0 );
}
