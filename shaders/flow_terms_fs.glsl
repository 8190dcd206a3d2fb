#version 410 core
// The optical-flow terms of the body physics, once per point where its 5 x 5
// windows sample: every half texel of the field, with a margin of five half
// texels on each side for the windows of the edge texels. Neighbouring
// windows share most of their points, so each point's six filtered reads are
// taken once here instead of by every window that covers it.
//   rg: the tracked signal's gradient (per uv), b: its change since the
//   previous frame (per second).
// Point (kx, ky) of this target lies at texel coordinate (k - 5) / 2 of the
// field, texel centres at n + 0.5; the physics reads it with texelFetch.
layout( location = 0 ) out vec4 terms;
uniform sampler2D fieldTex; // this frame's mask field
uniform sampler2D physVTex; // b soft mask, a luma of the previous frame
uniform vec2 fieldTexel;
uniform float dt;

float signalNow( vec2 q )
{
	vec4 f = texture( fieldTex, q );
	return 0.75 * f.g + 0.25 * f.a;
}

float signalBefore( vec2 q )
{
	vec4 v = texture( physVTex, q );
	return 0.75 * v.b + 0.25 * v.a;
}

void main()
{
	vec2 e = fieldTexel;
	float h = max( dt, 1e-4 );
	vec2 q = ( floor( gl_FragCoord.xy ) - 5.0 ) * 0.5 * e;
	vec2 g = vec2( signalNow( q + vec2( e.x, 0.0 ) ) - signalNow( q - vec2( e.x, 0.0 ) ),
	               signalNow( q + vec2( 0.0, e.y ) ) - signalNow( q - vec2( 0.0, e.y ) ) ) / ( 2.0 * e );
	float t = ( signalNow( q ) - signalBefore( q ) ) / h;
	terms = vec4( g, t, 0.0 );
}
