// Debris simulation: one texel per piece (piece i at texel (i, 0)), drawn four
// times over the same inputs; every stage computes the whole new state and
// keeps its own four values.
//   s0: pos.xy, vel.xy        s1: life, grav, ang, spin
//   s2: size, sd, spawned, lifeS    s3: z, vz, tilt, tspd
// Positions are in uv of the render frame, velocities in uv per second;
// lengths that must be true to the picture go through P space (x * aspect).
// A live piece drifts under exact linear drag, bounces off the moving body,
// the floor and the sides, tumbles and ages; a dead piece may be born on the
// moving outline of the effect's own picture.
out vec4 fragColor;
uniform sampler2D fxTex;     // the main pass's picture: pieces are cut from solid parts
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D physTex;   // rg body velocity (uv/s)
uniform sampler2D fieldTex;  // r mask, g soft blur, b wide blur
uniform sampler2D motionTex; // r motion history; read only when useMotion > 0.5
uniform float useMotion;
uniform float dt;
uniform float amount;  // spawn rate
uniform float inertia; // how much of the body's motion a new piece takes
uniform float seed;
uniform float stage;
uniform float aspect;
uniform float mG, mTau, mInherit, mPop, mSpin, mLife, mSizeMin, mSizeMax, mSpawn, mDrip, mTurb, mSizeBy;
uniform float mRest, mFric, mCollide, mFloor;

const float kMaxFloat = 3.4028235e38;

// Tested on the bits: compilers may assume NaN never occurs and fold x != x away.
bool isFinite( float x )
{
	return ( floatBitsToUint( x ) & 0x7F800000u ) != 0x7F800000u;
}

bool isFinite( vec4 v )
{
	return isFinite( v.x ) && isFinite( v.y ) && isFinite( v.z ) && isFinite( v.w );
}

// Host parameters arrive unchecked. NaN takes the neutral value and an
// infinity the largest float of its sign, so every finite value acts as given.
float finiteOr( float x, float nanValue )
{
	if( isFinite( x ) )
		return x;
	if( ( floatBitsToUint( x ) & 0x007FFFFFu ) != 0u )
		return nanValue;
	return x > 0.0 ? kMaxFloat : -kMaxFloat;
}

float wideBlur( vec2 p )
{
	return texture( fieldTex, p ).b;
}

// Central differences of the wide blur, 0.004 apart in uv.
vec2 wideBlurGradient( vec2 p )
{
	const vec2 dx = vec2( 0.004, 0.0 );
	const vec2 dy = vec2( 0.0, 0.004 );
	return vec2( wideBlur( p + dx ) - wideBlur( p - dx ), wideBlur( p + dy ) - wideBlur( p - dy ) );
}

