#include "Orvane3D/WavefrontReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "Orvane3D/3DObjectRaw.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// The line buffer of the reader: at most 259 characters and the terminator.
constexpr u32 kLineCapacity = 260;

// {u, v, w} of a "vt" line; w is not used.
struct TexCoord {
  f32 u, v, w;
};

// One corner of a face: position and texture-coordinate numbers as written (1-based).
struct Corner {
  i64 position, texture;
  bool operator==(const Corner&) const = default;
};

// What had been read when a group started (and at the end of the file).
struct GroupMark {
  u64 positions, texCoords, corners;
};

// Reads one line as the C library's wide line reader does on a binary stream: two bytes per
// character, little-endian, up to and including the line feed, at most 259 characters. An odd
// last byte is not a character. false at the end of the file.
bool ReadLine(FILE* file, wchar* line) {
  u32 n = 0;
  while (n + 1 < kLineCapacity) {
    const int low = std::getc(file);
    if (low == EOF) break;
    const int high = std::getc(file);
    if (high == EOF) break;
    const wchar c = static_cast<wchar>(low | (high << 8));
    line[n++] = c;
    if (c == u'\n') break;
  }
  line[n] = 0;
  return n > 0;
}

// ---- The scanf subset of the statements: literal characters, white space, %s, %f, %i -------

bool IsSpace(wchar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

const wchar* SkipSpace(const wchar* p) {
  while (IsSpace(*p)) ++p;
  return p;
}

// The C locale, whatever locale the program runs in: a decimal point is always '.'.
locale_t NumberLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// A number as %f reads it, converted by the C library (C locale): a number too small for a
// float reads as the nearest one (zero or a denormal). A number too large for a float sets
// overflow (the C library would give infinity). null when no number starts at p.
const wchar* ScanFloat(const wchar* p, f32* out, bool* overflow) {
  char text[kLineCapacity];
  u32 n = 0;
  for (; p[n] && p[n] < 0x80 && n + 1 < kLineCapacity; ++n) text[n] = static_cast<char>(p[n]);
  text[n] = 0;
  char* end = text;
  errno = 0;
  const f32 value = NumberLocale() ? strtof_l(text, &end, NumberLocale()) : 0.0f;
  if (end == text) return nullptr;
  if (errno == ERANGE && std::isinf(value)) *overflow = true;
  *out = value;
  return p + (end - text);
}

int DigitValue(wchar c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 99;
}

// An integer as %i reads it: sign, then 0x hexadecimal, leading 0 octal, or decimal. Large
// values saturate. null when no digit starts at p.
const wchar* ScanInteger(const wchar* p, i64* out) {
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  int base = 10;
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
    base = 16;
    p += 2;
  } else if (p[0] == u'0') {
    base = 8;
  }
  if (DigitValue(*p) >= base) return nullptr;
  i64 value = 0;
  for (; DigitValue(*p) < base; ++p) value = value > (INT64_MAX >> 5) ? INT64_MAX : value * base + DigitValue(*p);
  *out = negative ? -value : value;
  return p;
}

struct ScanResult {
  u32 count = 0;
  bool overflow = false;  // a number too large for a float was met (stays set)
  f32 floats[3];
  i64 integers[8];
  std::u16string text;
};

// Matches a line against a format of the subset and counts the conversions made, stopping at
// the first that fails, as the C library's scanf does.
u32 Scan(const wchar* p, const char* format, ScanResult* r) {
  u32 floats = 0, integers = 0;
  r->count = 0;
  for (const char* f = format; *f; ++f) {
    if (*f == ' ') {
      p = SkipSpace(p);
      continue;
    }
    if (*f != '%') {
      if (*p != static_cast<wchar>(*f)) return r->count;
      ++p;
      continue;
    }
    p = SkipSpace(p);
    switch (*++f) {
      case 's': {
        const wchar* start = p;
        while (*p && !IsSpace(*p)) ++p;
        if (p == start) return r->count;
        r->text.assign(start, p);
        break;
      }
      case 'f':
        if (!(p = ScanFloat(p, &r->floats[floats++], &r->overflow))) return r->count;
        break;
      case 'i':
        if (!(p = ScanInteger(p, &r->integers[integers++]))) return r->count;
        break;
    }
    ++r->count;
  }
  return r->count;
}

// ---- The file ------------------------------------------------------------------------------

struct WavefrontFile {
  std::vector<vec3> positions;
  std::vector<TexCoord> texCoords;
  std::vector<Corner> corners;
  std::vector<GroupMark> groups;
  std::vector<std::u16string> names{1};  // slot g: the text after the g-th group line

  GroupMark Mark() const { return {positions.size(), texCoords.size(), corners.size()}; }

  void Statement(const wchar* line, ScanResult* r) {
    if (Scan(line, "g %s", r) == 1) {
      groups.push_back(Mark());
      names.emplace_back();
    } else if (Scan(line, "v %f %f %f", r) == 3) {
      positions.push_back({r->floats[0], r->floats[1], r->floats[2]});
    } else if (Scan(line, "vt %f %f %f", r) == 3) {
      texCoords.push_back({r->floats[0], r->floats[1], r->floats[2]});
    } else if (Scan(line, "usemtl %s", r) == 1) {
      names.back() = r->text;
    } else if (Scan(line, "f %i/%i %i/%i %i/%i %i/%i", r) == 8) {
      const i64* n = r->integers;
      for (u32 c : {0u, 1u, 2u, 0u, 2u, 3u}) corners.push_back({n[2 * c], n[2 * c + 1]});
    } else if (Scan(line, "f %i/%i %i/%i %i/%i", r) == 6) {
      const i64* n = r->integers;
      for (u32 c : {0u, 1u, 2u}) corners.push_back({n[2 * c], n[2 * c + 1]});
    }
  }

