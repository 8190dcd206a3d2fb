// Which debris pieces can touch each tile of the output: per tile of
// tileSize x tileSize output pixels, a 96-bit mask over the pieces, 24 bits
// in each channel (a float holds every integer below 2^24 exactly). The draw
// pass then evaluates only the pieces of its tile, in index order, instead
// of all 96 for every pixel; a piece left out of a tile is one the draw
// would have skipped there.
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
uniform vec2 viewSize; // the output's size in pixels
uniform float tileSize;

// Slack for the float differences between this pass and the draw's per-pixel test.
const float kSlack = 1e-3;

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
		vec2 cp = v.cp;
		float sz0 = v.sz0;
		float ext = v.ext;

		// The draw skips the piece where |P - cp| > ext or unless life > 0;
		// a reach that is not a number is kept here and dropped there.
		vec2 gap = max( max( lo - cp, cp - hi ), 0.0 );
		bool touches = life > 0.0 && !( length( gap ) > ext + kSlack );

		// The contact shadow reaches the bottom 8 % of the frame from pieces
		// low enough, whether or not they are culled: counted where it is
		// above 1e-4 of its peak (exp( -9.2 )).
		float hgt = s0.y - 0.03;
		float sigma = max( sz0, 7.1e-4 );
		bool shadows = life >= 0.001 && hgt < 0.2 && lo.y < 0.08 && !( gap.x > 4.3 * sigma + kSlack );

		if( touches || shadows )
			bits[i / 24] |= 1u << uint( i % 24 );
	}
	fragColor = vec4( float( bits[0] ), float( bits[1] ), float( bits[2] ), float( bits[3] ) );
}
