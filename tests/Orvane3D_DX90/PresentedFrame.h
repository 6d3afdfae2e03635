// The last frame a device of the Direct3D 9 layer presented, as a top-down RGB picture (empty
// when the device cannot give it).
#pragma once

#include <cstdint>
#include <vector>

#include "OrvanePlatform/D3D9.h"
#include "SeekData/ImageWriter.h"

inline DrawnImage PresentedFrame(IDirect3DDevice9* device) {
  DrawnImage picture;
  std::vector<uint32_t> pixels;
  UINT width = 0, height = 0;
  if (D3D9ReadBackBuffer(device, &pixels, &width, &height) < 0) return picture;
  picture.width = width;
  picture.height = height;
  picture.channels = 3;
  picture.pixels.resize(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    picture.pixels[i * 3] = static_cast<u8>(pixels[i] >> 16);
    picture.pixels[i * 3 + 1] = static_cast<u8>(pixels[i] >> 8);
    picture.pixels[i * 3 + 2] = static_cast<u8>(pixels[i]);
  }
  return picture;
}
