#version 410 core
// One triangle over the whole viewport, texture coordinates 0 .. 1 across it.
out vec2 uv;
void main()
{
	vec2 corner = vec2( float( ( gl_VertexID << 1 ) & 2 ), float( gl_VertexID & 2 ) );
	uv = corner;
	gl_Position = vec4( corner * 2.0 - 1.0, 0.0, 1.0 );
}
