// One piece's rectangle, drawn once per piece (instance i is piece i): the
// part of the output where the piece can show, in whole pixels and within
// the band of rows being drawn. Outside it the piece's coverage stays at or
// below the draw's 0.001 threshold. A piece that shows nowhere gets an empty
// rectangle. Instance 96, where drawn, is the floor band across the output.
//
// Joined after the shape models, whose uniforms it reads. Built with
// FX_DEBRIS_PIECE_VALUES (for the pass that draws the pieces) it also hands
// the piece's pixel-independent values (setupPiece) to the pixel stage, so
// they are worked out once per piece rather than once per pixel, and only
// for a piece that shows in the rows drawn.
#ifdef FX_DEBRIS_PIECE_VALUES
flat out Piece thisPiece;
#endif

uniform vec2 viewSize;   // the output's size in pixels
uniform float floorTop;  // the floor band's top edge in uv
uniform vec2 rowSpan;    // the output rows drawn: first, and one past the last
uniform vec4 targetArea; // the output pixels the viewport spans: x, y, width, height

// Slack for the float differences between this reach and the draw's own test.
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

// Vertex gl_VertexID of two triangles over the rectangle a .. b in uv, grown
// to whole output pixels and cut to the rows drawn; nothing when it is empty
// or not a number, and then false. Whole pixels: every sample of a pixel is
// covered or none, and each pass over the same piece covers the same pixels.
bool rectangle( vec2 a, vec2 b )
{
	vec2 lo = vec2( 1.0 );
	vec2 hi = vec2( 0.0 );
	if( a.x < b.x && a.y < b.y )
	{
		lo = max( floor( a * viewSize ), vec2( 0.0, rowSpan.x ) );
		hi = min( ceil( b * viewSize ), vec2( viewSize.x, rowSpan.y ) );
	}
	if( !( lo.x < hi.x && lo.y < hi.y ) )
	{
		gl_Position = vec4( 2.0, 2.0, 0.0, 1.0 );
		return false;
	}
	const ivec2 corners[6] = ivec2[6]( ivec2( 0, 0 ), ivec2( 1, 0 ), ivec2( 0, 1 ), ivec2( 1, 0 ), ivec2( 1, 1 ),
	                                   ivec2( 0, 1 ) );
	ivec2 c = corners[gl_VertexID];
	vec2 at = vec2( c.x == 0 ? lo.x : hi.x, c.y == 0 ? lo.y : hi.y );
	gl_Position = vec4( ( at - targetArea.xy ) / targetArea.zw * 2.0 - 1.0, 0.0, 1.0 );
	return true;
}

void main()
{
	int i = gl_InstanceID;
	vec2 margin = 1.0 / viewSize;
	if( i >= 96 )
	{
		rectangle( -margin, vec2( 1.0 + margin.x, floorTop ) );
		return;
	}
	// Where the piece lands, as setupPiece works it out.
	ivec2 at = ivec2( i, 0 );
	vec4 s0 = texelFetch( s0Tex, at, 0 );
	float life = texelFetch( s1Tex, at, 0 ).x;
	float size = texelFetch( s2Tex, at, 0 ).x;
	float z = texelFetch( s3Tex, at, 0 ).x;
	PieceView v = viewPiece( s0, size, z, aspect, mStretch, mExpand, mFlutA, lastDt );

	// In P space. The draw skips the piece where |P - cp| > ext or unless
	// life > 0; a reach that is not a number fails every test below.
	vec2 lo = vec2( 1.0 );
	vec2 hi = vec2( 0.0 );
	float tight = coverageReach( v, life );
	float reach = ( tight < v.ext ? tight : v.ext ) + kSlack;
	if( life > 0.0 && reach >= 0.0 && reach < 1e4 )
	{
		lo = v.cp - reach;
		hi = v.cp + reach;
	}
	// To uv, a pixel wider on every side, so no pixel the draw's own tests
	// would keep is left out; the pixel shader decides. Kept a pixel outside
	// the output, so huge reaches stay exact where they matter. An empty or
	// broken rectangle draws nothing.
	vec2 a = clamp( vec2( lo.x / aspect, lo.y ) - margin, -margin, 1.0 + margin );
	vec2 b = clamp( vec2( hi.x / aspect, hi.y ) + margin, -margin, 1.0 + margin );
	if( rectangle( a, b ) )
	{
#ifdef FX_DEBRIS_PIECE_VALUES
		thisPiece = setupPiece( i );
#endif
	}
}
