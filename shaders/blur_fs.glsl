#version 410 core
// One direction of the separable mask blurs. The horizontal pass blurs r into
// g (small) and b (wide); the vertical pass blurs those on. r and a pass
// through. Taps beyond the border repeat the edge texels (clamp-to-edge).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
uniform vec2 dir;        // one texel along the blur axis
uniform float passIndex; // 0 horizontal, 1 vertical

void main()
{
	vec4 c = texture( src, uv );
	bool vertical = passIndex > 0.5;

	// Small kernel: sigma 2 texels.
	float small = 0.0;
	float smallWeight = 0.0;
	for( int i = -4; i <= 4; ++i )
	{
		float w = exp( -float( i * i ) / 8.0 );
		vec4 t = texture( src, uv + float( i ) * dir );
		small += w * ( vertical ? t.g : t.r );
		smallWeight += w;
	}

	// Wide kernel: every third texel, sigma 4 taps (about 12 texels).
	float wide = 0.0;
	float wideWeight = 0.0;
	for( int i = -7; i <= 7; ++i )
	{
		float w = exp( -float( i * i ) / 32.0 );
		vec4 t = texture( src, uv + float( 3 * i ) * dir );
		wide += w * ( vertical ? t.b : t.r );
		wideWeight += w;
	}

	fragColor = vec4( c.r, small / smallWeight, wide / wideWeight, c.a );
}
