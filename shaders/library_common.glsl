// ==================== VyrFX common ====================
// The vocabulary every effect program shares: framework uniforms, coordinate
// spaces, hashes and noise, access to the input and the analysis fields, and
// premultiplied output helpers. Everything here is a pure function of its
// arguments, the uniforms and the bound textures.
// Expects before it: resolution, time, inputTexture and the float parameters
// Scope, Mask_Source and Luma_Key.

// On unless the frame pipeline compiles 3D volume out of the main program
// for a frame whose Volume_3D is off.
#ifndef FX_RUN_VOLUME_3D
#define FX_RUN_VOLUME_3D 1
#endif

#define PI 3.14159265359
#define TAU 6.28318530718

uniform vec2 maxUV;            // share of inputTexture that holds the picture
uniform sampler2D maskField;   // r mask, g small blur, b wide blur, a luma
uniform vec2 fieldTexel;       // one mask-field texel in uv
uniform float beatClock;       // host bars elapsed, fractional
uniform sampler2D motionField; // r history, g raw motion, b luma
uniform sampler2D physField;   // rg body velocity (uv/s), ba spring displacement (uv)
uniform sampler2D stateTex;    // the effect's memory from the previous frame
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
uniform sampler2D echoTex0;    // past frames, newest first
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;
uniform int echoCount;
uniform sampler2D preTex;      // the effect's pre-pass, drawn smaller
uniform vec2 preTexel;

// ---- framework textures, all addressed in uv and clamped to the picture ----

vec4 motionAt( vec2 p ) { return texture( motionField, clamp( p, 0.0, 1.0 ) ); }
vec2 bodyVel( vec2 p ) { return texture( physField, clamp( p, 0.0, 1.0 ) ).rg; }
vec2 inertiaD( vec2 p ) { return texture( physField, clamp( p, 0.0, 1.0 ) ).ba; }

vec4 echoAt( int i, vec2 p )
{
	vec2 q = clamp( p, 0.0, 1.0 );
	if( i == 0 ) return texture( echoTex0, q );
	if( i == 1 ) return texture( echoTex1, q );
	if( i == 2 ) return texture( echoTex2, q );
	return texture( echoTex3, q );
}

// Texel under p, never beyond the last one: p = 1 is the right/top edge.
ivec2 fxCellIndex( vec2 p, ivec2 size )
{
	ivec2 last = max( size - 1, ivec2( 0 ) );
	return clamp( ivec2( p * vec2( size ) ), ivec2( 0 ), last );
}

vec4 stateAt( vec2 p ) { return texture( stateTex, clamp( p, 0.0, 1.0 ) ); }
vec4 stateCell( vec2 p ) { return texelFetch( stateTex, fxCellIndex( p, textureSize( stateTex, 0 ) ), 0 ); }
vec4 preAt( vec2 p ) { return texture( preTex, clamp( p, 0.0, 1.0 ) ); }
vec4 preCell( vec2 p ) { return texelFetch( preTex, fxCellIndex( p, textureSize( preTex, 0 ) ), 0 ); }
vec4 field( vec2 p ) { return texture( maskField, clamp( p, 0.0, 1.0 ) ); }

// The input's texture coordinate for picture point p, kept half a texel
// inside the picture: a host's texture may be larger than its picture, and
// linear filtering must not reach into whatever lies beyond it.
vec2 fxInputCoord( vec2 p )
{
	vec2 halfTexel = 0.5 / vec2( textureSize( inputTexture, 0 ) );
	return clamp( p * maxUV, halfTexel, max( maxUV - halfTexel, halfTexel ) );
}

vec4 srcPM( vec2 p ) { return texture( inputTexture, fxInputCoord( p ) ); }
vec3 srcRGB( vec2 p )
{
	vec4 c = srcPM( p );
	return c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
}

// ---- coordinates: uv is 0..1 over the picture, P is uv with x scaled so the
// picture is 1 high ----

