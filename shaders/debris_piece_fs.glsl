// One piece over its rectangle (debris_piece_vs) into the layers, which
// blend it over what the pieces before it left: front and back source-over,
// the glows (where the material has them) added. The floor shadows have a
// pass of their own (debris_shadow_*).
flat in Piece thisPiece; // worked out by the vertex stage
layout( location = 0 ) out vec4 frontLayer;
layout( location = 1 ) out vec4 backLayer;
layout( location = 2 ) out vec4 frontGlow;
layout( location = 3 ) out vec4 backGlow;
uniform vec2 viewSize;   // the output's size in pixels
uniform vec4 targetArea; // where the layers' band lies in the output

void main()
{
	vec2 at = ( gl_FragCoord.xy + targetArea.xy ) / viewSize;
	vec4 f = texture( fxTex, at );
	beginPixel( at, f );
	drawShadows = false;
	Layers L = kNoLayers;
	shadePiece( thisPiece, L );
	frontLayer = L.front;
	backLayer = L.back;
	frontGlow = vec4( L.glowF, 0.0 );
	backGlow = vec4( L.glowB, 0.0 );
}
