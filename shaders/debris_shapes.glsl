// The debris shape models: how one piece looks at one output pixel, and how
// the layers that the pieces build up are put together with the effect
// output. The layers take the pieces in index order, so later pieces end up
// on top: in front of the effect output (flying at the camera) or behind it
// (seen only where the effect is not opaque), the glows of each, and the
// contact shadow on the floor, the strongest one counting. Each piece is a
// piece of the effect's own picture from its atlas tile, shaped, lit,
// blurred and faded by the material's shape model. What a piece is this
// frame (setupPiece) does not depend on the pixel; how it looks at a pixel
// (shadePiece) does.
uniform sampler2D fxTex;    // this frame's effect output, premultiplied
uniform sampler2D atlasTex; // 12 x 8 tiles, the picture of each piece
uniform sampler2D s0Tex;    // pos.xy, vel.xy
uniform sampler2D s1Tex;    // life, grav, ang, spin
uniform sampler2D s2Tex;    // size, sd, spawned, lifeS
uniform sampler2D s3Tex;    // z, vz, tilt, tspd
uniform float lastDt;       // this frame's step in seconds
uniform float aspect;       // width / height of the render frame
uniform float ptime;        // debris clock in seconds
uniform float mLife;
uniform float mStretch;
uniform float mExpand;
uniform float mTwinkle;
uniform float mAdditive;
uniform float mQuant;
uniform float mFlutA;
uniform float mFlutW;
uniform int mShape;

const float PI = 3.14159;
const float TAU = 6.28318;
const vec3 Lk = vec3( -0.4472, 0.6202, 0.6202 ); // key light, deliberately not unit length
const vec2 GRID = vec2( 12.0, 8.0 );

// p in -1 .. 1 over the tile, kept off its border so bilinear taps stay inside.
vec4 atlasAt( vec2 tile, vec2 p )
{
	return texture( atlasTex, ( tile + clamp( p * 0.5 + 0.5, 0.02, 0.98 ) ) / GRID );
}

vec4 tileCentre( vec2 tile )
{
	return texture( atlasTex, ( tile + 0.5 ) / GRID );
}

// Source-over of premultiplied colours.
vec4 over( vec4 top, vec4 under )
{
	return top + under * ( 1.0 - top.a );
}

// The pixel being drawn: its uv over the output and its P.
vec2 pixelUV;
vec2 P;
bool opaque; // the effect output covers everything behind it
int shape;
bool shiny;

// The light the effect throws on a piece depends only on the pixel: read on
// the first piece that is lit there, and only then.
bool envRead = false;
vec3 env;
vec3 floorCol;

void readEnvironment()
{
	if( envRead )
		return;
	vec4 envS = texture( fxTex, pixelUV + vec2( 0.05 / aspect, 0.0 ) ) + texture( fxTex, pixelUV - vec2( 0.05 / aspect, 0.0 ) )
	          + texture( fxTex, pixelUV + vec2( 0.0, 0.05 ) ) + texture( fxTex, pixelUV - vec2( 0.0, 0.05 ) );
	env = unpm( envS / 4.0, vec3( 0.0 ) ) * min( envS.a / 4.0 + 0.15, 1.0 );
	floorCol = unpm( texture( fxTex, vec2( pixelUV.x, 0.04 ) ), env );
	envRead = true;
}

// Contact shadow on the floor band, from every piece near the floor
// whether or not it reaches this pixel; 0 elsewhere.
float floorShadow( vec2 pos, vec2 cp, float sz0, float life )
{
	float hgt = pos.y - 0.03;
	if( !( hgt < 0.2 && pixelUV.y < 0.08 ) )
		return 0.0;
	vec2 sp = vec2( P.x - cp.x, 5.0 * ( P.y - 0.03 ) );
	return exp( -dot( sp, sp ) / max( 2.0 * sz0 * sz0, 1e-6 ) ) * exp( -12.0 * max( hgt, 0.0 ) )
	     * ( life >= 0.001 ? 1.0 : 0.0 ) * 0.5;
}

// The shape model drawn: the material's, any shape outside the table as the
// square. A program built for one shape (FX_DEBRIS_SHAPE) has it as a
// constant, so the other models' code is left out of it: a software
// renderer runs both sides of every branch.
int shapeModel()
{
#ifdef FX_DEBRIS_SHAPE
	return FX_DEBRIS_SHAPE;
#else
	return ( mShape >= 0 && mShape <= 7 ) ? mShape : 8;
#endif
}

