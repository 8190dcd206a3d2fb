// Vexlorimar: the figure turns into a dark, glossy body over which a flowing,
// domain-warped liquid in a five-stop neon palette takes over along a chosen
// direction, with white ridges, a trail beyond the silhouette and sparkles
// just short of the front. The smooth fields (marble, bias, reach) come from
// the pre-pass; main composes them per pixel.

// ==================== TESK helpers ====================
// Shared by the effects of this family. Colours are straight unless a name
// says otherwise; resolution is in pixels.

#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP( uv ); vec2 tx = 1.0 / resolution; vec4 s4 = srcPM( uv ); float a = s4.a; vec3 s = s4.a > 1e-4 ? s4.rgb / s4.a : vec3( 0.0 ); float L = luma( s );

vec3 S( vec2 p ) { return srcRGB( p ); }
float LU( vec2 p ) { return luma( srcRGB( p ) ); }

// A counter stepping r times per second.
float tick( float r ) { return floor( time * r ); }

// Per-pixel noise that changes every frame.
float grain( float amt ) { return ( hash21( gl_FragCoord.xy + fract( time * 13.7 ) * 97.0 ) - 0.5 ) * amt; }

vec3 rgb2hsv( vec3 c )
{
	vec4 K = vec4( 0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0 );
	vec4 p = mix( vec4( c.bg, K.wz ), vec4( c.gb, K.xy ), step( c.b, c.g ) );
	vec4 q = mix( vec4( p.xyw, c.r ), vec4( c.r, p.yzx ), step( p.x, c.r ) );
	float d = q.x - min( q.w, q.y );
	return vec3( abs( q.z + ( q.w - q.y ) / ( 6.0 * d + 1e-10 ) ), d / ( q.x + 1e-10 ), q.x );
}

vec3 hsv2rgb( vec3 c )
{
	vec3 p = abs( fract( c.x + vec3( 0.0, 2.0 / 3.0, 1.0 / 3.0 ) ) * 6.0 - 3.0 );
	return c.z * mix( vec3( 1.0 ), clamp( p - 1.0, 0.0, 1.0 ), c.y );
}

vec3 hueRGB( float h, float sat ) { return hsv2rgb( vec3( fract( h ), sat, 1.0 ) ); }

float contrastF( float v, float c ) { return clamp( ( v - 0.5 ) * ( 1.0 + 2.0 * c ) + 0.5, 0.0, 1.0 ); }

// Sobel magnitude of the input's luma, taps r pixels apart.
float edgeMag( vec2 uv, float r )
{
	vec2 o = r / resolution;
	float tl = LU( uv + vec2( -o.x, o.y ) );
	float tc = LU( uv + vec2( 0.0, o.y ) );
	float tr = LU( uv + vec2( o.x, o.y ) );
	float ml = LU( uv + vec2( -o.x, 0.0 ) );
	float mr = LU( uv + vec2( o.x, 0.0 ) );
	float bl = LU( uv + vec2( -o.x, -o.y ) );
	float bc = LU( uv + vec2( 0.0, -o.y ) );
	float br = LU( uv + vec2( o.x, -o.y ) );
	float gx = ( tr + 2.0 * mr + br ) - ( tl + 2.0 * ml + bl );
	float gy = ( tl + 2.0 * tc + tr ) - ( bl + 2.0 * bc + br );
	return length( vec2( gx, gy ) );
}

// Ring blur of the input, radius r pixels: the centre plus eight directions at
// full and half radius.
vec3 blurR( vec2 uv, float r )
{
	vec2 px = r / resolution;
	vec3 sum = S( uv ) * 2.0;
	for( int i = 0; i < 8; ++i )
	{
		float ang = float( i ) * 0.785398 + 0.39;
		vec2 d = vec2( cos( ang ), sin( ang ) ) * px;
		sum += S( uv + d );
		sum += S( uv + d * 0.5 ) * 1.5;
	}
	return sum / 22.0;
}

// Cellular distance: ( nearest, second-nearest ) feature point.
vec2 vor( vec2 q )
{
	vec2 cell = floor( q );
	vec2 best = vec2( 9.0 );
	for( int y = -1; y <= 1; ++y )
	{
		for( int x = -1; x <= 1; ++x )
		{
			vec2 c = cell + vec2( float( x ), float( y ) );
			float dist = length( c + hash22( c ) - q );
			if( dist < best.x )
				best = vec2( dist, best.x );
			else if( dist < best.y )
				best.y = dist;
		}
	}
	return best;
}

// Ends every effect of the family: 3D volume, the Mix blend with the input,
// and the final guard. Returns premultiplied colour.
vec4 finish( vec3 col, float alpha, vec2 uv )
{
	vec4 o = srcPM( uv );
	vec3 orig = o.a > 1e-4 ? o.rgb / o.a : vec3( 0.0 );
	vec3 c = clamp( col, 0.0, 1.0 );
#if FX_RUN_VOLUME_3D
	// Out of the program while Volume_3D is off: vol3D would hand c back as it is.
	c = vol3D( c, uv, Volume_3D );
#endif
	vec3 colour = mix( orig, clamp( c, 0.0, 1.0 ), Mix );
	float outA = mix( o.a, clamp( alpha, 0.0, 1.0 ), Mix );
	return safePM( vec4( colour * outA, outA ) );
}

// ==================== end TESK helpers ====================

