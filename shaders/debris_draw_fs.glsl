#version 410 core
// Debris draw: not built yet, the effect output is stretched over the host viewport.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D fxTex;
void main()
{
    fragColor = texture( fxTex, uv );
}
