#version 410 core
// Inertia pre-filter: the spring displacement low-passed once per frame over
// a sunflower disc of nine taps, radius 0.04 of the picture height. The main
// program's wrapper takes the same taps itself for smaller outputs.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D physTex; // ba spring displacement (uv)
uniform float aspYX;       // output height / width: keeps the disc round

void main()
{
	vec2 sum = vec2( 0.0 );
	float total = 0.0;
	for( int k = 0; k < 9; ++k )
	{
		float angle = 2.39996 * float( k );
		float radius = k == 0 ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
		vec2 offset = vec2( cos( angle ) * radius * aspYX, sin( angle ) * radius );
		float weight = k == 0 ? 2.0 : 1.0;
		sum += weight * texture( physTex, clamp( uv + offset, 0.0, 1.0 ) ).ba;
		total += weight;
	}
	fragColor = vec4( sum / total, 0.0, 1.0 );
}
