// The names and bytes of the raw data folder that the benchmarks of whole constructions put in
// their packer.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/Bytes.h"
#include "SeekData/ConstructWriter.h"
#include "SeekData/PackerWriter.h"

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

// A construction of one chapter holding those objects, with an empty main script: the first
// entries of a game's packer.
inline std::vector<PackerEntry> ConstructionEntries(const std::vector<ConstructObject>& objects) {
  ConstructDescription construction;
  construction.chapters = {{1, 0}};
  construction.objects = objects;
  return {{RawName("_construct.raw"), WriteConstruction(construction)},
          {RawName("_main.script"), BytesOf("function main() { }\n")}};
}

// A packer written once in a temporary folder, removed with the object.
class TempPacker {
 public:
  explicit TempPacker(std::vector<PackerEntry> entries) {
    std::string pattern = (std::filesystem::temp_directory_path() / "seekwell-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    m_folder = pattern;
    Bytes bytes;
    BuildPacker(std::move(entries), &bytes);
    m_path = m_folder + "/bench.pak";
    WriteFileBytes(m_path, bytes);
  }
  ~TempPacker() {
    std::error_code error;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, error);
  }
  TempPacker(const TempPacker&) = delete;
  TempPacker& operator=(const TempPacker&) = delete;
  std::u16string Path() const { return UtilsUtf8ToUtf16(m_path); }

 private:
  std::string m_folder, m_path;
};
