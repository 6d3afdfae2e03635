// Fuzz target: any bytes as Wavefront OBJ text (UTF-16LE). Whatever the reader takes must be a
// raw mesh that writes, reads back and draws safely.
#include <cstdio>

#include "FuzzMesh.h"
#include "Orvane3D/WavefrontReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 18) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  fuzz::Headless h;
  C3DObjectRaw raw(h.s);
  if (ReadWavefront(&raw, file) >= 0) fuzz::Exercise(h, raw, 0xFFFF0000u);
  std::fclose(file);
  raw.Release();
  return 0;
}
