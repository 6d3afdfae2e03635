/*
 * Builds a pack as a plain run of entries: first one whose name "*=N" gives the number of entries
 * that follow, then these sorted by name. Each entry holds the data size, the name size with its
 * closing zero, the name XORed with RES_PACKER_KEY, and the data unchanged.
 */
#include "SeekData/PackerWriter.h"

#include <algorithm>

#include "OrvaneUtils/ResPacker.h"

void AppendPackerEntry(Bytes& out, std::string_view name, const Bytes& data) {
  AppendU32(out, static_cast<u32>(data.size()));
  AppendU32(out, static_cast<u32>(name.size() + 1));
  for (size_t i = 0; i <= name.size(); ++i) {
    const u8 c = i < name.size() ? static_cast<u8>(name[i]) : 0;
    // The key's bytes repeat every four, lowest first and restarting with each name; the closing
    // zero is XORed too.
    AppendU8(out, static_cast<u8>(c ^ (RES_PACKER_KEY >> (8 * (i & 3)))));
  }
  out.insert(out.end(), data.begin(), data.end());
}

void AppendPackerCount(Bytes& out, u32 count) { AppendPackerEntry(out, "*=" + std::to_string(count), {}); }

bool BuildPacker(std::vector<PackerEntry> entries, Bytes* out) {
  for (const PackerEntry& e : entries) {
    if (e.name.empty() || e.name.size() + 1 >= RES_PACKER_NAME_MAX) return false;
  }
  // Compares bytes as unsigned, since a signed char would put names with bytes above 0x7F first.
  // Equal names keep their given order.
  std::stable_sort(entries.begin(), entries.end(), [](const PackerEntry& a, const PackerEntry& b) {
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return static_cast<u8>(x) < static_cast<u8>(y); });
  });
  Bytes bytes;
  AppendPackerCount(bytes, static_cast<u32>(entries.size()));
  for (const PackerEntry& e : entries) AppendPackerEntry(bytes, e.name, e.data);
  *out = std::move(bytes);
  return true;
}
