// Fuzz target: any bytes as a credits file of the main menu, read as plain and as indexed text
// (the bar code taken from the first byte). An accepted text must end inside the buffer, which
// is exactly as large as the menu's.
#include <memory>

#include "Interfaces/ObjectsInterfaceMenu.h"
#include "OrvaneUtils/UtilsStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const wchar bars[2] = {u'|', static_cast<wchar>(size ? data[0] : 0)};
  for (wchar bar : bars) {
    CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, const_cast<u8*>(data), static_cast<u32>(size),
                              nullptr);
    stream.Open();
    std::unique_ptr<wchar[]> buffer(new wchar[CREDITS_TEXT_MAX + 1]);
    bool tooBig = false;
    if (ReadCreditsText(&stream, buffer.get(), bar, &tooBig) == 0) {
      u32 length = 0;
      while (length <= CREDITS_TEXT_MAX && buffer[length]) ++length;
      if (length > CREDITS_TEXT_MAX || tooBig) __builtin_trap();
    } else if (buffer[0] != 0) {
      __builtin_trap();
    }
  }
  return 0;
}
