#version 410 core
// Mask pass: per field texel the person's coverage (r) and the premultiplied
// luma (a), each the mean of four input taps inside the texel. The mode rules
// are those of maskAt() in the common library; keep the two in agreement.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;      // share of the input texture that holds the picture
uniform vec2 fieldTexel; // one field texel in uv
uniform float maskMode;  // 0 alpha, 1 luma key, 2 full frame
uniform float lumaKey;

const vec3 kLuma = vec3( 0.299, 0.587, 0.114 );

// Half a texel inside the picture, whose texture may be larger (as fxInputCoord).
vec2 inputCoord( vec2 p )
{
	vec2 h = 0.5 / vec2( textureSize( inputTexture, 0 ) );
	return clamp( p * maxUV, h, max( maxUV - h, h ) );
}

void addTap( vec2 p, int mode, inout float mask, inout float luma )
{
	vec4 c = texture( inputTexture, inputCoord( p ) );
	vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
	float y = dot( s, kLuma );
	if( mode == 1 )
		mask += smoothstep( lumaKey - 0.04, lumaKey + 0.04, y ) * step( 1e-4, c.a ); // transparent never counts
	else if( mode == 2 )
		mask += 1.0;
	else
		mask += c.a;
	luma += y * c.a;
}

void main()
{
	int mode = int( maskMode + 0.5 );
	vec2 o = fieldTexel * 0.25;
	float mask = 0.0;
	float luma = 0.0;
	addTap( uv + vec2( -o.x, -o.y ), mode, mask, luma );
	addTap( uv + vec2( o.x, -o.y ), mode, mask, luma );
	addTap( uv + vec2( -o.x, o.y ), mode, mask, luma );
	addTap( uv + vec2( o.x, o.y ), mode, mask, luma );
	fragColor = vec4( mask * 0.25, 0.0, 0.0, luma * 0.25 );
}
