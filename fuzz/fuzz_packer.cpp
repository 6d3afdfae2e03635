// Fuzz target: any bytes as a resource packer file. The entries are walked, looked up by a
// scan and then through the index, and read back through packer-entry streams; every read must
// stay inside its entry.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

constexpr size_t kMaxNames = 4;

bool CollectName(void* context, const char* name, u32, u32) {
  auto* names = static_cast<std::vector<std::string>*>(context);
  names->emplace_back(name);
  return names->size() < kMaxNames;
}

// The packer compares each character's low byte, so names widen one byte to one character.
std::u16string Widen(const std::string& name) {
  std::u16string wide;
  for (unsigned char c : name) wide.push_back(c);
  return wide;
}

// Reads the entry the packer is positioned on in slices, then seeks around inside it.
void ReadEntry(ResPacker* packer) {
  CUtilsStreamPacker stream(UTILS_STREAM_READ, packer);
  if (stream.Open() != ERR_OK) return;
  const u32 size = packer->m_nEntrySize;
  u8 slice[97];
  u32 total = 0;
  while (stream.Read(slice, 1, sizeof slice)) total += sizeof slice;
  // A failed read moves nothing: what is left still comes whole in smaller items.
  while (stream.Read(slice, 1, 1)) ++total;
  if (total != size || stream.Tell() != size || stream.GetBytesLeft() != 0) __builtin_trap();
  stream.Seek(-static_cast<i32>(size / 2), 2);
  u32 word;
  stream.Read(&word, 4, 1);
  if (stream.Seek(1, 2) || stream.Seek(-1, 0)) __builtin_trap();
  stream.Rewind();
  if (size >= 4 && !stream.Read(&word, 4, 1)) __builtin_trap();
  stream.Close();
}

void OpenAndRead(ResPacker* packer, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::u16string wide = Widen(name);
    if (OpenResPackerEntry(wide.c_str(), packer) == ERR_OK) ReadEntry(packer);
  }
  OpenResPackerEntry(u"no such entry", packer);
  OpenResPackerEntry(u"", packer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  auto bytes = std::make_unique<u8[]>(size);
  std::memcpy(bytes.get(), data, size);
  ResPacker packer{};
  packer.m_pFile = fmemopen(bytes.get(), size, "rb");
  if (!packer.m_pFile) return 0;

  std::vector<std::string> names;
  WalkResPackerEntries(&packer, CollectName, &names);
  OpenAndRead(&packer, names);
  if (LoadResPackerDichotomy(&packer, nullptr) == ERR_OK) {
    if (!packer.m_pIndex) __builtin_trap();
    OpenAndRead(&packer, names);
  }
  UnloadResPackerDichotomy(&packer);
  CloseResPacker(&packer);
  return 0;
}
