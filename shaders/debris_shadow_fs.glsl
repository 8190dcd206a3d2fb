// One piece's contact shadow into the floor band, which keeps the strongest
// shadow of each pixel (blended as the larger one). The band holds the
// bottom rows of the output, where the shadows fall.
flat in int piece;
out vec4 shadowOut;
uniform vec2 viewSize; // the output's size in pixels

void main()
{
	vec2 at = gl_FragCoord.xy / viewSize;
	beginPixel( at, vec4( 0.0 ) );
	vec4 s0 = texelFetch( s0Tex, ivec2( piece, 0 ), 0 );
	float life = texelFetch( s1Tex, ivec2( piece, 0 ), 0 ).r;
	float size = texelFetch( s2Tex, ivec2( piece, 0 ), 0 ).r;
	float z = texelFetch( s3Tex, ivec2( piece, 0 ), 0 ).r;
	PieceView v = viewPiece( s0, size, z, aspect, mStretch, mExpand, mFlutA, lastDt );
	float shadow = floorShadow( s0.xy, v.cp, v.sz0, life );
	shadowOut = vec4( shadow > 0.0 ? shadow : 0.0 );
}
