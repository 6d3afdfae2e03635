/*
 * Reads string and symbol tables from streams, checks them fully before handing them out, and
 * keeps strings in an editable table. A table is one text block of zero-terminated strings laid
 * end to end, plus an array of start offsets in rising order; lengths are derived from
 * neighbouring offsets, so each edit must keep the two in step. ReadStringTable fills a
 * StringTableFile, and Adopt moves its blocks into CStringsRaw. Two file probes close the code.
 */
#include "Orvane3D_ToolBox/StringsRaw.h"

#include <cstdio>
#include <cstring>

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

const wchar kEmpty[1] = {0};

struct TableHeader {
  u8 charSize = 0;
  u32 total = 0;
  u8 width = 0;
  u32 count = 0;
};

// The fields are read one by one because the stream holds 10 packed bytes, while the struct has
// padding between its members.
bool ReadHeader(CUtilsStream* stream, TableHeader* h) {
  return stream->Read(&h->charSize, 1, 1) && stream->Read(&h->total, 4, 1) && stream->Read(&h->width, 1, 1) &&
         stream->Read(&h->count, 4, 1);
}

// Widens every offset to 32 bits, so the rest of the code needs no knowledge of the file's width.
// Any width other than 1 or 2 is read as 4 bytes.
bool ReadOffsets(CUtilsStream* stream, u8 width, u32 count, u32* out) {
  for (u32 i = 0; i < count; ++i) {
    u32 value = 0;
    if (width == 1) {
      u8 v8 = 0;
      if (!stream->Read(&v8, 1, 1)) return false;
      value = v8;
    } else if (width == 2) {
      u16 v16 = 0;
      if (!stream->Read(&v16, 2, 1)) return false;
      value = v16;
    } else if (!stream->Read(&value, 4, 1)) {
      return false;
    }
    out[i] = value;
  }
  return true;
}

// The strings tile the block: the first starts at 0, each ends in a zero just before the next
// starts, the last ends at the end of the block.
bool OffsetsTileText(const wchar* text, u32 total, const u32* offsets, u32 count) {
  if (count == 0) return total == 0;
  // For "ab" and "c" the block has 5 units and the offsets are 0 and 3, with zeros at units 2 and
  // 4. The index total - 1 is valid because ReadStringTable has already refused a count above the
  // total.
  if (offsets[0] != 0 || text[total - 1] != 0) return false;
  for (u32 i = 1; i < count; ++i) {
    if (offsets[i] <= offsets[i - 1] || offsets[i] >= total) return false;
    if (text[offsets[i] - 1] != 0) return false;
  }
  return true;
}

}  // namespace

void StringTableFile::Free() {
  UTILS_FREE(pText);
  UTILS_FREE(pOffsets);
  *this = StringTableFile{};
}

// On failure *out is left empty, so the caller has nothing to free; on success it owns both
// blocks.
i32 ReadStringTable(CUtilsStream* stream, u8 widths, bool allowEmpty, StringTableFile* out) {
  *out = StringTableFile{};
  if (!stream) return ERR_FAILED;
  TableHeader h;
  if (!ReadHeader(stream, &h) || h.charSize != 2) return ERR_FAILED;
  // Bit w of widths permits offsets of w bytes. The bound comes first to keep the shift within
  // range.
  if (h.width > 4 || !(widths & (1u << h.width))) return ERR_FAILED;
  if ((h.total == 0) != (h.count == 0)) return ERR_FAILED;
  if (h.total == 0 && !allowEmpty) return ERR_FAILED;
  // Each string holds at least its zero; the file must hold the text and the offsets.
  if (h.total > STRINGS_MAX_UNITS || h.count > h.total) return ERR_FAILED;
  // Compared before allocating, so a corrupt header cannot ask for memory the stream could never
  // fill: 100 units and 10 offsets of 2 bytes need 220 bytes.
  const u64 needed = u64{h.total} * 2 + u64{h.count} * h.width;
  if (needed > stream->GetBytesLeft()) return ERR_FAILED;
  if (h.total == 0) {
    out->nOffsetWidth = h.width;
    return 0;
  }

  auto* text = static_cast<wchar*>(UTILS_ALLOC(h.total * 2));
  auto* offsets = static_cast<u32*>(UTILS_ALLOC(h.count * 4));
  // The order matters: nothing is read unless both allocations succeeded, and the layout is
  // checked only on complete data.
  bool ok = text && offsets && stream->Read(text, 2, h.total) && ReadOffsets(stream, h.width, h.count, offsets) &&
            OffsetsTileText(text, h.total, offsets, h.count);
  if (!ok) {
    UTILS_FREE(text);
    UTILS_FREE(offsets);
    return ERR_FAILED;
  }
  out->pText = text;
  out->nTotal = h.total;
  out->pOffsets = offsets;
  out->nCount = h.count;
  out->nOffsetWidth = h.width;
  return 0;
}

