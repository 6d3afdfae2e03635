// Fuzz target: any bytes as a ".3dx" mesh image. The reader must refuse what it cannot take
// without crashing or leaking; what it takes must write back and read again to the same image,
// load into a headless object and play its modifiers safely.
#include "FuzzMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  fuzz::Headless h;
  C3DObjectRaw raw(h.s);
  if (raw.MakeFromAddress(data, static_cast<u32>(size), u"fuzz.3dx") >= 0) {
    u32 flags = 0;
    __builtin_memcpy(&flags, data + 16, 4);  // the header's section flags: write what was read
    fuzz::Exercise(h, raw, flags);
  }
  raw.Release();
  return 0;
}