// Off where the shadows are drawn on their own.
bool drawShadows = true;

struct Layers {
	vec4 front;
	vec4 back;
	vec3 glowF;
	vec3 glowB;
	float floorShadow;
};

// What a piece is this frame, whatever the pixel: its state, where it lands
// and how it is turned, computed once per piece where the pieces are drawn
// over their rectangles. No booleans, so it can be handed from stage to stage.
struct Piece {
	int index;
	float z;
	vec2 pos;
	float life;
	float persp;     // PieceView
	vec2 cp;
	vec2 vP;
	float spd;
	float sz0;
	float ext;
	float hidden;    // 1 for a Digital piece blinked out this slot
	float ph;
	float age;
	float endB;
	float grow;
	float sz;
	vec2 flutter;    // sideways offset of the fluttering piece
	float blurLen;
	vec2 blurDir;    // unit travel, where the motion blur squeezes the piece
	float blurK;     // how much it squeezes: 0 for none
	float ct;        // cos( tilt )
	float fore;      // foreshortening
	float ca;        // cos( ang )
	float sa;        // sin( ang )
	vec3 n;          // normal
	float dif;       // key light
	float backside;
};

Piece setupPiece( int i )
{
	Piece pc;
	ivec2 at = ivec2( i, 0 );
	vec4 s0 = texelFetch( s0Tex, at, 0 );
	vec4 s1 = texelFetch( s1Tex, at, 0 );
	vec4 s2 = texelFetch( s2Tex, at, 0 );
	vec4 s3 = texelFetch( s3Tex, at, 0 );
	pc.index = i;
	pc.z = s3.x;
	pc.pos = s0.xy;
	pc.life = s1.x;
	PieceView v = viewPiece( s0, s2.x, pc.z, aspect, mStretch, mExpand, mFlutA, lastDt );
	pc.persp = v.persp;
	pc.cp = v.cp;
	pc.vP = v.vP;
	pc.spd = v.spd;
	pc.sz0 = v.sz0;
	pc.ext = v.ext;
	// Digital pieces blink out in some 1/15 s slots.
	int shapeNow = shapeModel();
	pc.hidden = shapeNow == 8 && h21( float( i ), floor( 15.0 * ptime ) ) < 0.18 ? 1.0 : 0.0;

	pc.ph = s2.y;
	pc.age = ( 1.0 - pc.life ) * mLife;
	pc.endB = 1.0 - smoothstep( 0.0, 0.5, pc.life );
	pc.grow = 1.0 + mExpand * ( 1.0 - pc.life );
	pc.sz = v.sz0 * pc.grow * ( 1.0 + 0.35 * pc.endB );
	pc.flutter = vec2( mFlutA / max( mFlutW, 1e-3 ) * sin( mFlutW * pc.age + pc.ph ), 0.0 ) * v.persp;

	// Motion blur over one frame: the piece is drawn 1 + blurLen times longer along its travel.
	pc.blurLen = v.spd * lastDt * 0.5 / max( pc.sz, 1e-4 );
	pc.blurDir = vec2( 0.0 );
	pc.blurK = 0.0;
	if( shapeNow != 3 && shapeNow != 6 && v.spd > 1e-4 )
	{
		pc.blurDir = v.vP / v.spd;
		pc.blurK = 1.0 - 1.0 / ( 1.0 + pc.blurLen );
	}

	float ang = s1.z + ( mFlutW > 0.0 ? 0.7 * sin( mFlutW * pc.age + 1.3 * pc.ph ) : 0.0 );
	float tilt = s3.z + ( mFlutW > 0.0 ? 0.9 * sin( 0.7 * mFlutW * pc.age + pc.ph ) : 0.0 );
	pc.ct = cos( tilt );
	pc.fore = max( abs( pc.ct ), mShape == 2 ? 0.38 : 0.2 );
	pc.ca = cos( ang );
	pc.sa = sin( ang );
	pc.n = normalize( vec3( pc.ca * sin( tilt ), pc.sa * sin( tilt ), pc.ct ) );
	pc.dif = abs( dot( pc.n, Lk ) );
	pc.backside = pc.ct < 0.0 ? 0.62 : 1.0;
	return pc;
}

