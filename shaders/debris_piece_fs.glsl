// One piece over its rectangle (debris_piece_vs) into the four layers, which
// blend it over what the pieces before it left: front and back source-over,
// the glows added, the floor shadow the larger one.
flat in int piece;
layout( location = 0 ) out vec4 frontLayer;
layout( location = 1 ) out vec4 backLayer;
layout( location = 2 ) out vec4 frontGlowAndShadow; // rgb glow, a floor shadow
layout( location = 3 ) out vec4 backGlow;
uniform vec2 viewSize; // the layers' size: the output's

void main()
{
	vec2 at = gl_FragCoord.xy / viewSize;
	vec4 f = texture( fxTex, at );
	beginPixel( at, f );
	Layers L = kNoLayers;
	drawPiece( piece, L );
	frontLayer = L.front;
	backLayer = L.back;
	frontGlowAndShadow = vec4( L.glowF, L.floorShadow );
	backGlow = vec4( L.glowB, 0.0 );
}
