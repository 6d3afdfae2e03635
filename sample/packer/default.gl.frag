// The screen shader around the world's draw: the picture as the fixed pipeline would draw it.
#version 120
uniform sampler2D Texture0;

void main() { gl_FragColor = texture2D(Texture0, gl_TexCoord[0].xy) * gl_Color; }