float ASPECT() { return resolution.x / max( resolution.y, 1.0 ); }
float PX() { return 1.0 / max( resolution.y, 1.0 ); }
vec2 toP( vec2 uv ) { return vec2( uv.x * ASPECT(), uv.y ); }
vec2 toUV( vec2 P ) { return vec2( P.x / ASPECT(), P.y ); }

// Counter-clockwise rotation by a radians.
mat2 rot2( float a )
{
	float c = cos( a );
	float s = sin( a );
	return mat2( c, s, -s, c );
}

// ---- hashes (arithmetic only: no sine, so they agree across drivers) ----

float hash11( float p )
{
	p = fract( p * 0.1031 );
	p *= p + 33.33;
	p *= p + p;
	return fract( p );
}

float hash21( vec2 p )
{
	vec3 q = fract( p.xyx * 0.1031 );
	q += dot( q, q.yzx + 33.33 );
	return fract( ( q.x + q.y ) * q.z );
}

vec2 hash22( vec2 p )
{
	vec3 q = fract( p.xyx * vec3( 0.1031, 0.1030, 0.0973 ) );
	q += dot( q, q.yzx + 33.33 );
	return fract( ( q.xx + q.yz ) * q.zy );
}

vec3 hash32( vec2 p )
{
	vec3 q = fract( p.xyx * vec3( 0.1031, 0.1030, 0.0973 ) );
	q += dot( q, q.yxz + 33.33 );
	return fract( ( q.xxy + q.yzz ) * q.zyx );
}

// ---- noise ----

float vnoise( vec2 p )
{
	vec2 i = floor( p );
	vec2 f = fract( p );
	vec2 u = f * f * ( 3.0 - 2.0 * f );
	float c00 = hash21( i );
	float c10 = hash21( i + vec2( 1.0, 0.0 ) );
	float c01 = hash21( i + vec2( 0.0, 1.0 ) );
	float c11 = hash21( i + vec2( 1.0, 1.0 ) );
	return mix( mix( c00, c10, u.x ), mix( c01, c11, u.x ), u.y );
}

vec3 fxMod289( vec3 x ) { return x - floor( x * ( 1.0 / 289.0 ) ) * 289.0; }
vec4 fxMod289( vec4 x ) { return x - floor( x * ( 1.0 / 289.0 ) ) * 289.0; }
vec4 fxPermute( vec4 x ) { return fxMod289( ( x * 34.0 + 1.0 ) * x ); }

// 3D simplex noise, about -1..1 (permutation-polynomial formulation).
float snoise( vec3 v )
{
	const vec2 C = vec2( 1.0 / 6.0, 1.0 / 3.0 );
	const vec4 D = vec4( 0.0, 0.5, 1.0, 2.0 );

	vec3 i = floor( v + dot( v, C.yyy ) );
	vec3 x0 = v - i + dot( i, C.xxx );

	vec3 g = step( x0.yzx, x0.xyz );
	vec3 l = 1.0 - g;
	vec3 i1 = min( g.xyz, l.zxy );
	vec3 i2 = max( g.xyz, l.zxy );
	vec3 x1 = x0 - i1 + C.xxx;
	vec3 x2 = x0 - i2 + C.yyy;
	vec3 x3 = x0 - D.yyy;

	i = fxMod289( i );
	vec4 p = fxPermute( fxPermute( fxPermute(
	             i.z + vec4( 0.0, i1.z, i2.z, 1.0 ) )
	           + i.y + vec4( 0.0, i1.y, i2.y, 1.0 ) )
	           + i.x + vec4( 0.0, i1.x, i2.x, 1.0 ) );

	// Gradients from a 7 x 7 grid folded onto an octahedron.
	float n_ = 0.142857142857;
	vec3 ns = n_ * D.wyz - D.xzx;
	vec4 j = p - 49.0 * floor( p * ns.z * ns.z );
	vec4 gx = floor( j * ns.z );
	vec4 gy = floor( j - 7.0 * gx );
	vec4 x = gx * ns.x + ns.yyyy;
	vec4 y = gy * ns.x + ns.yyyy;
	vec4 h = 1.0 - abs( x ) - abs( y );
	vec4 b0 = vec4( x.xy, y.xy );
	vec4 b1 = vec4( x.zw, y.zw );
	vec4 s0 = floor( b0 ) * 2.0 + 1.0;
	vec4 s1 = floor( b1 ) * 2.0 + 1.0;
	vec4 sh = -step( h, vec4( 0.0 ) );
	vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
	vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;
	vec3 p0 = vec3( a0.xy, h.x );
	vec3 p1 = vec3( a0.zw, h.y );
	vec3 p2 = vec3( a1.xy, h.z );
	vec3 p3 = vec3( a1.zw, h.w );

	// Approximate inverse square root: unit gradients without a division.
	vec4 norm = 1.79284291400159 - 0.85373472095314 * vec4( dot( p0, p0 ), dot( p1, p1 ), dot( p2, p2 ), dot( p3, p3 ) );
	p0 *= norm.x;
	p1 *= norm.y;
	p2 *= norm.z;
	p3 *= norm.w;

	vec4 m = max( 0.6 - vec4( dot( x0, x0 ), dot( x1, x1 ), dot( x2, x2 ), dot( x3, x3 ) ), 0.0 );
	m = m * m;
	return 42.0 * dot( m * m, vec4( dot( p0, x0 ), dot( p1, x1 ), dot( p2, x2 ), dot( p3, x3 ) ) );
}

