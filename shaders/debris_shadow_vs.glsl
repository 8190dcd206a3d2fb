// One piece's contact shadow, drawn once per piece (instance i is piece i)
// over the floor band: the columns where the shadow of a piece near the
// floor stays above 1e-4 of its peak (exp( -9.2 )), a pixel wider on each
// side for the rasteriser's snapping. Other pieces get an empty rectangle.
flat out int piece;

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

void main()
{
	int i = gl_InstanceID;
	piece = i;
	vec4 s0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
	float life = texelFetch( s1Tex, ivec2( i, 0 ), 0 ).r;
	float size = texelFetch( s2Tex, ivec2( i, 0 ), 0 ).r;
	float z = texelFetch( s3Tex, ivec2( i, 0 ), 0 ).r;
	PieceView v = viewPiece( s0, size, z, aspect, mStretch, mExpand, mFlutA, lastDt );

	float reach = 4.3 * max( v.sz0, 7.1e-4 ) + 1e-3;
	float margin = 1.0 / viewSize.x;
	float a = clamp( ( v.cp.x - reach ) / aspect - margin, -margin, 1.0 + margin );
	float b = clamp( ( v.cp.x + reach ) / aspect + margin, -margin, 1.0 + margin );
	if( !( life >= 0.001 && s0.y - 0.03 < 0.2 && a < b ) )
	{
		gl_Position = vec4( 2.0, 2.0, 0.0, 1.0 );
		return;
	}
	// Two triangles over the band's full height.
	const ivec2 corners[6] = ivec2[6]( ivec2( 0, 0 ), ivec2( 1, 0 ), ivec2( 0, 1 ), ivec2( 1, 0 ), ivec2( 1, 1 ),
	                                   ivec2( 0, 1 ) );
	ivec2 c = corners[gl_VertexID];
	gl_Position = vec4( c.x == 0 ? a * 2.0 - 1.0 : b * 2.0 - 1.0, c.y == 0 ? -1.0 : 1.0, 0.0, 1.0 );
}
