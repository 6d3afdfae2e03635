// The dissolve of an item that vanishes: the control picture (radial, bright in the middle)
// disturbed by the noise picture is compared against a threshold that sweeps up as the
// transition runs, so the item crumbles from its rim inwards with a soft, noisy edge.
#version 120
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform sampler2D Texture2;
uniform vec2 u_min_pos;
uniform vec2 u_pos_scale;
uniform float u_trans_ratio;
uniform float u_border_factor;
uniform float u_noise_amp;
uniform float u_recip_screen_width;
uniform float u_recip_screen_height;

void main() {
  vec4 color = texture2D(Texture0, gl_TexCoord[0].xy) * gl_Color;
  vec2 screen = gl_FragCoord.xy * vec2(u_recip_screen_width, u_recip_screen_height);
  vec2 at = clamp((screen - u_min_pos) * u_pos_scale, 0.0, 1.0);
  float noise = texture2D(Texture1, at).r - 0.5;
  float value = clamp(texture2D(Texture2, at).r + noise * u_noise_amp, 0.0, 1.0);
  float band = 1.0 / max(u_border_factor, 0.001);
  float edge = (1.0 - u_trans_ratio) * (1.0 + band) - band;
  gl_FragColor = vec4(color.rgb, color.a * clamp((value - edge) / band, 0.0, 1.0));
}