// Uses the same header, but here total is the number of symbols. The count entries after them must
// be present in the stream, yet are not read. The caller owns the returned table.
i32 ReadSymbolTable(CUtilsStream* stream, u16** symbols, u32* count) {
  *symbols = nullptr;
  *count = 0;
  if (!stream) return ERR_FAILED;
  TableHeader h;
  if (!ReadHeader(stream, &h) || h.charSize != 2 || h.width != 2) return ERR_FAILED;
  if (h.total < SYMBOLS_MIN_COUNT || h.total > SYMBOLS_MAX_COUNT) return ERR_FAILED;
  if (h.count > h.total) return ERR_FAILED;
  if (u64{h.total} * 2 + u64{h.count} * 2 > stream->GetBytesLeft()) return ERR_FAILED;
  auto* table = static_cast<u16*>(UTILS_ALLOC(h.total * 2));
  if (!table || !stream->Read(table, 2, h.total)) {
    UTILS_FREE(table);
    return ERR_FAILED;
  }
  *symbols = table;
  *count = h.total;
  return 0;
}

// ---- CStringsRaw -------------------------------------------------------------------------

CStringsRaw::~CStringsRaw() { Clear(); }

// An empty table is accepted and replaces the current strings; a failed read leaves them
// untouched.
i32 CStringsRaw::LoadFromStream(CUtilsStream* stream) {
  StringTableFile file;
  if (ReadStringTable(stream, STRINGS_WIDTHS_ANY, true, &file) < 0) return ERR_FAILED;
  Adopt(&file);
  return 0;
}

// Takes ownership of the blocks and empties *file, so a later Free on it cannot release them a
// second time.
void CStringsRaw::Adopt(StringTableFile* file) {
  Clear();
  m_pText = file->pText;
  m_nTotal = file->nTotal;
  m_pOffsets = file->pOffsets;
  m_nCount = file->nCount;
  *file = StringTableFile{};
}

i32 CStringsRaw::Clear() {
  UTILS_FREE(m_pText);
  UTILS_FREE(m_pOffsets);
  m_pText = nullptr;
  m_pOffsets = nullptr;
  m_nTotal = 0;
  m_nCount = 0;
  return 0;
}

// Never null. The pointer leads into the block, so it holds only until the table is next edited,
// adopted into or cleared.
const wchar* CStringsRaw::Get(u32 index) {
  if (index >= m_nCount || !m_pText) return kEmpty;
  return m_pText + m_pOffsets[index];
}

// Counts the final zero: "ab" gives 3, and only an index out of range gives 0.
u32 CStringsRaw::GetLength(u32 index) {
  if (index >= m_nCount) return 0;
  const u32 end = index + 1 < m_nCount ? m_pOffsets[index + 1] : m_nTotal;
  return end - m_pOffsets[index];
}

