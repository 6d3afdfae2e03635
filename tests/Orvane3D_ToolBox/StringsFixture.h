// String-table files made by the data generator and served by name, as the managed world's
// stream opener serves packer entries: a name missing from the set opens nothing.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsStream.h"
#include "SeekData/StringsWriter.h"

inline Bytes TableBytes(const std::vector<std::u16string>& strings, u8 width = 2) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(BuildStringTable(strings, width, &out, &error)) << error;
  return out;
}

struct FileSet {
  std::map<std::u16string, Bytes> files;
  std::vector<std::pair<std::u16string, i32>> opened;  // name and external-only of each open

  static CUtilsStream* Open(void* context, const wchar* name, i32 externalOnly) {
    auto* set = static_cast<FileSet*>(context);
    set->opened.emplace_back(name, externalOnly);
    auto it = set->files.find(name);
    if (it == set->files.end()) return nullptr;
    auto* stream = new CUtilsStreamStatic(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, it->second.data(),
                                          static_cast<u32>(it->second.size()), nullptr);
    stream->Open();
    return stream;
  }
  // Adds "strings/_strings.<code><kind><extension>".
  void AddTable(const char* code, const char* kind, bool indexed, const Bytes& bytes) {
    const std::string name = std::string("strings/_strings.") + code + kind +
                             (indexed ? ".utf8.indexed.ucs2.raw" : ".utf8.ucs2.raw");
    files[UtilsUtf8ToUtf16(name)] = bytes;
  }
};
