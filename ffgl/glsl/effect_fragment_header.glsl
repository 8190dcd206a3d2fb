
	#version 410 core
	out vec4 fragColor;
	uniform vec2 resolution;
	uniform float time;
	uniform float deltaTime;
	uniform int frame;
	uniform float bpm;
	uniform float phase;
	in vec2 i_uv;
	uniform sampler2D inputTexture;
