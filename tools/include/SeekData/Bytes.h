// Little helpers for building binary data in memory and moving it to and from files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "OrvaneUtils/Types.h"

using Bytes = std::vector<u8>;

void AppendU8(Bytes& out, u8 v);
void AppendU16(Bytes& out, u16 v);
// Little-endian, as every format of the game stores its numbers.
void AppendU32(Bytes& out, u32 v);
void AppendBytes(Bytes& out, const void* data, size_t size);
// A stream string record: u32 length (characters with the zero; 0 for null), u8 character
// size, the characters and the zero, complemented before the zero when inverted.
void AppendStringRecordA(Bytes& out, const char* s, bool inverted);
void AppendStringRecordW(Bytes& out, const wchar* s, bool inverted);
// Reads a little-endian u32 at offset (the caller checks offset + 4 <= size).
u32 PeekU32(const Bytes& data, size_t offset);
void PokeU32(Bytes& data, size_t offset, u32 v);

// Whole files; paths are UTF-8. false on any failure.
bool ReadFileBytes(const std::string& path, Bytes* out);
bool WriteFileBytes(const std::string& path, const Bytes& data);
