// Design sizes written in picture file names ("splashscreen_1_1024x768.jpg",
// "textures/intro.2048x1536.fr.png"): the full-screen pictures and the loading screen are
// fitted to the screen from them.
#pragma once

#include "OrvaneUtils/Types.h"

struct PictureSize {
  i32 nWidth = -1;
  i32 nHeight = -1;
  bool Present() const { return nWidth > 0 && nHeight > 0; }
};

// The "WIDTHxHEIGHT" of a name: after the last "." left once the extension and the short
// language parts (".fr") are cut, else after the last "_". {-1, -1} when absent; a size of 0 or
// below, or one too large for an i32, is absent too (nothing can be fitted from it).
PictureSize ParseSizeFromFileName(const wchar* name);
