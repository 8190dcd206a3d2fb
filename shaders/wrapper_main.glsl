
// The main program's entry point. It lets the effect ride the body with
// inertia (the effect reads fxUV wherever it wrote i_uv), runs the effect's
// own main, then applies the framework's optional output stages. The FX_*
// switches are defined ahead of this text.

// Per-frame switches: the frame pipeline writes one as 0 when its uniforms
// turn that work off this frame, so the work is compiled out rather than run
// under a branch every pixel takes the same way (llvmpipe runs both sides of
// such a branch). The uniform tests stay, so a switch left on changes nothing.
#ifndef FX_RUN_INERTIA
#define FX_RUN_INERTIA 1
#endif
#ifndef FX_RUN_INERTIA_PRE
#define FX_RUN_INERTIA_PRE 1
#endif
#ifndef FX_RUN_INERTIA_TAPS
#define FX_RUN_INERTIA_TAPS 1
#endif
#ifndef FX_RUN_REVEAL
#define FX_RUN_REVEAL 1
#endif

void main()
{
	vec2 uv0 = i_uv / maxUV;
	fxUV = i_uv;
	fxUV0 = i_uv;

#if FX_GENERIC_INERTIA && FX_RUN_INERTIA
	if( Inertia > 0.0 )
	{
		// Low-passed spring displacement: pre-filtered once per frame for large
		// outputs, otherwise the same nine golden-angle taps taken here.
		vec2 Dm = vec2( 0.0 );
#if FX_RUN_INERTIA_PRE
		if( fxInertiaPre > 0.5 )
			Dm = texture( inertiaField, clamp( uv0, 0.0, 1.0 ) ).rg;
#endif
#if FX_RUN_INERTIA_TAPS
		if( !( fxInertiaPre > 0.5 ) )
		{
			vec2 sum = vec2( 0.0 );
			float total = 0.0;
			for( int k = 0; k < 9; ++k )
			{
				float angle = 2.39996 * float( k );
				float radius = k == 0 ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
				vec2 offset = vec2( cos( angle ) * radius * resolution.y / max( resolution.x, 1.0 ), sin( angle ) * radius );
				float weight = k == 0 ? 2.0 : 1.0;
				sum += weight * inertiaD( uv0 + offset );
				total += weight;
			}
			Dm = sum / total;
		}
#endif
		float dl = length( Dm );
		if( dl > 0.02 )
			Dm *= 0.02 / dl;
		// Tiny displacements are noise: at rest the picture must not jitter.
		Dm *= smoothstep( 0.0015, 0.005, dl );
		fxUV = i_uv - Dm * Inertia * maxUV;
	}
#endif

	fxMainVyr();

#if FX_MAKE_3D
	if( Studio_3D > 0.001 )
		fragColor = make3DPM( fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7 );
#endif

#if FX_MOTION_REVEAL && FX_RUN_REVEAL
	// Only what moves shows the effect; still parts show the input, in
	// proportion to Motion.
	if( Motion_Mode > 0.5 && Motion > 0.001 )
	{
		float mv = smoothstep( 0.02, 0.5, texture( revealField, i_uv ).r );
		// A host may hand over colour brighter than its alpha; what goes on is
		// valid premultiplied colour, as the effect's own is.
		vec4 shown = srcPM( uv0 );
		shown.rgb = min( shown.rgb, vec3( shown.a ) );
		fragColor = mix( shown, fragColor, mix( 1.0, mv, Motion ) );
	}
#endif

#if FX_BRAND
	fragColor = brandScreen( fragColor, uv0 );
#endif
}
