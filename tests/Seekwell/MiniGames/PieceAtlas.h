// A piece atlas for the pixel tests of the piece mesh: four 16 x 16 images in a row, red, green,
// blue and white, written as a PNG file of the test's folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "OrvaneUtils/UtilsString.h"
#include "SeekData/ImageWriter.h"
#include "tools/TestFolder.h"

// The atlas's path in `folder`, for a mesh to load its texture from.
inline std::u16string WritePieceAtlas(TestFolder& folder) {
  DrawnImage atlas;
  atlas.width = 64, atlas.height = 16, atlas.channels = 3;
  atlas.pixels.resize(64 * 16 * 3);
  const u8 colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (u32 y = 0; y < 16; ++y)
    for (u32 x = 0; x < 64; ++x)
      for (u32 c = 0; c < 3; ++c) atlas.At(x, y)[c] = colours[x / 16][c];
  Bytes png;
  EXPECT_TRUE(EncodePNG(atlas, PngOptions{}, &png));
  return UtilsUtf8ToUtf16(folder.Write("atlas.png", png));
}
