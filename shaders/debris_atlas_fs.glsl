// Debris atlas: 12 x 8 tiles of 32 x 32 texels, piece i in column i mod 12,
// row i / 12 (row 0 at the bottom). A piece born this frame gets the square of
// the effect output around its birth point, half-side `size` frame heights,
// aspect-correct; every other tile is carried over from the previous atlas, so
// a piece keeps its picture for its whole life.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D fxTex;     // this frame's effect output, premultiplied
uniform sampler2D prevAtlas; // the atlas of the previous frame
uniform sampler2D s0Tex;     // rg position (uv of the render frame)
uniform sampler2D s2Tex;     // r size, b spawned (1 in the birth frame)
uniform float aspect;        // width / height of the render frame

void main()
{
	vec2 grid = vec2( 12.0, 8.0 );
	vec2 t = floor( uv * grid );
	int i = int( 12.0 * t.y + t.x );
	vec4 s2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
	if( s2.b < 0.5 )
	{
		fragColor = texture( prevAtlas, uv );
		return;
	}
	vec2 loc = fract( uv * grid ) * 2.0 - 1.0;
	vec2 c = texelFetch( s0Tex, ivec2( i, 0 ), 0 ).rg;
	fragColor = texture( fxTex, c + loc * s2.r * vec2( 1.0 / aspect, 1.0 ) );
}
