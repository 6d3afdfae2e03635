#ifndef PIXEL_SHADER
void vs_main() { gl_Position = ftransform(); }
#else
/* only the pixel side */ uniform lowp vec4 tint;
void ps_main() { gl_FragColor = tint; }
#endif