// Stop k (0..4) of neonPal. Picked by selects: a local array indexed per
// pixel goes through scratch memory on llvmpipe.
vec3 neonStop( int k )
{
	return k == 0 ? vec3( 0.945, 0.068, 0.060 )
	     : k == 1 ? vec3( 0.934, 0.070, 0.483 )
	     : k == 2 ? vec3( 0.865, 0.068, 0.920 )
	     : k == 3 ? vec3( 0.135, 0.289, 0.830 )
	     : vec3( 0.088, 0.809, 0.922 );
}

// Cyclic red - pink - violet - blue - cyan palette, period 1.
vec3 neonPal( float x )
{
	x = fract( x ) * 5.0;
	int i = clamp( int( floor( x ) ), 0, 4 );
	float f = fract( x );
	return mix( neonStop( i ), neonStop( ( i + 1 ) % 5 ), f );
}

// Two levels of domain warping of five-octave value noise, 0..1.
float marble( vec2 q, float t )
{
	vec2 w1 = vec2( fbm2( q + vec2( 0.05 * t, 0.0 ) ),
	                fbm2( q + vec2( 5.2, 1.3 ) - 0.04 * t ) );
	vec2 w2 = vec2( fbm2( q + 3.0 * w1 + vec2( 1.7, 9.2 ) ),
	                fbm2( q + 3.0 * w1 + vec2( 8.3, 2.8 ) + 0.03 * t ) );
	return fbm2( q + 3.5 * w2 );
}

// Pre-pass: the smooth, expensive fields, drawn smaller and read back through
// preAt. r marble value, g dissolve bias, b reach, a unused.
vec4 fxPre( vec2 uv )
{
	vec2 P = toP( uv );
	float t = time * Speed;
	vec2 dir = vec2( cos( radians( Direction ) ), sin( radians( Direction ) ) );

	// Reach: the wide mask, carried downstream along dir and fading by 1/7 a step.
	float infl = field( uv ).b;
	for( int k = 1; k <= 6; ++k )
		infl = max( infl, field( toUV( P - dir * 0.05 * float( k ) ) ).b * ( 1.0 - float( k ) / 7.0 ) );

	// Bias: signed distance from the centre along dir, plus noise.
	float bias = dot( P - vec2( ASPECT() * 0.5, 0.5 ), dir ) * 1.8 + fbm2( P * 3.0 + 0.1 * t ) - 0.5;

	// Where the liquid has taken over, the flow is drawn out along dir.
	vec2 q = P * Scale;
	vec2 qs = vec2( dot( q, dir ) * mix( 1.0, 0.15, Streak ), dot( q, vec2( -dir.y, dir.x ) ) );
	vec2 mq = mix( q, qs, smoothstep( 0.2, 0.8, bias ) * Streak );

	return vec4( marble( mq, t ), bias, infl, 0.0 );
}

void main()
{
	SETUP
	float m = maskAt( uv );
	vec4 F = field( uv );
	float t = time * Speed;

	vec4 pre = preAt( uv );
	float mv = pre.r;
	float bias = pre.g;
	float infl = pre.b;

	// Liquid: where the bias passes the front and the body reaches.
	float region = smoothstep( 0.9 - Dissolve * 1.6, 1.3 - Dissolve * 1.6, bias ) * smoothstep( 0.05, 0.3, infl );
	vec3 liq = neonPal( mv * 2.2 + 0.05 * t ) * ( 0.8 + 0.5 * mv * mv );
	// Thin white ridges wherever 6 mv crosses a half-integer.
	liq += pow( 1.0 - abs( fract( 6.0 * mv ) - 0.5 ) * 2.0, 12.0 ) * 0.35;

	// Body: a dark, glossy version of the input with a palette band on its outline.
	vec2 o = 2.0 / resolution;
	vec2 g = vec2( LU( uv + vec2( o.x, 0.0 ) ) - LU( uv - vec2( o.x, 0.0 ) ),
	               LU( uv + vec2( 0.0, o.y ) ) - LU( uv - vec2( 0.0, o.y ) ) );
	vec3 N = normalize( vec3( -6.0 * g.x, -6.0 * g.y, 1.0 ) );
	vec3 refl = reflect( -normalize( vec3( 0.3, 0.5, 0.8 ) ), N );
	float sp = pow( max( dot( refl, vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 30.0 ) * Gloss;
	vec3 body = 0.07 * s + vec3( 0.0, 0.0, 0.02 ) + vec3( 0.8, 0.85, 1.0 ) * sp
	          + neonPal( uv.y + 0.1 * t ) * ( 1.0 - abs( F.g - 0.5 ) * 2.0 ) * 0.3;

	// The liquid's coverage is its region, not the mask: it also covers the trail.
	vec4 res = outPM( body, m );
	res = over( outPM( liq, region ), res );

	// Sparkles: 2x2-pixel blocks re-rolled six times a second, in a band just
	// short of the front.
	float pd = step( 1.0 - 0.05 * Particles, hash21( floor( gl_FragCoord.xy / 2.0 ) + floor( 6.0 * time ) ) )
	         * smoothstep( 0.02, 0.2, infl ) * ( 1.0 - region ) * smoothstep( -0.4, 0.3, bias );
	vec3 spark = hash11( floor( gl_FragCoord.x ) ) < 0.5 ? vec3( 0.02 ) : neonPal( hash11( floor( gl_FragCoord.y ) ) );
	res = over( outPM( spark, pd ), res );

	vec3 straight = res.a > 1e-4 ? res.rgb / res.a : vec3( 0.0 );
	fragColor = finish( straight, res.a, uv );
}
