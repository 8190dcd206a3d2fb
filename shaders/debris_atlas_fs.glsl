#version 410 core
// Debris atlas: not built yet, every tile is carried over.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D prevAtlas;
void main()
{
    fragColor = texture( prevAtlas, uv );
}
