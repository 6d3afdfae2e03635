#include "SeekData/ImageCheck.h"

#include <memory>

#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/Check.h"

bool IsImageFile(std::string_view fileName) {
  for (std::string_view extension : {".png", ".jpg", ".tga", ".raw"}) {
    if (HasExtensionNoCase(fileName, extension)) return true;
  }
  return false;
}

bool CheckImageFile(const std::string& path, std::string* found) {
  // The game world leaves m_bPow2Textures clear: its renderers take pictures of any size, and
  // the splash cards and loading pictures are named with the design size they fill whole.
  auto shared = std::make_unique<CSharedInfos>();
  C3DTextureRaw image(shared.get());
  const i32 result = image.LoadFromFile(UtilsUtf8ToUtf16(path).c_str());
  const std::string size = UtilsFormatA("%u x %u, %u bits", image.m_nWidth, image.m_nHeight, image.m_nBitsPerPixel);
  image.Release();
  if (result >= 0) {
    *found = size;
  } else if (const wchar* refusal = ImageRefusalReason(static_cast<i32>(shared->m_nLastError))) {
    // The decoder's own reason, as the game's error text gives it.
    *found = UtilsFormatA("%s (0x%08X)", UtilsUtf16ToUtf8(refusal).c_str(), shared->m_nLastError);
  } else {
    const char* why = result == ERR_FILE_NOT_FOUND   ? "cannot be opened"
                      : result == ERR_OUT_OF_MEMORY ? "out of memory"
                                                    : "damaged, truncated or of a kind the decoder does not take";
    *found = UtilsFormatA("%s (0x%08X)", why, static_cast<u32>(result));
  }
  return result >= 0;
}
