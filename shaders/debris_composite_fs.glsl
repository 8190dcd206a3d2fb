// The debris output: the effect output with the layers the pieces built up,
// over the host's viewport.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D frontLayer;
uniform sampler2D backLayer;
uniform sampler2D frontGlowAndShadow;
uniform sampler2D backGlow;
uniform vec2 viewOrigin; // the viewport's origin in window pixels

void main()
{
	ivec2 texel = ivec2( gl_FragCoord.xy - viewOrigin );
	vec4 glowShadow = texelFetch( frontGlowAndShadow, texel, 0 );
	Layers L;
	L.front = texelFetch( frontLayer, texel, 0 );
	L.back = texelFetch( backLayer, texel, 0 );
	L.glowF = glowShadow.rgb;
	L.glowB = texelFetch( backGlow, texel, 0 ).rgb;
	L.floorShadow = glowShadow.a;
	fragColor = composeLayers( texture( fxTex, uv ), L );
}
