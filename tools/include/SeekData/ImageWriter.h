// Images drawn by code and their encodings: PNG (libpng), JPEG (libjpeg), TGA and the engine's
// raw format. Tests build their image fixtures with these, and the sample data its textures.
// The encoders take a picture whose rows run from the top down, as a picture is drawn; the
// engine's readers turn them bottom-up.
#pragma once

#include "SeekData/Bytes.h"

struct DrawnImage {
  u32 width = 0;
  u32 height = 0;
  u32 channels = 3;  // 1 grey, 2 grey and alpha, 3 R G B, 4 R G B A
  Bytes pixels;      // width x height x channels bytes, top row first

  // The channel bytes of pixel (x, y), y counted from the top.
  u8* At(u32 x, u32 y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * channels; }
  const u8* At(u32 x, u32 y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * channels; }
};

// A picture of the size whose every pixel is color (channels bytes).
DrawnImage DrawSolid(u32 width, u32 height, u32 channels, const u8* color);
// A picture shaded from the top colour (first row) to the bottom colour (last row), each
// channels bytes.
DrawnImage DrawGradient(u32 width, u32 height, u32 channels, const u8* top, const u8* bottom);
// A picture whose pixel (x, y) has channel c = (x * 7 + y * 13 + c * 50) & 0xFF: every pixel
// differs from its neighbours, so row order and channel order show in a read-back.
DrawnImage DrawPattern(u32 width, u32 height, u32 channels);
// The byte DrawPattern puts in channel c of pixel (x, y).
u8 PatternByte(u32 x, u32 y, u32 c);

struct PngOptions {
  // 1, 2, 4 or 8 for grey and palette pictures, 8 or 16 for every kind. Lower depths keep the
  // high bits of each grey byte; 16 bits repeat each byte (v * 257).
  u32 bitDepth = 8;
  // Colour-mapped (R G B or R G B A pictures of at most 256 colours); alpha below 255 goes to a
  // tRNS chunk.
  bool palette = false;
  bool interlaced = false;  // Adam7
};
// false (out untouched) when the picture or the options are not encodable.
bool EncodePNG(const DrawnImage& image, const PngOptions& options, Bytes* out);

struct JpegOptions {
  u32 quality = 90;
  bool progressive = false;
  // Four components (C M Y K, each the complement of R G B and K = 0) from an R G B picture.
  bool cmyk = false;
  // When not 0: comment segments after the start marker pad the file to exactly this size
  // (it cannot be smaller than the plain file, nor 1 to 3 bytes larger).
  u32 paddedSize = 0;
};
// Grey (1 channel) or R G B (3 channels) pictures. false (out untouched) on failure.
bool EncodeJPEG(const DrawnImage& image, const JpegOptions& options, Bytes* out);

// A TGA of an R G B or R G B A picture: the 12-byte header of type 2 (or 10 when runLength),
// width, height, depth, descriptor 0 (lower-left origin: rows stored bottom-up). Run-length
// packets take runs of equal pixels up to 128 and literal stretches up to 128.
Bytes EncodeTGA(const DrawnImage& image, bool runLength);
// The engine's raw image of a 256 x 256 R G B picture: no header, rows stored bottom-up as the
// engine takes them. Empty when the picture is not 256 x 256 x 3.
Bytes EncodeRAW(const DrawnImage& image);