// Inserts before position, or at the end for -1 or the current count, and returns the new index or
// -1. The text must not point into this table, because the reallocation can move the block.
i32 CStringsRaw::Append(const wchar* text, i32 position) {
  if (!text) return -1;
  if (position < -1 || (position >= 0 && static_cast<u32>(position) > m_nCount)) return -1;
  const u32 n = UtilsStrLenW(text) + 1;
  if (u64{m_nTotal} + n > STRINGS_MAX_UNITS || m_nCount >= STRINGS_MAX_UNITS) return -1;

  auto* offsets = static_cast<u32*>(UTILS_REALLOC(m_pOffsets, (m_nCount + 1) * 4));
  if (!offsets) return -1;
  m_pOffsets = offsets;
  auto* block = static_cast<wchar*>(UTILS_REALLOC(m_pText, (m_nTotal + n) * 2));
  if (!block) return -1;  // the offsets array is only larger: the table reads the same
  m_pText = block;

  u32 index = m_nCount;
  if (position != -1 && m_nCount != 0) index = static_cast<u32>(position);
  if (index < m_nCount) {
    const u32 at = m_pOffsets[index];
    // Inserting "xy" (n = 3) at index 1 of "ab", "c" moves 2 units from 3 to 6 and turns offsets
    // 0, 3 into 0, 3, 6. The offsets are shifted from the top down so that none is overwritten
    // before it is copied.
    std::memmove(m_pText + at + n, m_pText + at, (m_nTotal - at) * 2);
    for (u32 i = m_nCount; i > index; --i) m_pOffsets[i] = m_pOffsets[i - 1] + n;
  } else {
    m_pOffsets[index] = m_nTotal;
  }
  std::memcpy(m_pText + m_pOffsets[index], text, n * 2);
  m_nTotal += n;
  m_nCount += 1;
  return static_cast<i32>(index);
}

i32 CStringsRaw::Replace(const wchar* text, u32 index) {
  if (index >= m_nCount || !text) return ERR_FAILED;
  if (UtilsStrEqualW(Get(index), text) == 0) return 0;
  // The new string goes in first, so that a failed insertion leaves the old one in place.
  if (Append(text, static_cast<i32>(index)) < 0) return ERR_FAILED;
  // The insertion pushed the old string up by one. Both are held for a moment, so a table near
  // STRINGS_MAX_UNITS can refuse even a shorter text.
  return Remove(index + 1);
}

// An empty table accepts any index and returns 0. The blocks keep their size until the last string
// goes, when Clear frees them.
i32 CStringsRaw::Remove(u32 index) {
  if (m_nCount == 0) return 0;
  if (index >= m_nCount) return ERR_FAILED;
  const u32 len = GetLength(index);
  if (index < m_nCount - 1) {
    const u32 at = m_pOffsets[index];
    std::memmove(m_pText + at, m_pText + at + len, (m_nTotal - at - len) * 2);
    // Removing "ab" from "ab", "c" gives len = 3, so offset 3 becomes 0 and the total drops from 5
    // to 2. For the last string, cutting the total is enough.
    for (u32 i = index; i + 1 < m_nCount; ++i) m_pOffsets[i] = m_pOffsets[i + 1] - len;
  }
  m_nTotal -= len;
  m_nCount -= 1;
  if (m_nCount == 0) Clear();
  return 0;
}

// Tests by opening for reading, so a file that exists but cannot be opened counts as absent.
bool IsFileExisting(const wchar* path) {
  FILE* file = path ? _wfopen(path, u"rb") : nullptr;
  if (!file) return false;
  std::fclose(file);
  return true;
}

bool IsFileNotEmpty(const wchar* path) {
  FILE* file = path ? _wfopen(path, u"rb") : nullptr;
  if (!file) return false;
  // ftell gives -1 on error, so the comparison rejects failure and an empty file alike.
  const bool notEmpty = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) > 0;
  std::fclose(file);
  return notEmpty;
}