// Five octaves of value noise, 0..1 (divided by the sum of the amplitudes).
float fbm2( vec2 p )
{
	float s = 0.0;
	float a = 0.5;
	mat2 r = rot2( 0.5 );
	for( int k = 0; k < 5; ++k )
	{
		s += a * vnoise( p );
		p = r * p * 2.03 + 11.7;
		a *= 0.5;
	}
	return s / 0.96875;
}

// Four octaves of simplex noise, mapped to about 0..1.
float fbm3( vec3 p )
{
	float s = 0.0;
	float a = 0.5;
	for( int k = 0; k < 4; ++k )
	{
		s += a * snoise( p );
		p = p * 2.02 + vec3( 5.1, 1.7, 9.3 );
		a *= 0.5;
	}
	return 0.5 + 0.5 * s / 0.9375;
}

// ---- colour, mask and field ----

float luma( vec3 c ) { return dot( c, vec3( 0.299, 0.587, 0.114 ) ); }

// The person mask at full resolution. The mask-field pass applies the same
// mode rules at low resolution; keep the two in agreement.
float maskAt( vec2 p )
{
	vec4 c = srcPM( p );
	if( Scope < 0.5 )
		return 1.0; // "Full Frame"
	int mode = int( Mask_Source + 0.5 );
	if( mode == 1 )
	{
		// Luma key; fully transparent input is never part of the figure.
		vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
		return smoothstep( Luma_Key - 0.04, Luma_Key + 0.04, luma( s ) ) * step( 1e-4, c.a );
	}
	if( mode == 2 )
		return 1.0;
	return c.a;
}

// Gradient of one mask-field channel (0 = r .. 3 = a) in uv units; for the
// mask channels it points into the figure.
vec2 fieldGrad( vec2 p, int ch )
{
	int k = clamp( ch, 0, 3 );
	vec2 e = fieldTexel * 1.5;
	vec4 fx1 = field( p + vec2( e.x, 0.0 ) );
	vec4 fx0 = field( p - vec2( e.x, 0.0 ) );
	vec4 fy1 = field( p + vec2( 0.0, e.y ) );
	vec4 fy0 = field( p - vec2( 0.0, e.y ) );
	// The floor only matters before fieldTexel is set: no division by zero.
	return vec2( fx1[k] - fx0[k], fy1[k] - fy0[k] ) / max( 2.0 * e, vec2( 1e-8 ) );
}

vec3 grad4( float t, vec3 a, vec3 b, vec3 c, vec3 d )
{
	t = clamp( t, 0.0, 1.0 ) * 3.0;
	if( t < 1.0 ) return mix( a, b, t );
	if( t < 2.0 ) return mix( b, c, t - 1.0 );
	return mix( c, d, t - 2.0 );
}

