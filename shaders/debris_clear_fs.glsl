// Empties the layers over the pieces' rectangles, the only places the
// pieces draw into, once the composite has read them: the next band, or
// frame, finds them empty.
layout( location = 0 ) out vec4 frontLayer;
layout( location = 1 ) out vec4 backLayer;
layout( location = 2 ) out vec4 frontGlow;
layout( location = 3 ) out vec4 backGlow;

void main()
{
	frontLayer = vec4( 0.0 );
	backLayer = vec4( 0.0 );
	frontGlow = vec4( 0.0 );
	backGlow = vec4( 0.0 );
}
