// The debris output: the effect output, stretched where it is smaller, with
// the layers the pieces built up within one band of the output's rows. Drawn
// over the pieces' rectangles and the floor band (debris_piece_vs) where the
// effect output is in the framebuffer already, else over every pixel of the
// band (debris_band_vs); the layers are empty wherever no piece showed.
out vec4 fragColor;
uniform sampler2D frontLayer;
uniform sampler2D backLayer;
uniform sampler2D frontGlow;
uniform sampler2D backGlow;
uniform sampler2D floorBand; // r: the floor shadow of the output's bottom rows
uniform vec2 viewOrigin;     // the viewport's origin in window pixels
uniform vec2 viewSize;
uniform vec2 rowSpan;        // the output rows the layers hold now, from rowSpan.x
uniform int floorRows;
// FX_DEBRIS_GLOWING 1 when the material's pieces glow; else their glow
// layers are absent, and left out of the program rather than skipped by a
// branch (a software renderer runs both sides).

void main()
{
	vec2 pixel = gl_FragCoord.xy - viewOrigin;
	ivec2 texel = ivec2( pixel );
	ivec2 layerTexel = texel - ivec2( 0, int( rowSpan.x ) );
	Layers L = kNoLayers;
	L.front = texelFetch( frontLayer, layerTexel, 0 );
	L.back = texelFetch( backLayer, layerTexel, 0 );
#if FX_DEBRIS_GLOWING
	L.glowF = texelFetch( frontGlow, layerTexel, 0 ).rgb;
	L.glowB = texelFetch( backGlow, layerTexel, 0 ).rgb;
#endif
	if( texel.y < floorRows )
		L.floorShadow = texelFetch( floorBand, texel, 0 ).r;
	fragColor = composeLayers( texture( fxTex, pixel / viewSize ), L );
}
