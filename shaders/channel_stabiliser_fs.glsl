#version 410 core
// Per-channel stabiliser: each channel is blended with its remembered value,
// more strongly the smaller the change; a jump of 0.35 or more is taken over.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;  // the new value
uniform sampler2D prevTex; // the remembered value
uniform float amin;        // least weight of the new value
uniform float warm;        // 0 while warming up: pass the new value through

void main()
{
	vec4 c = texture( curTex, uv );
	vec4 p = texture( prevTex, uv );
	vec4 k = clamp( vec4( amin ) + smoothstep( vec4( 0.06 ), vec4( 0.35 ), abs( c - p ) ), 0.0, 1.0 );
	fragColor = warm > 0.5 ? mix( p, c, k ) : c;
}
