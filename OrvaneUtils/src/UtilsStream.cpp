/*
 * Supplies the default stream operations and the string records built on them. The defaults refuse
 * to write, seek or rewind, and the string methods reach their bytes only through Read, Write and
 * BytesLeft, which a derived stream can override. A record is a 4-byte length that counts the
 * terminator, one byte of character size, then the characters, complemented except for the last
 * when inverted. A null string is a lone zero length.
 */
#include "OrvaneUtils/UtilsStream.h"

#include <cstring>

#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

bool CUtilsStream::Read(void* buffer, u32 itemSize, u32 count) {
  SwapBytes(buffer, itemSize, count);
  return true;
}

bool CUtilsStream::Write(const void*, u32, u32) { return false; }
bool CUtilsStream::Seek(i32, u32) { return false; }
u32 CUtilsStream::Tell() { return 0; }
bool CUtilsStream::Rewind() { return false; }
bool CUtilsStream::IsEOF() { return false; }
// With this default the size check in ReadStringRecord is left to UTILS_STREAM_STRING_MAX alone.
u64 CUtilsStream::BytesLeft() { return UINT64_MAX; }

// Works in place on 2-byte and 4-byte items; other sizes return false unchanged, which Read
// ignores, so single bytes pass through as they are.
bool CUtilsStream::SwapBytes(void* items, u32 itemSize, u32 count) {
  if (!(m_nFlags & UTILS_STREAM_SWAP_READ) || !items) return false;
  if (itemSize == 2) {
    u16* p = static_cast<u16*>(items);
    for (u32 i = 0; i < count; ++i) p[i] = UtilsSwap16(p[i]);
    return true;
  }
  if (itemSize == 4) {
    u32* p = static_cast<u32*>(items);
    for (u32 i = 0; i < count; ++i) p[i] = UtilsSwap32(p[i]);
    return true;
  }
  return false;
}

// Reads one record of the given character size into a new terminated string. The length is
// checked against what the source can still hold before anything is allocated, so damaged
// data cannot ask for a huge block.
bool CUtilsStream::ReadStringRecord(void** out, u8 charSize, bool inverted) {
  if (!(m_nFlags & UTILS_STREAM_READ) || !out) return false;
  u32 length = 0;
  if (!Read(&length, 4, 1)) return false;
  // A stored null string ends here, with no size byte to read and *out untouched.
  if (length == 0) return true;
  *out = nullptr;
  u8 storedSize = 0;
  if (!Read(&storedSize, 1, 1) || storedSize != charSize) return false;
  if (length > UTILS_STREAM_STRING_MAX || static_cast<u64>(length) * charSize > BytesLeft()) return false;

  void* text = UTILS_ALLOC(length * charSize);
  if (!text) return false;
  if (!Read(text, charSize, length)) {
    UTILS_FREE(text);
    return false;
  }
  if (charSize == 2) {
    wchar* w = static_cast<wchar*>(text);
    if (inverted) {
      // The terminator is stored plain: "ab" in single bytes has length 3 and lies as 9E 9D 00.
      for (u32 i = 0; i + 1 < length; ++i) w[i] = static_cast<wchar>(~w[i]);
    }
    w[length - 1] = 0;
  } else {
    u8* a = static_cast<u8*>(text);
    if (inverted) {
      for (u32 i = 0; i + 1 < length; ++i) a[i] = static_cast<u8>(~a[i]);
    }
    a[length - 1] = 0;
  }
  *out = text;
  return true;
}

// Writes length characters (the zero included) of s; inverted records are complemented in a
// copy, because s may be a constant.
bool CUtilsStream::WriteStringRecord(const void* s, u32 length, u8 charSize, bool inverted) {
  if (!(m_nFlags & UTILS_STREAM_WRITE)) return false;
  if (!s) {
    const u32 zero = 0;
    return Write(&zero, 4, 1);
  }
  if (!Write(&length, 4, 1) || !Write(&charSize, 1, 1)) return false;
  if (!inverted) return Write(s, charSize, length);

  // Names, the usual inverted records, are complemented on the stack.
  alignas(u32) u8 local[256];
  const size_t bytes = static_cast<size_t>(length) * charSize;
  // Up to 256 bytes stay in local: 127 wide characters and the zero fit exactly, one more makes
  // 258 and takes the heap.
  UtilsBuffer<u8> block(bytes > sizeof(local) ? static_cast<u8*>(UTILS_ALLOC(length * charSize)) : nullptr);
  void* copy = bytes > sizeof(local) ? static_cast<void*>(block.get()) : local;
  if (!copy) return false;
  std::memcpy(copy, s, bytes);
  if (charSize == 2) {
    wchar* w = static_cast<wchar*>(copy);
    for (u32 i = 0; i + 1 < length; ++i) w[i] = static_cast<wchar>(~w[i]);
  } else {
    u8* a = static_cast<u8*>(copy);
    for (u32 i = 0; i + 1 < length; ++i) a[i] = static_cast<u8>(~a[i]);
  }
  return Write(copy, charSize, length);
}

bool CUtilsStream::ReadStringW(wchar** out, bool inverted) {
  if (!out) return false;
  // Starts from the caller's pointer, because a null record or an early failure leaves text as it
  // was and it is stored back regardless.
  void* text = *out;
  const bool ok = ReadStringRecord(&text, 2, inverted);
  *out = static_cast<wchar*>(text);
  return ok;
}

bool CUtilsStream::ReadStringA(char** out, bool inverted) {
  if (!out) return false;
  void* text = *out;
  const bool ok = ReadStringRecord(&text, 1, inverted);
  *out = static_cast<char*>(text);
  return ok;
}

bool CUtilsStream::WriteStringW(const wchar* s, bool inverted) {
  // Counting the zero gives an empty string length 1, which keeps it distinct from null's 0.
  return WriteStringRecord(s, s ? UtilsStrLenW(s) + 1 : 0, 2, inverted);
}

bool CUtilsStream::WriteStringA(const char* s, bool inverted) {
  return WriteStringRecord(s, s ? UtilsStrLenA(s) + 1 : 0, 1, inverted);
}
