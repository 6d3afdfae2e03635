// String tables: one UTF-16 text block holding every string with its terminating zero, and
// the start offset of each string in that block.
//
// File layout (little-endian):
//   u8  character size     must be 2
//   u32 total characters   UTF-16 units of the text block, every string with its zero
//   u8  offset width       1, 2 or 4 bytes per offset
//   u32 string count
//   total x 2 bytes        the text
//   count x width bytes    the start of each string, in units from the start of the text
//
// Every table read from a file is checked whole before anything is kept: the counts against
// the bytes the stream holds, the text ending in a zero, the offsets starting at 0 and rising,
// each string ending in a zero just before the next one starts. A table that fails any check
// is refused with ERR_FAILED and changes nothing.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

class CUtilsStream;
struct CSharedInfos;

// Largest text block accepted from a file, in units (128 MiB of text).
constexpr u32 STRINGS_MAX_UNITS = 1u << 26;

// Offset widths a reader accepts (bit w set: width w allowed).
constexpr u8 STRINGS_WIDTHS_ANY = (1 << 1) | (1 << 2) | (1 << 4);
constexpr u8 STRINGS_WIDTHS_1_2 = (1 << 1) | (1 << 2);

// One string-table file as read: buffers allocated with UTILS_ALLOC, owned by whoever keeps
// them (Free gives them back).
struct StringTableFile {
  wchar* pText = nullptr;
  u32 nTotal = 0;
  u32* pOffsets = nullptr;
  u32 nCount = 0;
  u8 nOffsetWidth = 0;
  void Free();
};

// Reads and checks one string-table file from the stream's position. widths: the offset
// widths accepted (STRINGS_WIDTHS_*); allowEmpty: whether a table of no string (total and
// count 0) is accepted. 0 with *out filled, or ERR_FAILED with *out empty (nothing allocated).
i32 ReadStringTable(CUtilsStream* stream, u8 widths, bool allowEmpty, StringTableFile* out);

// The symbols file: the header of a string table (offset width 2), whose text block is the
// symbol table (entry c: the code standing for character c in indexed text); the offsets
// follow and must be present. The table must cover at least the ASCII range, which the game
// indexes directly, and at most the 65536 units a character can name.
constexpr u32 SYMBOLS_MIN_COUNT = 128;
constexpr u32 SYMBOLS_MAX_COUNT = 65536;
// 0 with *symbols (UTILS_ALLOC) and *count set, or ERR_FAILED and nothing allocated.
i32 ReadSymbolTable(CUtilsStream* stream, u16** symbols, u32* count);

class CStringsRaw : public CRootObject {
 public:
  explicit CStringsRaw(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  // Frees what the table still holds (owners may call Clear first; both are safe).
  ~CStringsRaw() override;

  // Reads a table file (any offset width; an empty table is accepted). On success the table
  // holds the file's strings and its previous contents are freed; on failure it is unchanged.
  // ERR_FAILED for a null stream, a short read or a table that fails the checks.
  virtual i32 LoadFromStream(CUtilsStream* stream);
  // Frees text and offsets; count and total 0. Always 0.
  virtual i32 Clear();
  // String index; an index at or beyond the count gives a shared empty string (never null).
  virtual const wchar* Get(u32 index);
  // Units of string index with its zero (up to the next string's start); 0 out of range.
  virtual u32 GetLength(u32 index);
  // Inserts a copy of text before string position (0..count), or at the end for -1. The new
  // string's index, or -1 (null text, position out of range, allocation failure: the table is
  // then unchanged).
  virtual i32 Append(const wchar* text, i32 position);
  // Puts text in place of string index. 0 (also when it is already equal); ERR_FAILED for an
  // index out of range or an allocation failure (the table is then unchanged).
  virtual i32 Replace(const wchar* text, u32 index);
  // Takes string index out. 0; 0 on an empty table; ERR_FAILED for an index out of range.
  virtual i32 Remove(u32 index);

  // Takes over a table read by ReadStringTable (the previous contents are freed).
  void Adopt(StringTableFile* file);

  u32 GetCount() const { return m_nCount; }
  u32 GetTotal() const { return m_nTotal; }
  const u32* GetOffsets() const { return m_pOffsets; }
  const wchar* GetText() const { return m_pText; }

  CSharedInfos* m_pSharedInfos;

 private:
  wchar* m_pText = nullptr;
  u32 m_nTotal = 0;
  u32* m_pOffsets = nullptr;
  u32 m_nCount = 0;
};

// Whether the path opens for reading.
bool IsFileExisting(const wchar* path);
// Whether the path opens for reading and holds at least one byte.
bool IsFileNotEmpty(const wchar* path);
