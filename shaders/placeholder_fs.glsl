#version 410 core
// Stands in for an analysis pass whose shader has not been written yet: keeps
// the target transparent so later passes read "no mask, no motion".
in vec2 uv;
out vec4 fragColor;
void main()
{
	fragColor = vec4( 0.0 );
}