  bool Refers(const Corner& c) const {
    return c.position >= 1 && static_cast<u64>(c.position) <= positions.size() && c.texture >= 1 &&
           static_cast<u64>(c.texture) <= texCoords.size();
  }

  i32 Build(C3DObjectRaw* raw);
};

struct CornerHash {
  size_t operator()(const Corner& c) const {
    return std::hash<u64>()(static_cast<u64>(c.position) * 1000003u ^ static_cast<u64>(c.texture));
  }
};

i32 WavefrontFile::Build(C3DObjectRaw* raw) {
  for (const Corner& c : corners) {
    if (!Refers(c)) return ERR_FAILED;
  }
  // Equal corners share one vertex, numbered in the order of first appearance.
  std::unordered_map<Corner, u32, CornerHash> numbers;
  std::vector<u32> vertexOf(corners.size());
  std::vector<Corner> vertices;
  for (size_t i = 0; i < corners.size(); ++i) {
    auto [it, added] = numbers.emplace(corners[i], static_cast<u32>(vertices.size()));
    if (added) vertices.push_back(corners[i]);
    vertexOf[i] = it->second;
  }
  const u64 entries = groups.size() - 1;
  if (entries > UINT32_MAX || corners.size() > UINT32_MAX) return ERR_FAILED;
  if (raw->Create(static_cast<u32>(entries), static_cast<u32>(vertices.size()), static_cast<u32>(corners.size())) < 0) {
    return ERR_FAILED;
  }
  C3DObjectRawData& d = *raw->m_pData;
  for (u32 k = 0; k < entries; ++k) {
    const u32 first = static_cast<u32>(groups[k].corners), end = static_cast<u32>(groups[k + 1].corners);
    u32 base = first < end ? UINT32_MAX : 0, last = 0;
    for (u32 i = first; i < end; ++i) {
      base = vertexOf[i] < base ? vertexOf[i] : base;
      last = vertexOf[i] > last ? vertexOf[i] : last;
    }
    for (u32 i = first; i < end; ++i) {
      const u32 j = vertexOf[i];
      d.pIndices[i] = j - base;
      const vec3& p = positions[vertices[j].position - 1];
      const TexCoord& t = texCoords[vertices[j].texture - 1];
      d.pPositions[j] = p;
      d.pUV[j] = {t.u, 1.0f - t.v};
      d.pNormals[j] = {0.0f, 0.0f, 0.0f};
      d.pSpecular[j] = 0xFF000000;
      d.pDiffuse[j] = 0xFFFFFFFF;
    }
    if (!(d.ppTextureNames[k] = UtilsStrDupWtoA(names[k + 1].c_str(), 0))) {
      if (raw->m_pSharedInfos) raw->m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    d.pTextureFlags[k] = WAVEFRONT_TEXTURE_FLAGS;
    d.pTextureOptions[k] = WAVEFRONT_TEXTURE_OPTIONS;
    C3DObjectIndexEntry& e = d.pEntries[k];
    e.nSourceEntry = k;
    e.nBaseVertex = base;
    e.nVertexCount = first < end ? last - base + 1 : 0;
    e.nStartIndex = first;
    e.nIndexCount = end - first;
    e.nPrimitiveCount = (end - first) / 3;
    e.nPrimitiveKind = PRIMITIVE_TRIANGLE_LIST;
    e.nCullMode = 0;
  }
  return ERR_OK;
}

bool IsKnownHeader(wchar* line) {
  UtilsStrCutAtLastW(line, u'\n');
  UtilsStrCutAtLastW(line, u'\r');
  return UtilsStrEqualW(line, WAVEFRONT_HEADER_EXPORTER) == 0 || UtilsStrEqualW(line, WAVEFRONT_HEADER_SEEKWELL) == 0;
}

}  // namespace

i32 ReadWavefront(C3DObjectRaw* raw, FILE* file) {
  if (!raw || !file) return ERR_FAILED;
  wchar line[kLineCapacity];
  if (!ReadLine(file, line) || !IsKnownHeader(line)) return ERR_FAILED;
  C3DObjectRaw built(raw->m_pSharedInfos);
  i32 result = ERR_OK;
  // The working lists are standard containers: running out of memory for them is caught here
  // and answered with the engine's code.
  try {
    WavefrontFile obj;
    ScanResult scan;
    while (ReadLine(file, line)) obj.Statement(line, &scan);
    obj.groups.push_back(obj.Mark());
    // A number beyond the range of a float has no value to keep: the file is refused rather
    // than read with an infinite coordinate.
    result = scan.overflow ? ERR_FAILED : obj.Build(&built);
  } catch (const std::bad_alloc&) {
    if (raw->m_pSharedInfos) raw->m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    result = ERR_OUT_OF_MEMORY;
  }
  if (result < 0 || !built.Validate()) {
    built.Release();
    return result < 0 ? result : ERR_FAILED;
  }
  raw->Release();
  raw->m_pData = built.m_pData;
  return ERR_OK;
}

i32 ReadWavefrontFile(C3DObjectRaw* raw, const wchar* path) {
  if (!raw) return ERR_FAILED;
  FILE* file = path ? _wfopen(path, u"rb") : nullptr;
  if (!file) {
    if (raw->m_pSharedInfos) raw->m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_FILE_NOT_FOUND);
    return ERR_FILE_NOT_FOUND;
  }
  const i32 result = ReadWavefront(raw, file);
  std::fclose(file);
  return result;
}
