// Internal: little-endian byte writing into a growable buffer and bounded reading from one,
// for compiled files and saved state.
#pragma once

#include <cstring>

#include "Kest/ScriptRecords.h"

class ScriptByteWriter {
 public:
  explicit ScriptByteWriter(u32 step) : m_nStep(step) {}
  ~ScriptByteWriter() { UTILS_FREE(m_pData); }
  ScriptByteWriter(const ScriptByteWriter&) = delete;
  ScriptByteWriter& operator=(const ScriptByteWriter&) = delete;

  void U8(u8 v) { Bytes(&v, 1); }
  void U32(u32 v) {
    const u8 b[4] = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)};
    Bytes(b, 4);
  }
  // The low width bytes of v.
  void Field(u32 v, u32 width) {
    for (u32 i = 0; i < width; ++i) U8(static_cast<u8>(v >> (8 * i)));
  }
  // u32 length with the NUL (0 for null), then the bytes and the NUL.
  void Text(const char* text) {
    if (!text) {
      U32(0);
      return;
    }
    const u32 length = static_cast<u32>(std::strlen(text)) + 1;
    U32(length);
    Bytes(text, length);
  }
  void Bytes(const void* data, u32 size) {
    if (m_bFailed) return;
    if (m_nSize + size > m_nCapacity || m_nSize + size < m_nSize) {
      const u64 wanted = static_cast<u64>(m_nSize) + size + m_nStep;
      u8* grown = wanted > 0xFFFFFFFFu ? nullptr : static_cast<u8*>(UTILS_REALLOC(m_pData, static_cast<u32>(wanted)));
      if (!grown) {
        m_bFailed = true;
        return;
      }
      m_pData = grown;
      m_nCapacity = static_cast<u32>(wanted);
    }
    std::memcpy(m_pData + m_nSize, data, size);
    m_nSize += size;
  }
  bool Failed() const { return m_bFailed; }
  // Hands the buffer over (null after a failure, or when empty).
  u8* Release(u32* size) {
    *size = m_nSize;
    u8* data = m_bFailed ? nullptr : m_pData;
    if (m_bFailed) UTILS_FREE(m_pData);
    m_pData = nullptr;
    return data;
  }

 private:
  u8* m_pData = nullptr;
  u32 m_nSize = 0;
  u32 m_nCapacity = 0;
  u32 m_nStep;
  bool m_bFailed = false;
};

class ScriptByteReader {
 public:
  ScriptByteReader(const u8* data, u32 size) : m_pData(data), m_nSize(size) {}

  u32 Left() const { return m_nSize - m_nAt; }
  bool U8(u8* v) { return Take(v, 1); }
  bool U32(u32* v) {
    if (Left() < 4) return false;
    *v = UtilsReadU32(m_pData + m_nAt);
    m_nAt += 4;
    return true;
  }
  bool Field(u32* v, u32 width) {
    *v = 0;
    for (u32 i = 0; i < width; ++i) {
      u8 b;
      if (!U8(&b)) return false;
      *v |= static_cast<u32>(b) << (8 * i);
    }
    return true;
  }
  // A count whose items take at least itemSize bytes each: false when they cannot all fit.
  bool Count(u32* v, u32 itemSize) { return U32(v) && static_cast<u64>(*v) * itemSize <= Left(); }
  // A text record read in place: *text points at its bytes in the buffer, *size receives their
  // count with the NUL (null and 0 for length 0). false on a short or unterminated text or one
  // longer than SCRIPT_STRING_MAX.
  bool TextView(const char** text, u32* size) {
    *text = nullptr;
    if (!U32(size)) return false;
    if (*size == 0) return true;
    if (*size > Left() || *size > SCRIPT_STRING_MAX + 1 || m_pData[m_nAt + *size - 1] != 0) return false;
    *text = reinterpret_cast<const char*>(m_pData + m_nAt);
    m_nAt += *size;
    return true;
  }
  // A text record into a new string (null for length 0). false as TextView, or when memory runs
  // out (*outOfMemory set).
  bool Text(char** out, bool* outOfMemory) {
    *out = nullptr;
    const char* text;
    u32 size;
    if (!TextView(&text, &size)) return false;
    if (size == 0) return true;
    *out = static_cast<char*>(UTILS_ALLOC(size));
    if (!*out) {
      *outOfMemory = true;
      return false;
    }
    std::memcpy(*out, text, size);
    return true;
  }

 private:
  bool Take(void* out, u32 n) {
    if (n > Left()) return false;
    std::memcpy(out, m_pData + m_nAt, n);
    m_nAt += n;
    return true;
  }
  const u8* m_pData;
  u32 m_nSize;
  u32 m_nAt = 0;
};
