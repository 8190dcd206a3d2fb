// ---- brand kit: editable text lines and a logo, drawn in P space ----

uniform sampler2D brandTex;   // one pre-rendered text line per row, coverage in r
uniform vec4 brandRow[16];    // per line: x used width (u), y top (v), z bottom (v), w width in line heights
uniform int brandLines;
uniform sampler2D brandLogo;  // premultiplied, with mipmaps
uniform vec4 brandLogoInfo;   // x loaded, y aspect (w / h), z placement, w opacity
uniform vec4 brandLogoPos;    // xy offset (screen fractions), z size, w size the level of detail is computed from

bool fxBrandLineExists( int k ) { return k >= 0 && k < brandLines && k < 16; }

// Width of line k in line heights; 0 for a line that does not exist.
float brandW( int k )
{
	return fxBrandLineExists( k ) ? brandRow[ clamp( k, 0, 15 ) ].w : 0.0;
}

// Coverage of line k at q, in line heights (x 0..brandW, y 0 bottom .. 1 top).
float brandInk( int k, vec2 q )
{
	if( !fxBrandLineExists( k ) )
		return 0.0;
	vec4 row = brandRow[ clamp( k, 0, 15 ) ];
	if( q.x < 0.0 || q.x > row.w || q.y < 0.0 || q.y > 1.0 )
		return 0.0;
	return texture( brandTex, vec2( q.x / max( row.w, 1e-4 ) * row.x, mix( row.z, row.y, q.y ) ) ).r;
}

// Line k with its bottom-left corner at org and line height h.
float brandText( int k, vec2 P, vec2 org, float h ) { return h > 0.0 ? brandInk( k, ( P - org ) / h ) : 0.0; }

// Line k aligned left of, right of, or centred on org (the bottom of the line box).
float brandL( int k, vec2 P, vec2 org, float h ) { return brandText( k, P, org, h ); }
float brandR( int k, vec2 P, vec2 org, float h ) { return brandText( k, P, org - vec2( brandW( k ) * h, 0.0 ), h ); }
float brandC( int k, vec2 P, vec2 org, float h ) { return brandText( k, P, org - vec2( brandW( k ) * h * 0.5, 0.0 ), h ); }

// Bold by b (0..1): the line and a copy shifted sideways, whichever is stronger.
float brandLB( int k, vec2 P, vec2 org, float h, float b )
{
	if( b <= 0.0 )
		return brandL( k, P, org, h );
	return max( brandL( k, P, org, h ), brandL( k, P - vec2( b * 0.075 * h, 0.0 ), org, h ) );
}
float brandRB( int k, vec2 P, vec2 org, float h, float b )
{
	if( b <= 0.0 )
		return brandR( k, P, org, h );
	return max( brandR( k, P, org, h ), brandR( k, P + vec2( b * 0.075 * h, 0.0 ), org, h ) );
}

bool brandHasLogo() { return brandLogoInfo.x > 0.5; }
bool brandWithText() { return brandHasLogo() && int( brandLogoInfo.z + 0.5 ) == 1; }
float brandLogoAsp() { return max( brandLogoInfo.y, 0.05 ); }

// The logo at q (0..1 inside its box, y up). The level is explicit because the
// logo is drawn inside per-pixel branches, where implicit derivatives are
// undefined on some drivers.
vec4 brandLogoPML( vec2 q, float lod )
{
	if( !brandHasLogo() || q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0 )
		return vec4( 0.0 );
	return textureLod( brandLogo, vec2( q.x, 1.0 - q.y ), lod ) * brandLogoInfo.w;
}

// Level of detail for a logo box h high in P units.
float brandLogoLod( float h )
{
	return max( 0.0, log2( max( brandLogoPos.w, 1.0 ) / max( h * resolution.y, 1.0 ) ) );
}

vec4 brandLogoPM( vec2 q ) { return brandLogoPML( q, 0.0 ); }

// The logo in a box h high with its bottom-left corner at org.
vec4 brandLogoAt( vec2 P, vec2 org, float h )
{
	if( h <= 0.0 )
		return vec4( 0.0 );
	vec2 q = ( P - org ) / vec2( h * brandLogoAsp(), h );
	return brandLogoPML( q, brandLogoLod( h ) );
}

// The width a "With Text" logo takes beside a line h high.
float brandLogoGap( float h )
{
	if( !brandWithText() )
		return 0.0;
	return h * 1.25 * brandLogoPos.z * brandLogoAsp() + h * 0.35;
}

// The "With Text" logo left of a line whose bottom-left corner is textOrg.
vec4 brandLogoBeside( vec2 P, vec2 textOrg, float h )
{
	if( !brandWithText() )
		return vec4( 0.0 );
	float lh = h * 1.25 * brandLogoPos.z;
	vec2 corner = vec2( textOrg.x - brandLogoGap( h ), textOrg.y + ( h - lh ) * 0.5 ) + brandLogoPos.xy * h * 3.0;
	return brandLogoAt( P, corner, lh );
}

// The "With Text" logo right after a line of width textW.
vec4 brandLogoAfter( vec2 P, vec2 textOrg, float h, float textW )
{
	if( !brandWithText() )
		return vec4( 0.0 );
	float lh = h * 1.25 * brandLogoPos.z;
	vec2 corner = vec2( textOrg.x + textW + h * 0.35, textOrg.y + ( h - lh ) * 0.5 ) + brandLogoPos.xy * h * 3.0;
	return brandLogoAt( P, corner, lh );
}

// The screen-anchored logo over the finished picture (placements 2..6:
// top left, top right, bottom left, bottom right, centred).
vec4 brandScreen( vec4 c, vec2 uv )
{
	int pl = int( brandLogoInfo.z + 0.5 );
	if( !brandHasLogo() || pl < 2 )
		return c;
	float A = ASPECT();
	float h = 0.16 * brandLogoPos.z;
	float w = h * brandLogoAsp();
	// Never wider than 92 % of the picture; the aspect ratio is kept.
	if( w > 0.92 * A )
	{
		h *= 0.92 * A / w;
		w = 0.92 * A;
	}
	float m = 0.045;
	vec2 org;
	if( pl == 2 )
		org = vec2( m, 1.0 - m - h );
	else if( pl == 3 )
		org = vec2( A - m - w, 1.0 - m - h );
	else if( pl == 4 )
		org = vec2( m, m );
	else if( pl == 5 )
		org = vec2( A - m - w, m );
	else
		org = vec2( ( A - w ) * 0.5, ( 1.0 - h ) * 0.5 );
	org += brandLogoPos.xy * vec2( A, 1.0 );
	vec4 l = brandLogoAt( toP( uv ), org, h );
	return l + c * ( 1.0 - l.a );
}
