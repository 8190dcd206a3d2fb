// One band of the output's rows across its whole width, for the composite:
// two triangles whose edges lie on pixel borders, so every pixel of the band
// is drawn, and drawn once.
uniform vec2 viewSize; // the output's size in pixels
uniform vec2 rowSpan;  // the rows drawn: first, and one past the last

void main()
{
	const ivec2 corners[6] = ivec2[6]( ivec2( 0, 0 ), ivec2( 1, 0 ), ivec2( 0, 1 ), ivec2( 1, 0 ), ivec2( 1, 1 ),
	                                   ivec2( 0, 1 ) );
	ivec2 c = corners[gl_VertexID];
	vec2 at = vec2( c.x == 0 ? 0.0 : viewSize.x, c.y == 0 ? rowSpan.x : rowSpan.y );
	gl_Position = vec4( at / viewSize * 2.0 - 1.0, 0.0, 1.0 );
}
