// Writer of resource packer files (".pak"): the count entry "*=N" first, then the entries,
// each {u32 data size, u32 name length with the zero, name XORed with the packer key, data}.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SeekData/Bytes.h"

struct PackerEntry {
  std::string name;  // 8-bit name as the game asks for it, e.g. "textures/logo.png"
  Bytes data;
};

// Appends one header, name and data as they are (no check), for building damaged fixtures too.
void AppendPackerEntry(Bytes& out, std::string_view name, const Bytes& data);
// Appends the count entry "*=count" (no data, data size field 0).
void AppendPackerCount(Bytes& out, u32 count);
// A whole packer: the count entry, then the entries sorted by name (byte-wise; equal names
// keep their order). false (out untouched) when a name is empty or 260 bytes or longer.
bool BuildPacker(std::vector<PackerEntry> entries, Bytes* out);
