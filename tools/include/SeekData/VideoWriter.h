// Writer of the game's videos: an Ogg file with one Theora video stream and an optional Vorbis
// sound track, encoded with libtheora and libvorbis. The output depends only on the
// description, so tests can build their fixtures on the fly and compare runs.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "SeekData/Bytes.h"

struct VideoDesc {
  // Video stream; frames 0 writes none (a sound-only file).
  u32 frames = 10;
  u32 width = 64, height = 48;            // the picture
  u32 frameWidth = 0, frameHeight = 0;    // the encoded frame; 0: the picture rounded up to 16
  u32 pictureX = 0, pictureY = 0;         // the picture's place in the frame, from the top left
  u32 fpsNumerator = 30, fpsDenominator = 1;
  bool yuv444 = false;                    // chroma at full size instead of 4:2:0
  // Frame i is filled with colors[i % size] (Y, Cb, Cr); with `moving`, a moving gradient with
  // fixed noise instead, which costs the decoder what real footage does.
  std::vector<std::array<u8, 3>> colors = {{16, 128, 128}};
  bool moving = false;
  // When set, frame i is painted instead: paint(i, x, y, rgb) gives the R G B of the picture's
  // pixel (x, y), row 0 at the top.
  std::function<void(u32 frame, u32 x, u32 y, u8* rgb)> paint;
  u32 quality = 48;  // 0..63

  // Sound track: channels 0 writes none. A sine of `toneHz` at half scale, the same on every
  // channel.
  u32 channels = 0;
  u32 rate = 44100;
  f32 seconds = 1.0f;
  f32 toneHz = 440.0f;
};

// The Ogg file of a description; empty when the encoders refuse it (for example an odd size
// with 4:2:0 chroma).
Bytes BuildOggVideo(const VideoDesc& video);
