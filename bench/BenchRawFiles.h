// The names and bytes of the raw data folder that the benchmarks of whole constructions put in
// their packer.
#pragma once

#include <string>
#include <string_view>

#include "SeekData/Bytes.h"

const std::string kRawFolder = "_raw.full.Win32/";

// Appended one part at a time: g++ 12 takes a chain of + for an overlapping copy (-Wrestrict).
inline std::string RawName(const std::string& suffix) {
  std::string name = kRawFolder;
  name += suffix;
  return name;
}

// "_raw.full.Win32/_object_<index><suffix>".
inline std::string ObjectFileName(u32 index, const char* suffix) {
  std::string name = RawName("_object_");
  name += std::to_string(index);
  name += suffix;
  return name;
}

inline Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
