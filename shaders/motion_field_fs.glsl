#version 410 core
// Motion field: raw luma change against the previous frame (g), a diffusing,
// fading trail of it (r) and this frame's luma for the next comparison (b).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex; // the previous motion field
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;  // 0 ... 1, higher reacts to smaller changes
uniform float decay; // share of the trail kept this frame
uniform float warm;  // 0 while warming up: no raw motion

const vec3 kLuma = vec3( 0.299, 0.587, 0.114 );

// Half a texel inside the picture, whose texture may be larger (as fxInputCoord).
vec2 inputCoord( vec2 p )
{
	vec2 h = 0.5 / vec2( textureSize( inputTexture, 0 ) );
	return clamp( p * maxUV, h, max( maxUV - h, h ) );
}

float lumaAt( vec2 p )
{
	return dot( texture( inputTexture, inputCoord( p ) ).rgb, kLuma );
}

void main()
{
	vec2 o = fieldTexel * 0.25;
	float lc = 0.25 * ( lumaAt( uv + vec2( -o.x, -o.y ) ) + lumaAt( uv + vec2( o.x, -o.y ) ) +
	                    lumaAt( uv + vec2( -o.x, o.y ) ) + lumaAt( uv + vec2( o.x, o.y ) ) );
	vec4 p = texture( prevTex, uv );

	float thr = mix( 0.14, 0.012, sens );
	float raw = smoothstep( thr, thr * 2.5 + 0.02, abs( lc - p.b ) ) * warm;

	// A little spatial spread, so moving limbs read as solid regions.
	float nb = 0.25 * ( texture( prevTex, uv + vec2( fieldTexel.x, 0.0 ) ).r +
	                    texture( prevTex, uv - vec2( fieldTexel.x, 0.0 ) ).r +
	                    texture( prevTex, uv + vec2( 0.0, fieldTexel.y ) ).r +
	                    texture( prevTex, uv - vec2( 0.0, fieldTexel.y ) ).r );
	float hist = max( raw, mix( p.r, nb, 0.5 ) * decay );
	fragColor = vec4( hist, raw, lc, 1.0 );
}
