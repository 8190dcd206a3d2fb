#version 410 core
// Debris simulation: one texel per piece; not built yet, the state passes through.
out vec4 fragColor;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform float stage;
void main()
{
    ivec2 t = ivec2( int( gl_FragCoord.x ), 0 );
    if( stage < 0.5 ) fragColor = texelFetch( s0Tex, t, 0 );
    else if( stage < 1.5 ) fragColor = texelFetch( s1Tex, t, 0 );
    else if( stage < 2.5 ) fragColor = texelFetch( s2Tex, t, 0 );
    else fragColor = texelFetch( s3Tex, t, 0 );
}