void main()
{
	int index = int( gl_FragCoord.x );
	float i = float( index );
	ivec2 texel = ivec2( index, 0 );
	vec4 s0 = texelFetch( s0Tex, texel, 0 );
	vec4 s1 = texelFetch( s1Tex, texel, 0 );
	vec4 s2 = texelFetch( s2Tex, texel, 0 );
	vec4 s3 = texelFetch( s3Tex, texel, 0 );

	float spawnAmount = finiteOr( amount, 0.0 );
	float carry = finiteOr( inertia, 0.0 );
	float collide = finiteOr( mCollide, 0.0 );
	float ground = finiteOr( mFloor, 0.0 );

	vec2 pos = s0.xy;
	vec2 vel = s0.zw;
	float life = s1.x;
	float grav = s1.y;
	float ang = s1.z;
	float spin = s1.w;
	float size = s2.x;
	float sd = s2.y;
	float spawned = 0.0;
	float lifeS = s2.w > 0.1 ? s2.w : 1.0; // 0 in a never-born slot
	float z = s3.x;
	float vz = s3.y;
	float tilt = s3.z;
	float tspd = s3.w;

	if( life > 0.0 )
	{
		// Bigger pieces are heavier for their area and fall faster.
		float sizeMid = ( mSizeMin + mSizeMax ) * 0.5;
		float tau = mTau * clamp( size / max( sizeMid, 1e-4 ), 0.35, 2.8 );
		float k = exp( -dt / tau );

		// Exact solution of linear drag towards the terminal velocity gv.
		vec2 u = vel;
		vec2 gv = vec2( 0.0, -grav * tau );
		vel = gv + ( u - gv ) * k;
		vel += vec2( h21( i, seed ) - 0.5, h21( seed, i + 5.0 ) - 0.5 ) * mTurb * vec2( 1.0 / aspect, 1.0 ) * sqrt( dt ) * 4.0;
		pos += gv * dt + ( u - gv ) * tau * ( 1.0 - k );

		float age = ( 1.0 - life ) * mLife;

		// The moving body, for pieces near its depth that are inside it.
		if( collide > 0.0 && age > 0.08 && abs( z ) < 0.28 && texture( fieldTex, pos ).r > 0.5 )
		{
			vec2 gn = wideBlurGradient( pos );
			vec2 gP = vec2( gn.x / aspect, gn.y );
			float gLen = length( gP );
			if( gLen > 1e-6 )
			{
				vec2 n = -gP / gLen;
				vec2 vP = vec2( vel.x * aspect, vel.y );
				vec2 bP = texture( physTex, pos ).rg * 1.6;
				bP.x *= aspect;
				vec2 vr = vP - bP;
				float vn = dot( vr, n );
				if( vn < 0.0 )
				{
					vec2 vt = vr - vn * n;
					float r = mRest * collide;
					float fr = mFric * collide;
					vr = -r * vn * n + vt * ( 1.0 - fr );
					spin += ( vt.x * n.y - vt.y * n.x ) * 40.0 * fr; // grazing hits set the piece spinning
					tspd += abs( vn ) * 6.0 * fr;
					vec2 v = bP + vr; // the piece takes the limb's momentum
					vel = vec2( v.x / aspect, v.y );
				}
				float pen = max( ( texture( fieldTex, pos ).g - 0.5 ) * 0.03, 0.0 ) + 0.004;
				pos += vec2( n.x / aspect, n.y ) * pen * collide;
			}
		}

		// The floor, for pieces heavy enough to fall.
		if( ground > 0.5 && collide > 0.0 && grav > 0.05 )
		{
			float fy = 0.03 + size * 0.5;
			if( pos.y < fy )
			{
				pos.y = fy;
				if( vel.y < 0.0 )
				{
					vel.y = -vel.y * mRest;
					if( vel.y < 0.06 )
						vel.y = 0.0; // settled
					vel.x *= 1.0 - 0.7 * mFric;
					spin *= 0.4;
					tspd *= 0.3;
				}
				vel.x *= exp( -dt * 6.0 * mFric );
				tilt = mix( tilt, floor( tilt / 3.14159 + 0.5 ) * 3.14159, 0.25 ); // lies down
			}
		}

		// The frame's sides; there is no ceiling.
		if( collide > 0.0 )
		{
			if( pos.x < 0.0 && vel.x < 0.0 )
			{
				pos.x = 0.0;
				vel.x = -vel.x * mRest;
			}
			if( pos.x > 1.0 && vel.x > 0.0 )
			{
				pos.x = 1.0;
				vel.x = -vel.x * mRest;
			}
		}

		vz *= k;
		z = clamp( z + vz * dt, -1.1, 3.0 );

		ang += spin * dt;
		spin *= exp( -dt / 1.5 );
		tilt += tspd * dt;
		tspd *= exp( -dt / 2.0 );

		life -= dt / ( mLife * lifeS );
		if( pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35 )
			life = 0.0;
	}
	else if( h21( i, seed ) < min( spawnAmount * 0.6 * mSpawn, 0.95 ) )
	{
		for( int k = 0; k < 24; ++k )
		{
			float fk = float( k );
			vec2 c = vec2( h21( 1.37 * i + fk, 1.1 * seed ), h21( 2.11 * fk + i, 1.7 * seed + 3.0 ) );
			vec2 bv = texture( physTex, c ).rg * 1.6;
			float spd = length( vec2( bv.x * aspect, bv.y ) );
			float edge = 1.0 - abs( wideBlur( c ) - 0.5 ) * 2.0;
			float mot = useMotion > 0.5 ? texture( motionTex, c ).r : 1.0;
			// Pieces are cut only from solid parts of the picture, near the moving outline.
			if( edge < 0.35 || mot < 0.3 || texture( fxTex, c ).a < 0.6 )
				continue;

			vec2 gn = wideBlurGradient( c );
			float gLen = length( gn );
			vec2 nout = gLen > 1e-5 ? -gn / gLen : vec2( 0.0 );
			bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15; // slow, downward-facing edge
			if( spd < 0.15 && !drip )
				continue;
			if( drip && h21( i + 3.0, 2.3 * seed ) > 0.25 )
				continue;

			vec4 hh = vec4( h21( i, seed + 7.0 ), h21( i + 9.0, seed ), h21( seed, 3.0 * i ), h21( 0.7 * seed, i + 11.0 ) );
			float strong = smoothstep( 0.15, 1.2, spd );

			pos = c;
			z = 0.0;
			life = 1.0;
			ang = 0.0;
			tilt = 0.0;

			vec2 B = bv * mInherit * carry;
			vec2 jitter = ( hh.xy - 0.5 ) * vec2( 0.14 / aspect, 0.14 ) * ( 0.5 + strong );
			vel = drip ? vec2( 0.0, -0.05 )
			           : B + nout * mPop * ( 0.6 + 0.8 * hh.z ) * ( 0.5 + strong ) * vec2( 1.0 / aspect, 1.0 ) * carry + jitter;
			// Some pieces fly at the camera, some away.
			vz = drip ? 0.0 : ( hh.w - 0.5 ) * 2.0 * ( 1.8 * mPop + 0.15 ) * ( 0.4 + strong ) * carry;
			grav = ( mG >= 0.0 && mG < 0.5 ) ? 0.02 + 0.12 * hh.x : mG * ( 0.8 + 0.4 * hh.x );
			spin = ( hh.y - 0.5 ) * 2.0 * mSpin * ( 0.5 + strong );
			tspd = ( hh.z - 0.5 ) * 2.0 * ( 1.2 * mSpin + 0.4 ) * ( 0.4 + strong );

			// Wide log-normal spread: many small bits, a few big chunks.
			float sMid = ( mSizeMin + mSizeMax ) * 0.5;
			float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
			size = mix( sMid, target, strong * abs( mSizeBy ) ) * ( 0.65 + 0.7 * hh.z ) * exp( ( hh.w - 0.5 ) * 1.9 );
			size = clamp( size, 0.4 * mSizeMin, 2.0 * mSizeMax );

			// Light pieces are flung harder, heavy ones lag.
			if( !drip )
			{
				float massK = clamp( size / max( sMid, 1e-4 ), 0.4, 2.5 );
				vel = ( vel - B ) / sqrt( massK ) + B * ( 0.7 + 0.6 * fract( 5.3 * hh.y ) );
			}

			lifeS = 0.6 + 0.8 * fract( 7.31 * hh.x + hh.w );
			sd = 97.0 * hh.x;
			spawned = 1.0;
			break;
		}
	}

	vec4 n0 = vec4( pos, vel );
	vec4 n1 = vec4( max( life, 0.0 ), grav, ang, spin );
	vec4 n2 = vec4( size, sd, spawned, lifeS );
	vec4 n3 = vec4( z, vz, tilt, tspd );
	// Extreme parameters can overflow a piece's update; such a piece goes back
	// to the never-born state rather than carry inf or NaN into later frames.
	// All four stages decide alike, since they compute the same state.
	if( !( isFinite( n0 ) && isFinite( n1 ) && isFinite( n2 ) && isFinite( n3 ) ) )
	{
		n0 = vec4( 0.0 );
		n1 = vec4( 0.0 );
		n2 = vec4( 0.0 );
		n3 = vec4( 0.0 );
	}

	if( stage < 0.5 )
		fragColor = n0;
	else if( stage < 1.5 )
		fragColor = n1;
	else if( stage < 2.5 )
		fragColor = n2;
	else
		fragColor = n3;
}
