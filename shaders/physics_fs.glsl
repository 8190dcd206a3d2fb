#version 410 core
// Body physics, one of two stages over the same inputs. Both evaluate the
// whole model; stage 0 keeps the spring velocity and this frame's tracked
// signal, stage 1 the body velocity and the spring displacement. The second
// output always holds stage 1's values, so one draw into a framebuffer with
// both targets attached gives both stages.
//   body velocity: Lucas-Kanade optical flow of the soft mask (plus a little
//     luma), spread over the body and kept for a while where the body is;
//   spring: 1.6 Hz, damping ratio 0.35, driven by the body's acceleration.
in vec2 uv;
layout( location = 0 ) out vec4 fragColor;
layout( location = 1 ) out vec4 bodyColor;
uniform sampler2D fieldTex; // this frame's mask field
uniform sampler2D physTex;  // rg body velocity (uv/s), ba spring displacement (uv)
uniform sampler2D physVTex; // rg spring velocity (uv/s), b soft mask, a luma of the previous frame
uniform sampler2D termsTex; // the optical-flow terms at every half texel, five half texels of margin
uniform vec2 fieldTexel;
uniform float dt;      // this frame's step in seconds
uniform float warm;    // 0 while warming up: all outputs but the signal are 0
uniform float inertia; // how hard the acceleration drives the spring
uniform float stage;

void main()
{
	vec2 e = fieldTexel;
	float h = max( dt, 1e-4 );
	vec4 F = texture( fieldTex, uv );
	vec4 P = texture( physTex, uv );
	vec4 V = texture( physVTex, uv );

	// Lucas-Kanade over a 5 x 5 window, taps 1.5 texels apart: the structure
	// tensor solves the aperture problem that pure normal flow has. Tap (i, j)
	// is the terms point 2 n + 6 + 3 (i, j) of texel n.
	ivec2 centre = ivec2( gl_FragCoord.xy ) * 2 + 6;
	float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
	for( int j = -2; j <= 2; ++j )
	{
		for( int i = -2; i <= 2; ++i )
		{
			vec3 terms = texelFetch( termsTex, centre + 3 * ivec2( i, j ), 0 ).rgb;
			vec2 g = terms.rg;
			float t = terms.b;
			float w = exp( -float( i * i + j * j ) * 0.25 );
			sxx += g.x * g.x * w;
			sxy += g.x * g.y * w;
			syy += g.y * g.y * w;
			sxt += g.x * t * w;
			syt += g.y * t * w;
		}
	}
	float tr = sxx + syy;
	float lambda = 0.02 * tr + 0.001; // Tikhonov: keeps the solve stable along edges
	float det = ( sxx + lambda ) * ( syy + lambda ) - sxy * sxy;
	vec2 vn = -vec2( ( syy + lambda ) * sxt - sxy * syt, ( sxx + lambda ) * syt - sxy * sxt ) / max( det, 1e-6 );
	vn = clamp( vn, -4.0, 4.0 );
	vn *= smoothstep( 0.03, 0.09, length( vn ) ); // keying and sensor noise is not motion

	// Only places with structure to track are measured.
	float trust = smoothstep( 20.0, 200.0, tr ) * warm;

	// Spread from the neighbours; velocities from inside the body count more.
	vec2 spread = vec2( 0.0 );
	float spreadWeight = 0.0;
	for( int k = 0; k < 8; ++k )
	{
		float a = 6.2831853 * float( k ) / 8.0;
		vec2 q = uv + vec2( cos( a ), sin( a ) ) * e * 2.5;
		float m = 0.3 + texture( fieldTex, q ).g;
		spread += m * texture( physTex, q ).rg;
		spreadWeight += m;
	}
	vec2 nbr = spread / spreadWeight;

	// The body keeps its velocity longer than empty space.
	float inside = smoothstep( 0.3, 0.7, F.g );
	float keep = exp( -h * mix( 4.0, 1.5, inside ) );
	vec2 vel = mix( mix( nbr, P.rg, 0.35 ) * keep, vn, 0.6 * trust ) * warm;

	vec2 acc = clamp( ( vel - P.rg ) / h, -6.0, 6.0 );

	// Semi-implicit Euler step of the damped spring.
	const float k = 101.0;
	float c = 2.0 * 0.35 * sqrt( k );
	vec2 sv = V.rg + ( -k * P.ba - c * V.rg - 3.0 * acc * inertia ) * h;
	vec2 D = clamp( P.ba + sv * h, -0.08, 0.08 );

	vec4 body = vec4( vel, D * warm );
	fragColor = stage < 0.5 ? vec4( sv * warm, F.g, F.a ) : body;
	bodyColor = body;
}
