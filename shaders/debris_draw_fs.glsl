// Debris draw, the straightforward way: every output pixel visits all 96
// pieces in index order and puts the layers together itself. The plug-in
// draws each piece only over its own reach instead (debris_piece_*) and gets
// the same picture; the tests hold that drawing against this one.
in vec2 uv;
out vec4 fragColor;

void main()
{
	vec4 f = texture( fxTex, uv );
	beginPixel( uv, f );
	Layers L = kNoLayers;
	for( int i = 0; i < 96; ++i )
		drawPiece( i, L );
	fragColor = composeLayers( f, L );
}