void shadePiece( Piece pc, inout Layers L )
{
	int i = pc.index;
	float z = pc.z;
	// Where the effect output is opaque it covers whatever lies behind it,
	// floor shadow included: only pieces flying at the camera can show.
	if( opaque && !( z < -0.05 ) )
		return;
	vec2 pos = pc.pos;
	float life = pc.life;
	vec2 dp0 = P - pc.cp;

	// Written as a comparison so a non-number from a broken piece is dropped.
	float shadow = drawShadows ? floorShadow( pos, pc.cp, pc.sz0, life ) : 0.0;
	if( shadow > L.floorShadow )
		L.floorShadow = shadow;

	// Out of reach, dead, or not a number: nothing to draw.
	if( !( dot( dp0, dp0 ) <= pc.ext * pc.ext ) || !( life > 0.0 ) )
		return;
	if( pc.hidden > 0.5 )
		return;

	float ph = pc.ph;
	float age = pc.age;
	float endB = pc.endB;
	float grow = pc.grow;
	float sz = pc.sz;
	float blurLen = pc.blurLen;
	float ct = pc.ct;
	float fore = pc.fore;
	float ca = pc.ca;
	float sa = pc.sa;

	vec2 dp = dp0 - pc.flutter;
	if( pc.blurK > 0.0 )
		dp -= pc.blurDir * dot( dp, pc.blurDir ) * pc.blurK;

	if( mQuant > 0.5 )
	{
		float q = max( sz, 0.004 );
		dp = P - ( floor( pc.cp / q ) + 0.5 ) * q;
	}

	vec2 l = vec2( ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y ) / sz;
	vec2 lf = vec2( l.x / fore, l.y );

	// The shape's coverage first: where it ends up below the threshold, its
	// colour, lighting and the reads behind them are not needed.
	float m = 0.0;
	float r = 0.0;     // the shape's radial coordinate
	float edge = 0.0;  // where its outline lies: rr, 0.82 rp, w, or the box extent
	vec2 q = vec2( 0.0 );
	if( shape == 0 )
	{
		// Fragment: an irregular flake.
		r = length( lf );
		float th = satan( lf.y, lf.x );
		edge = 0.72 + 0.14 * sin( 3.0 * th + ph ) + 0.08 * sin( 5.0 * th + 1.7 * ph );
		m = 1.0 - smoothstep( edge - 0.06, edge, r );
	}
	else if( shape == 1 )
	{
		// Solid: a polygon of 3 to 5 sides.
		r = length( lf );
		float nn = 3.0 + floor( 3.0 * fract( 0.37 * ph ) );
		float th = satan( lf.y, lf.x ) + ph;
		float rp = cos( PI / nn ) / cos( mod( th, TAU / nn ) - PI / nn );
		edge = 0.82 * rp;
		m = 1.0 - smoothstep( 0.82 * rp - 0.03, 0.82 * rp, r );
	}
	else if( shape == 2 )
	{
		// Leaf: pointed at both ends.
		edge = 0.42 * pow( max( 1.0 - lf.y * lf.y, 0.0 ), 0.7 );
		m = abs( lf.y ) > 1.0 ? 0.0 : 1.0 - smoothstep( edge - 0.05, edge, abs( lf.x ) );
	}
	else if( shape == 3 )
	{
		// Droplet: stretched along its travel.
		vec2 e = pc.spd > 1e-4 ? pc.vP / pc.spd : vec2( 0.0, -1.0 );
		q = vec2( dot( dp, e ), e.x * dp.y - e.y * dp.x ) / sz;
		q.x /= 1.0 + 8.0 * mStretch * pc.spd + blurLen;
		m = 1.0 - smoothstep( 0.85, 1.0, length( q ) );
	}
	else if( shape == 4 )
	{
		// Gas: three soft lobes rolling around each other.
		float rot = age * ( 0.6 + 0.4 * fract( ph ) );
		vec2 o1 = 0.45 * vec2( cos( ph + rot ), sin( ph + rot ) );
		vec2 o2 = 0.4 * vec2( cos( 1.7 * ph - rot ), sin( 1.7 * ph - rot ) );
		r = length( l );
		vec2 d1 = l - o1;
		vec2 d2 = l - o2;
		m = 0.32 * ( exp( -2.2 * r * r ) + 0.7 * exp( -3.0 * dot( d1, d1 ) ) + 0.6 * exp( -3.5 * dot( d2, d2 ) ) );
	}
	else if( shape == 5 )
	{
		// Light: a point with a cross flare that twinkles.
		r = length( l );
		float tw = 0.55 + 0.45 * sin( ptime * ( 14.0 + 10.0 * fract( ph ) ) + 5.0 * ph );
		m = ( exp( -14.0 * r * r )
		      + 0.5 * ( exp( -22.0 * abs( l.x ) ) * exp( -1.5 * l.y * l.y ) + exp( -22.0 * abs( l.y ) ) * exp( -1.5 * l.x * l.x ) ) )
		  * mix( 1.0, tw, mTwinkle );
	}
	else if( shape == 6 )
	{
		// Spark: a streak trailing behind its travel.
		vec2 e = pc.spd > 1e-4 ? pc.vP / pc.spd : vec2( 0.0, 1.0 );
		q = vec2( dot( dp, e ), e.x * dp.y - e.y * dp.x ) / sz;
		float len = 1.0 + 14.0 * mStretch * pc.spd + blurLen;
		float along = clamp( q.x / len, -1.0, 0.3 );
		m = exp( -6.0 * q.y * q.y ) * smoothstep( -1.0, -0.2, along ) * ( 1.0 - smoothstep( 0.0, 0.3, q.x / len ) );
		m *= mix( 1.0, 0.7 + 0.3 * sin( 30.0 * ptime + 7.0 * ph ), mTwinkle );
	}
	else if( shape == 7 )
	{
		// Sand: a disc-shaped grain.
		m = 1.0 - smoothstep( 0.7, 1.0, length( l ) );
	}
	else
	{
		// Digital: an upright square pixel.
		q = dp / sz;
		edge = max( abs( q.x ), abs( q.y ) );
		m = edge <= 0.7 ? 1.0 : 0.0;
	}

	if( shape == 4 )
		m /= grow * grow; // a gas keeps its mass as it spreads
	else if( shape == 5 )
		m += 0.18 / ( 1.0 + 10.0 * dot( l, l ) ); // halo, not twinkling

	// End of life: the edges soften into a blob while it fades.
	float rb = length( lf );
	float blob = 0.85 * exp( -1.6 * rb * rb );
	m = mix( m, min( m, blob ) + 0.35 * blob, endB ) * ( 1.0 - 0.85 * endB );

	// Depth of field.
	float dof = clamp( 0.35 * abs( z ), 0.0, 0.6 );
	m *= 1.0 - 0.35 * dof;

	m *= smoothstep( 0.0, 0.3, life ) / ( 1.0 + 0.3 * blurLen );
	if( !( m > 0.001 ) )
		return;

	// The colour of the piece where it shows.
	vec2 tile = vec2( float( i % 12 ), float( i / 12 ) );
	vec3 n = pc.n;
	float dif = pc.dif;
	float backside = pc.backside;
	vec4 c = vec4( 0.0 );
	float emissive = 0.0;
	float thick = 0.0;
	if( shape == 0 )
	{
		c = atlasAt( tile, lf );
		thick = 0.35 * smoothstep( edge - 0.12 - 0.25 * ( 1.0 - fore ), edge - 0.04, r );
	}
	else if( shape == 1 )
	{
		// The cut edge catches light.
		c = atlasAt( tile, lf );
		thick = smoothstep( edge - 0.1 - 0.35 * ( 1.0 - fore ), edge - 0.02, r );
		c.rgb += 0.3 * thick * c.a;
	}
	else if( shape == 2 )
	{
		// Lit across, with a midrib.
		c = atlasAt( tile, lf );
		c.rgb *= 0.85 + 0.3 * smoothstep( -0.4, 0.4, lf.x );
		c.rgb += vec3( 0.12, 0.14, 0.05 ) * exp( -90.0 * lf.x * lf.x ) * c.a;
		thick = 0.25 * smoothstep( edge - 0.1, edge - 0.02, abs( lf.x ) );
	}
	else if( shape == 3 )
	{
		// A small clear sphere, lit on its own.
		readEnvironment();
		vec3 body = unpm( tileCentre( tile ), vec3( 0.6 ) );
		vec3 nd = vec3( 0.9 * q, sqrt( max( 1.0 - 0.81 * dot( q, q ), 0.0 ) ) );
		float fr = pow( 1.0 - nd.z, 3.0 );
		vec3 col = mix( 1.05 * body + 0.08, env + 0.6 * body + 0.25, fr )
		         + vec3( 1.6 * pow( max( reflect( -Lk, nd ).z, 0.0 ), 50.0 ) );
		c = vec4( col, 0.85 + 0.15 * fr );
	}
	else if( shape == 4 )
	{
		c = vec4( unpm( atlasAt( tile, 0.3 * l ), vec3( 0.5 ) ), 1.0 );
		emissive = mAdditive;
	}
	else if( shape == 5 )
	{
		c = vec4( 1.6 * mix( unpm( tileCentre( tile ), vec3( 1.0 ) ), vec3( 1.0 ), 0.35 ), 1.0 );
		emissive = 1.0;
	}
	else if( shape == 6 )
	{
		// Sparks cool from white through orange to red.
		float cool = smoothstep( 0.0, 1.0, age / max( mLife, 1e-3 ) );
		vec3 hot = 1.8 * mix( unpm( tileCentre( tile ), vec3( 1.0, 0.7, 0.3 ) ), vec3( 1.0, 0.95, 0.8 ), 0.4 );
		c = vec4( mix( hot, vec3( 1.0, 0.35, 0.08 ), 0.6 * cool ), 1.0 );
		emissive = 1.0;
	}
	else if( shape == 7 )
	{
		c = vec4( unpm( tileCentre( tile ), vec3( 0.7 ) ) * ( 0.8 + 0.4 * h21( float( i ), 3.0 ) ), 1.0 );
	}
	else
	{
		c = atlasAt( tile, q );
		thick = edge >= 0.55 ? 0.4 : 0.0;
	}

	// Lit as an object in the room: key light, bounce from the effect around
	// it and from the floor, the side face in shade.
	if( emissive < 0.5 && shape != 3 )
	{
		readEnvironment();
		vec3 alb = unpm( c, vec3( 0.5 ) );
		float nearFloor = exp( -10.0 * max( pos.y - 0.03, 0.0 ) );
		vec3 bounce = floorCol * 0.25 * nearFloor;
		vec3 col = alb * ( 0.34 + 0.8 * dif ) * backside + 0.45 * env * alb + bounce * alb;
		col = mix( col, 0.55 * col, thick );
		if( shiny )
			col += vec3( pow( max( reflect( -Lk, n ).z, 0.0 ), 40.0 ) * 0.8 );
		c = vec4( min( col, vec3( 1.0 ) ) * c.a, c.a );
	}

	c.rgb *= 0.72 + 0.56 * fract( 3.17 * ph );
	if( z > 0.0 )
		c.rgb *= 1.0 - clamp( 0.18 * z, 0.0, 0.45 ); // far pieces dimmer

	bool isFront = z < -0.05;
	if( emissive > 0.0 )
	{
		vec3 glow = c.rgb * m * emissive;
		if( isFront )
			L.glowF += glow;
		else
			L.glowB += glow;
		c *= 1.0 - emissive;
	}
	c *= m;
	if( isFront )
		L.front = over( c, L.front );
	else
		L.back = over( c, L.back );
}