// A colour from a 0xRRGGBB integer.
vec3 hex( int h )
{
	return vec3( float( ( h >> 16 ) & 255 ), float( ( h >> 8 ) & 255 ), float( h & 255 ) ) / 255.0;
}

// Straight colour lit as a rounded body: the mask's blurs act as an inflated
// height field, the picture's luma adds fine relief inside the mask. Scaled so
// a flat field (unkeyed or full-frame input) leaves the colour unchanged.
vec3 vol3D( vec3 col, vec2 uv, float amt )
{
	if( amt <= 0.001 )
		return col;
	vec2 e = fieldTexel * 2.0;
	vec4 F = field( uv );
	vec4 Fx1 = field( uv + vec2( e.x, 0.0 ) );
	vec4 Fx0 = field( uv - vec2( e.x, 0.0 ) );
	vec4 Fy1 = field( uv + vec2( 0.0, e.y ) );
	vec4 Fy0 = field( uv - vec2( 0.0, e.y ) );

	vec2 gB = vec2( ( 0.65 * Fx1.b + 0.35 * Fx1.g ) - ( 0.65 * Fx0.b + 0.35 * Fx0.g ),
	                ( 0.65 * Fy1.b + 0.35 * Fy1.g ) - ( 0.65 * Fy0.b + 0.35 * Fy0.g ) );
	vec2 gL = vec2( Fx1.a - Fx0.a, Fy1.a - Fy0.a ) * step( 0.2, F.r );
	vec2 gM = vec2( Fx1.r - Fx0.r, Fy1.r - Fy0.r );
	vec3 N = normalize( vec3( -( 7.0 * gB + 1.2 * gM + 1.8 * gL ), 1.0 ) );

	vec3 Ld = normalize( vec3( -0.45, 0.55, 0.7 ) );
	vec3 H = normalize( Ld + vec3( 0.0, 0.0, 1.0 ) );
	// What a flat normal would get: dividing or subtracting it keeps flat areas as they are.
	float flatD = 0.3 + Ld.z;
	float flatS = pow( H.z, 40.0 );

	float dif = ( 0.3 + clamp( dot( N, Ld ), 0.0, 1.0 ) ) / flatD;
	float rim = pow( 1.0 - clamp( N.z, 0.0, 1.0 ), 1.6 );
	float spc = max( pow( clamp( dot( N, H ), 0.0, 1.0 ), 40.0 ) - flatS, 0.0 );
	float ao = F.b > 0.98 ? 1.0 : 0.55 + 0.45 * smoothstep( 0.0, 0.6, F.b );

	vec3 lit = col * dif * ao + ( 0.6 * col + 0.4 ) * rim * 0.7 + spc * 0.55;
	return mix( col, lit, amt * smoothstep( 0.02, 0.25, F.r + 0.5 * F.g ) );
}

vec4 vol3DPM( vec4 pm, vec2 uv, float amt )
{
	vec3 s = pm.a > 1e-4 ? pm.rgb / pm.a : vec3( 0.0 );
	return vec4( vol3D( s, uv, amt ) * pm.a, pm.a );
}

// ---- output ----

// Straight colour and coverage to premultiplied output.
vec4 outPM( vec3 c, float a )
{
	a = clamp( a, 0.0, 1.0 );
	return vec4( clamp( c, 0.0, 1.0 ) * a, a );
}

// Last guard on an effect's colour: always a valid premultiplied value.
vec4 safePM( vec4 c )
{
	if( any( isnan( c ) ) || any( isinf( c ) ) )
		return vec4( 0.0 );
	c = clamp( c, 0.0, 1.0 );
	return vec4( min( c.rgb, vec3( c.a ) ), c.a );
}

// Premultiplied "over".
vec4 over( vec4 top, vec4 under ) { return top + under * ( 1.0 - top.a ); }

// ==================== end common ====================
