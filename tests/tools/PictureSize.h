// The width and height of a picture file as the game decodes it; {0, 0} when it cannot.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"

inline std::pair<u32, u32> DecodedPictureSize(const std::string& path) {
  auto shared = std::make_unique<CSharedInfos>();
  C3DTextureRaw raw(shared.get());
  if (raw.LoadFromFile(UtilsUtf8ToUtf16(path).c_str()) < 0) return {0, 0};
  raw.Release();
  return {raw.m_nWidth, raw.m_nHeight};
}
