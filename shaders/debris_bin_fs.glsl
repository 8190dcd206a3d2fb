// Which debris pieces can touch each tile of the output: per tile of
// tileSize x tileSize output pixels, a 96-bit mask over the pieces, 24 bits
// in each channel (a float holds every integer below 2^24 exactly). The draw
// pass then evaluates only the pieces of its tile, in index order, instead
// of all 96 for every pixel; a piece left out of a tile is one the draw
// would have skipped there or whose coverage stays at or below the draw's
// 0.001 threshold there.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform float aspect;
uniform float lastDt;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;
uniform float mFlutW;
uniform float mQuant;
uniform int mShape;
uniform vec2 viewSize; // the output's size in pixels
uniform float tileSize;

// Slack for the float differences between this pass and the draw's per-pixel test.
const float kSlack = 1e-3;

// How far from its centre, in P space, a piece's coverage can exceed 0.001
// (or its shape part 0.0005 where that never reaches 0): the draw's own
// reach, narrowed to the shape. In units of the drawn size sz the shapes end
// at: flake 0.94, polygon 0.82, leaf 1.09 (in |lf| >= |l|), gas lobes 2.3,
// light halo 6, grain 1, square 0.99 (its corner); the droplet and the spark
// along and across their travel; the end-of-life blob at 2.1.
float coverageReach( PieceView v, float life )
{
	int shape = ( mShape >= 0 && mShape <= 7 ) ? mShape : 8;
	float endB = 1.0 - smoothstep( 0.0, 0.5, life );
	float sz = v.sz0 * ( 1.0 + mExpand * ( 1.0 - life ) ) * ( 1.0 + 0.35 * endB );
	float blurLen = v.spd * lastDt * 0.5 / max( sz, 1e-4 );
	float r = 0.94;
	if( shape == 1 ) r = 0.83;
	else if( shape == 2 ) r = 1.09;
	else if( shape == 3 ) r = 1.0 + 8.0 * mStretch * v.spd + blurLen;
	else if( shape == 4 ) r = 2.3;
	else if( shape == 5 ) r = 6.0;
	else if( shape == 6 )
	{
		float len = 1.0 + 14.0 * mStretch * v.spd + blurLen;
		r = sqrt( len * len + 1.28 );
	}
	else if( shape == 7 ) r = 1.0;
	else if( shape == 8 ) r = 0.99;
	if( endB > 0.0 )
		r = max( r, 2.1 );
	float reach = r * sz;
	if( mQuant > 0.5 )
		return reach + 0.7072 * max( sz, 0.004 ); // the centre snaps to a grid of size sz
	// The motion blur squeezes a piece along its travel by up to 1 + blurLen,
	// the flutter moves it sideways by up to mFlutA / mFlutW.
	if( shape != 3 && shape != 6 )
		reach *= 1.0 + blurLen;
	return reach + abs( mFlutA / max( mFlutW, 1e-3 ) ) * v.persp;
}

void main()
{
	// The tile's pixel centres, in the draw pass's P space.
	vec2 first = floor( gl_FragCoord.xy ) * tileSize;
	vec2 last = min( first + tileSize - 1.0, viewSize - 1.0 );
	vec2 lo = ( first + 0.5 ) / viewSize;
	vec2 hi = ( last + 0.5 ) / viewSize;
	lo.x *= aspect;
	hi.x *= aspect;

	uint bits[4] = uint[4]( 0u, 0u, 0u, 0u );
	for( int i = 0; i < 96; ++i )
	{
		vec4 s0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
		float life = texelFetch( s1Tex, ivec2( i, 0 ), 0 ).r;
		float size = texelFetch( s2Tex, ivec2( i, 0 ), 0 ).r;
		float z = texelFetch( s3Tex, ivec2( i, 0 ), 0 ).r;
		PieceView v = viewPiece( s0, size, z, aspect, mStretch, mExpand, mFlutA, lastDt );

		// The draw skips the piece where |P - cp| > ext or unless life > 0;
		// a reach that is not a number is kept here and dropped there.
		float tight = coverageReach( v, life );
		float reach = tight < v.ext ? tight : v.ext;
		vec2 gap = max( max( lo - v.cp, v.cp - hi ), 0.0 );
		bool touches = life > 0.0 && !( length( gap ) > reach + kSlack );

		// The contact shadow reaches the bottom 8 % of the frame from pieces
		// low enough, whether or not they are culled: counted where it is
		// above 1e-4 of its peak (exp( -9.2 )).
		float hgt = s0.y - 0.03;
		float sigma = max( v.sz0, 7.1e-4 );
		bool shadows = life >= 0.001 && hgt < 0.2 && lo.y < 0.08 && !( gap.x > 4.3 * sigma + kSlack );

		if( touches || shadows )
			bits[i / 24] |= 1u << uint( i % 24 );
	}
	fragColor = vec4( float( bits[0] ), float( bits[1] ), float( bits[2] ), float( bits[3] ) );
}
