// The debris output where no piece or shadow can show: the effect output,
// made valid premultiplied colour as the composite makes it.
in vec2 uv;
out vec4 fragColor;

void main()
{
	fragColor = composeLayers( texture( fxTex, uv ), kNoLayers );
}
