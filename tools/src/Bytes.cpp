/*
 * Builds binary records by appending little-endian integers and counted strings to a growing
 * buffer, reads or patches words in place, and moves whole buffers to and from files.
 */
#include "SeekData/Bytes.h"

#include <cstdio>

#include "OrvanePlatform/RegularFile.h"
#include "OrvaneUtils/UtilsMemory.h"

void AppendU8(Bytes& out, u8 v) { out.push_back(v); }

void AppendU16(Bytes& out, u16 v) {
  out.push_back(static_cast<u8>(v));
  out.push_back(static_cast<u8>(v >> 8));
}

void AppendU32(Bytes& out, u32 v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<u8>(v >> shift));
}

// data must not point into out, since the insertion may reallocate it.
void AppendBytes(Bytes& out, const void* data, size_t size) {
  const u8* p = static_cast<const u8*>(data);
  out.insert(out.end(), p, p + size);
}

// Null is a bare zero count; an empty string has count 1. "Hi" gives 3 as u32, 1, 'H', 'i', 0;
// inversion spares the final zero.
void AppendStringRecordA(Bytes& out, const char* s, bool inverted) {
  if (!s) {
    AppendU32(out, 0);
    return;
  }
  const std::string_view text(s);
  AppendU32(out, static_cast<u32>(text.size() + 1));
  AppendU8(out, 1);
  for (char c : text) AppendU8(out, static_cast<u8>(inverted ? ~c : c));
  AppendU8(out, 0);
}

void AppendStringRecordW(Bytes& out, const wchar* s, bool inverted) {
  if (!s) {
    AppendU32(out, 0);
    return;
  }
  const std::u16string_view text(s);
  AppendU32(out, static_cast<u32>(text.size() + 1));
  AppendU8(out, 2);
  for (wchar c : text) AppendU16(out, static_cast<u16>(inverted ? ~c : c));
  AppendU16(out, 0);
}

// The caller ensures offset + 4 stays within data; nothing checks it here.
u32 PeekU32(const Bytes& data, size_t offset) { return UtilsReadU32(data.data() + offset); }

void PokeU32(Bytes& data, size_t offset, u32 v) {
  for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<u8>(v >> (8 * i));
}

bool ReadFileBytes(const std::string& path, Bytes* out) {
  FILE* file = PlatformOpenRegularFile(path, "rb");
  if (!file) return false;
  Bytes data;
  u8 buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + got);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  // Assigned only after an error-free read, so a failure leaves out untouched.
  if (ok) *out = std::move(data);
  return ok;
}

bool WriteFileBytes(const std::string& path, const Bytes& data) {
  FILE* file = PlatformOpenRegularFile(path, "wb");
  if (!file) return false;
  bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
  // Closing flushes buffered bytes, so its failure counts too; it comes first so that a short
  // write still closes the file.
  ok = std::fclose(file) == 0 && ok;
  return ok;
}
