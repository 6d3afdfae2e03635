// A dissolve between two textures driven by a noise texture.
uniform sampler2D Texture0, Texture1;
uniform float u_ratio;
#ifdef VERTEX_SHADER
uniform mat4 WorldViewProj;
void vs_main() {
  gl_Position = gl_Vertex * WorldViewProj;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FrontColor = gl_Color;
}
#endif
#ifdef PIXEL_SHADER
uniform vec4 u_direct_color;
uniform bool u_is_direct_color;
uniform float u_weights[4];
void ps_main() {
  float noise = texture2D(Texture1, gl_TexCoord[0].xy).r;
  vec4 color = u_is_direct_color ? u_direct_color : texture2D(Texture0, gl_TexCoord[0].xy);
  gl_FragColor = vec4(color.rgb, noise < u_ratio ? 0.0 : color.a);
}
#endif
