// ---- overlays ----

// Premultiplied overlay onto a straight colour plus alpha: keeps soft edges
// right over transparent areas, where a straight mix would darken them.
void hudOver( inout vec3 col, inout float alpha, vec4 hud )
{
	float na = hud.a + alpha * ( 1.0 - hud.a );
	if( na > 1e-4 )
		col = ( hud.rgb + col * alpha * ( 1.0 - hud.a ) ) / na;
	alpha = na;
}
