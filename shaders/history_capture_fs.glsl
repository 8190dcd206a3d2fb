#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;

// Half a texel inside the picture, whose texture may be larger (as fxInputCoord).
vec2 inputCoord( vec2 p )
{
	vec2 h = 0.5 / vec2( textureSize( inputTexture, 0 ) );
	return clamp( p * maxUV, h, max( maxUV - h, h ) );
}

void main() { fragColor = texture( inputTexture, inputCoord( uv ) ); }
