// Shader texts in the device layer's dialect (GLSL 1.20, one text for both stages) for the
// Direct3D 9 renderer's tests.
//
// kDissolveShader is the transition dissolve: the drawn object's texture (stage 0) fades out
// where the control texture (stage 2, red channel, disturbed by the noise texture on stage 1
// times u_noise_amp) lies below a threshold that sweeps from below 0 to 1 with u_trans_ratio;
// u_border_factor sets how sharp the edge is (a band of 1 / u_border_factor). Ratio 0 shows
// everything, ratio 1 nothing.
#pragma once

constexpr char kDissolveShader[] =
    "#ifdef VERTEX_SHADER\n"
    "uniform mat4 WorldViewProj;\n"
    "uniform bool u_is_direct_color;\n"
    "uniform vec4 u_direct_color;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_uv;\n"
    "void vs_main() {\n"
    "  gl_Position = gl_Vertex * WorldViewProj;\n"
    "  v_color = u_is_direct_color ? u_direct_color : gl_Color;\n"
    "  v_uv = gl_MultiTexCoord0.xy;\n"
    "}\n"
    "#endif\n"
    "#ifdef PIXEL_SHADER\n"
    "uniform sampler2D Texture0;\n"
    "uniform sampler2D Texture1;\n"
    "uniform sampler2D Texture2;\n"
    "uniform bool u_has_texture;\n"
    "uniform float u_trans_ratio;\n"
    "uniform float u_border_factor;\n"
    "uniform float u_noise_amp;\n"
    "uniform vec2 u_min_pos;\n"
    "uniform vec2 u_pos_scale;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_uv;\n"
    "void ps_main() {\n"
    "  vec4 color = u_has_texture ? texture2D(Texture0, v_uv) * v_color : v_color;\n"
    "  vec2 at = (v_uv - u_min_pos) * u_pos_scale;\n"
    "  float noise = texture2D(Texture1, at).r - 0.5;\n"
    "  float control = texture2D(Texture2, at).r + noise * u_noise_amp;\n"
    "  float band = 1.0 / max(u_border_factor, 0.001);\n"
    "  float edge = u_trans_ratio * (1.0 + band) - band;\n"
    "  gl_FragColor = vec4(color.rgb, color.a * clamp((control - edge) / band, 0.0, 1.0));\n"
    "}\n"
    "#endif\n";

// The pixel stage of the dissolve alone: a text without a vertex entry.
constexpr char kPixelOnlyShader[] =
    "#ifdef PIXEL_SHADER\n"
    "uniform float u_trans_ratio;\n"
    "uniform vec2 u_pos_scale;\n"
    "void ps_main() { gl_FragColor = vec4(u_pos_scale, u_trans_ratio, 1.0); }\n"
    "#endif\n";
