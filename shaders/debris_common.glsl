// What the debris programs share: the hash, the colour helpers and where a
// piece lands on screen. Joined after the version line, before each program.

const float DCAM = 2.0; // camera distance in frame heights

// The hash multiplies by hundreds before taking fractions, so one rounding
// step more or less changes its result completely: precise keeps the compiler
// from folding the caller's factors into the constants or fusing multiply-adds,
// and every IEEE single-precision implementation gives the same pieces.
float h21( vec2 p )
{
	precise vec2 q = fract( p * vec2( 123.34, 456.21 ) );
	q += dot( q, q + 45.32 );
	precise float h = fract( q.x * q.y );
	return h;
}

float h21( float a, float b )
{
	return h21( vec2( a, b ) );
}

// Straight colour of a premultiplied one, or d where it is nearly transparent.
vec3 unpm( vec4 c, vec3 d )
{
	return c.a > 1e-3 ? c.rgb / c.a : d;
}

// atan( y, x ), defined at the origin too.
float satan( float y, float x )
{
	return abs( x ) + abs( y ) < 1e-20 ? 0.0 : atan( y, x );
}

// A piece seen through the camera: nearer pieces are bigger. P space: x in
// frame heights (uv.x * aspect), y = uv.y.
struct PieceView {
	float persp; // perspective scale
	vec2 cp;     // projected centre
	vec2 vP;     // projected velocity
	float spd;   // its length
	float sz0;   // projected size
	float ext;   // reach: beyond it the piece draws nothing
};

PieceView viewPiece( vec4 s0, float size, float z, float aspect, float mStretch, float mExpand, float mFlutA,
                     float lastDt )
{
	PieceView v;
	vec2 C = vec2( aspect * 0.5, 0.5 );
	v.persp = DCAM / max( DCAM + z, 0.35 );
	v.cp = C + ( vec2( s0.x * aspect, s0.y ) - C ) * v.persp;
	v.vP = vec2( s0.z * aspect, s0.w ) * v.persp;
	v.spd = length( v.vP );
	v.sz0 = size * v.persp;
	v.ext = v.sz0 * ( 1.0 + 8.0 * mStretch * v.spd ) * ( 1.0 + mExpand ) * 1.7 + 0.2 * mFlutA + 1.5 * v.spd * lastDt;
	return v;
}
