// The screen shader around the world's draw: the picture as the fixed pipeline would draw it.
#ifdef VERTEX_SHADER
uniform mat4 WorldViewProj;
uniform bool u_is_direct_color;
uniform vec4 u_direct_color;
varying vec4 v_color;
varying vec2 v_uv;
void vs_main() {
  gl_Position = gl_Vertex * WorldViewProj;
  v_color = u_is_direct_color ? u_direct_color : gl_Color;
  v_uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef PIXEL_SHADER
uniform sampler2D Texture0;
uniform bool u_has_texture;
varying vec4 v_color;
varying vec2 v_uv;
void ps_main() { gl_FragColor = u_has_texture ? texture2D(Texture0, v_uv) * v_color : v_color; }
#endif