// One piece at the pixel, the straightforward way.
void drawPiece( int i, inout Layers L )
{
	shadePiece( setupPiece( i ), L );
}

// Sets up the pixel at `at` (uv over the output), where the effect output is `f`.
void beginPixel( vec2 at, vec4 f )
{
	pixelUV = at;
	P = vec2( at.x * aspect, at.y );
	opaque = f.a >= 1.0;
	shape = shapeModel();
	shiny = mShape == 1 || mShape == 3 || mShape == 8;
	envRead = false;
}

// The final picture from the effect output and the layers, always valid
// premultiplied colour, also when a non-number got this far (written as
// comparisons: clamp leaves a non-number undefined).
vec4 composeLayers( vec4 f, Layers L )
{
	vec4 gB = vec4( L.glowB, clamp( max( L.glowB.r, max( L.glowB.g, L.glowB.b ) ), 0.0, 1.0 ) );
	vec4 gF = vec4( L.glowF, clamp( max( L.glowF.r, max( L.glowF.g, L.glowF.b ) ), 0.0, 1.0 ) );
	vec4 behind = over( L.back, gB );
	behind = over( behind, vec4( 0.0, 0.0, 0.0, L.floorShadow ) );
	vec4 res = over( f, behind );
	vec4 infront = over( L.front, gF );
	vec4 o = over( infront, res );
	float a = o.a >= 0.0 ? min( o.a, 1.0 ) : 0.0;
	vec3 rgb = vec3( o.r >= 0.0 ? min( o.r, a ) : 0.0, o.g >= 0.0 ? min( o.g, a ) : 0.0, o.b >= 0.0 ? min( o.b, a ) : 0.0 );
	return vec4( rgb, a );
}

const Layers kNoLayers = Layers( vec4( 0.0 ), vec4( 0.0 ), vec3( 0.0 ), vec3( 0.0 ), 0.0 );
