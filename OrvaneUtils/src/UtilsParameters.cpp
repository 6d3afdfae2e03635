/*
 * Looks up settings in INI-style text held in memory, made of "[section]" lines and "key = value"
 * lines whose bytes are widened one by one. A getter calls FindValueText, which finds the line
 * through FindValue and ParseBuffer and cuts out what follows the "="; the getter then converts
 * that or returns its default. SetBuffer has to come first, as it undoes any scrambling in place
 * and sets the range that lookups read. In search mode 1 the last section found is remembered, so
 * the next lookup in it can start there.
 */
#include "OrvaneUtils/UtilsParameters.h"

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

bool IsBlank(wchar c) { return c == u' ' || c == u'\t'; }
// A zero byte counts as a line end, so one inside the text splits a line and does not end the
// text.
bool IsLineEnd(wchar c) { return c == 0 || c == u'\n' || c == u'\r'; }

// Reads the line at *position into line (bytes widened, its terminator kept, then a zero), cut
// to UTILS_PARAM_LINE_MAX - 1 characters, and moves *position past the whole line. The end of
// the text ends the last line as a line break would, so a final key without one is still
// read. false at the end of the text.
bool ReadLine(const u8* data, u32 size, u32* position, wchar* line, u32* length) {
  u32 p = *position;
  if (!data || p >= size) return false;
  u32 n = 0;
  for (;;) {
    const wchar c = p < size ? data[p++] : u'\n';
    // Characters beyond the limit are dropped while p keeps moving, so the tail of an overlong
    // line is not taken for a new line.
    if (n < UTILS_PARAM_LINE_MAX - 1) line[n++] = c;
    // The break comes at '\r' already, so "\r\n" yields an extra line holding only '\n', which
    // callers skip.
    if (IsLineEnd(c)) break;
  }
  line[n] = 0;
  *length = n;
  *position = p;
  return true;
}

// Walks the name of a section line, handing each non-blank character before "]" to onChar
// (which answers false to give up). true when the line is a complete section line.
template <class F>
bool ScanSectionLine(const wchar* line, u32 length, F&& onChar) {
  if (!line || length < 3) return false;
  u32 i = 0;
  while (i < length && IsBlank(line[i])) ++i;
  if (i >= length || line[i] != u'[') return false;
  for (++i; i < length; ++i) {
    const wchar c = line[i];
    // Blanks inside the name are dropped too: "[ My Sec ]" is handed on as MySec, so an expected
    // name that contains a blank never matches.
    if (IsBlank(c)) continue;
    if (c == u']') return true;
    if (IsLineEnd(c) || !onChar(c)) return false;
  }
  return false;
}

// Walks the key of a key line, handing each non-blank character before "=" to onChar. true
// when the line has an "=" (its index in *eqPosition) and is no comment.
template <class F>
bool ScanKeyLine(const wchar* line, u32 length, u32* eqPosition, F&& onChar) {
  if (!line) return false;
  for (u32 i = 0; i < length; ++i) {
    const wchar c = line[i];
    if (IsBlank(c)) continue;
    if (c == u'=') {
      *eqPosition = i;
      return true;
    }
    // A ';' or '/' rejects the line only before the "="; after it they belong to the value.
    if (c == u';' || c == u'/' || IsLineEnd(c) || !onChar(c)) return false;
  }
  return false;
}

// An onChar that compares with an expected name; after the scan, name[matched] must be 0.
struct NameMatcher {
  const wchar* name;
  u32 matched = 0;
  bool operator()(wchar c) {
    // The end of the expected name is tested first, so a longer name in the file fails here. The
    // comparison is case-sensitive.
    if (!name[matched] || name[matched] != c) return false;
    ++matched;
    return true;
  }
};

// An onChar that copies into a buffer of UTILS_PARAM_LINE_MAX characters.
struct NameCopier {
  wchar* out;
  u32 n = 0;
  bool operator()(wchar c) {
    if (n < UTILS_PARAM_LINE_MAX - 1) out[n++] = c;
    // Keeps the copy terminated after each character. With no character at all nothing is written,
    // so the caller must set out[0] to 0 before the scan.
    out[n] = 0;
    return true;
  }
};

int HexDigit(wchar c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// ---- Free functions ---------------------------------------------------------------------

bool UtilsParamMatchSection(const wchar* section, const wchar* line, u32 length) {
  if (!section) return false;
  // The matcher is passed as an lvalue, so the scan updates this very object and its count can be
  // read afterwards. For the expected name Video, a line "[Vid]" scans to the end with matched at
  // 3, and section[3] is not 0, so it is refused.
  NameMatcher matcher{section};
  return ScanSectionLine(line, length, matcher) && section[matcher.matched] == 0;
}

bool UtilsParamMatchKey(const wchar* key, const wchar* line, u32 length, u32* eqPosition) {
  if (!key || !eqPosition) return false;
  NameMatcher matcher{key};
  // The position goes to a local first, so *eqPosition is untouched unless the key matches.
  u32 eq = 0;
  if (!ScanKeyLine(line, length, &eq, matcher) || key[matcher.matched] != 0) return false;
  *eqPosition = eq;
  return true;
}

// Needs a zero-terminated line and room for UTILS_PARAM_LINE_MAX characters in out. Leading blanks
// are skipped, trailing ones are kept.
void UtilsParamGetValue(const wchar* line, u32 eqPosition, wchar* out) {
  u32 i = eqPosition + 1;
  while (IsBlank(line[i])) ++i;
  u32 n = 0;
  for (; !IsLineEnd(line[i]) && n < UTILS_PARAM_LINE_MAX - 1; ++i) out[n++] = line[i];
  out[n] = 0;
}

f64 UtilsParamToDouble(const wchar* value) {
  char narrow[UTILS_PARAM_NUMBER_MAX];
  UtilsStrCopyWtoA(value ? value : u"", narrow, UTILS_PARAM_NUMBER_MAX);
  return UtilsStrToDoubleA(narrow);
}

bool UtilsParamHexToInt(const wchar* value, u32* out) {
  if (!value || !out) return false;
  const wchar* p = value;
  // Only a lower-case x is taken as a prefix; "0X1F" stops at the X and is refused.
  if (p[0] == u'0' && p[1] == u'x') p += 2;
  u32 result = 0;
  u32 digits = 0;
  for (; digits < 8; ++digits) {
    const int d = HexDigit(p[digits]);
    if (d < 0) break;
    result = (result << 4) | static_cast<u32>(d);
  }
  // Fewer than eight digits must run to the end of the text, so "12G" or a trailing blank fails.
  // After eight digits the rest is not looked at. *out is written only on success.
  if (digits == 0 || (digits < 8 && p[digits] != 0)) return false;
  *out = result;
  return true;
}

// ---- CUtilsParameters -------------------------------------------------------------------

u32 CUtilsParameters::SetSearchMode(u32 mode) {
  m_nSearchMode = mode;
  return mode;
}

// This class has nowhere to store a value, so its setters ignore their arguments and report
// failure.
i32 CUtilsParameters::SetBool(const wchar*, const wchar*, u8) { return ERR_FAILED; }
i32 CUtilsParameters::SetByte(const wchar*, const wchar*, u8) { return ERR_FAILED; }
i32 CUtilsParameters::SetWord(const wchar*, const wchar*, u16) { return ERR_FAILED; }
i32 CUtilsParameters::SetInt(const wchar*, const wchar*, i32) { return ERR_FAILED; }
i32 CUtilsParameters::SetHex(const wchar*, const wchar*, u32) { return ERR_FAILED; }
i32 CUtilsParameters::SetFloat(const wchar*, const wchar*, f32) { return ERR_FAILED; }
i32 CUtilsParameters::SetDouble(const wchar*, const wchar*, f64) { return ERR_FAILED; }
i32 CUtilsParameters::SetString(const wchar*, const wchar*, const wchar*) { return ERR_FAILED; }

// ---- CUtilsParametersBuffer: text and parser ---------------------------------------------

CUtilsParametersBuffer::~CUtilsParametersBuffer() { UTILS_FREE(m_szSection); }

void CUtilsParametersBuffer::SetBuffer(u8* data, u32 size, u32 key) {
  // The buffer is neither copied nor freed by this class: it must stay alive for as long as
  // lookups are made, and it must be writable because Descramble changes it.
  m_pData = data;
  m_nSize = data ? size : 0;
  // Runs after the pointer and size are set, since it reads both, and before the skip, which
  // depends on m_bScrambled.
  Descramble(key);
  // The size word of a scrambled text is no text: skipping it keeps the first line whole
  // whether or not the writer started the text with a line break.
  const u32 skip = m_bScrambled ? 4 : 0;
  m_pText = m_pData ? m_pData + skip : nullptr;
  m_nTextSize = m_nSize - skip;
}

void CUtilsParametersBuffer::Descramble(u32 key) {
  m_bScrambled = false;
  // The text counts as scrambled only when its first word, read as it stands, equals the whole
  // size. After the XOR that word is size ^ key, which differs from the size, so handing in the
  // same buffer again does not scramble it back.
  if (key == 0 || !m_pData || m_nSize < 4 || UtilsReadU32(m_pData) != m_nSize) return;
  const u8 keyBytes[4] = {static_cast<u8>(key), static_cast<u8>(key >> 8), static_cast<u8>(key >> 16),
                          static_cast<u8>(key >> 24)};
  UtilsXorBuffer(m_pData, m_nSize, keyBytes, 4);
  m_bScrambled = true;
}

// Returns the offset just past the section's line, or 0 when the key is not found; 0 is free for
// that because a section line takes up at least its brackets. In "[A]\nx=1" a search for x in A
// returns 4. With start given, the search begins inside the section and no section line is needed.
u32 CUtilsParametersBuffer::ParseBuffer(const u8* data, u32 size, const wchar* section, const wchar* key,
                                        u32* eqPosition, wchar* line, const u32* start) {
  if (!section || !key || !eqPosition || !line) return 0;
  bool inSection = start != nullptr;
  u32 position = start ? *start : 0;
  u32 sectionStart = position;
  u32 length = 0;
  while (ReadLine(data, size, &position, line, &length)) {
    if (line[0] == u'\n' || line[0] == u'\r') continue;
    if (line[0] == u'[') {
      // The next section ends the search, so a second section of the same name further down is not
      // tried.
      if (inSection) return 0;
      sectionStart = position;
    } else if (!inSection) {
      // An indented section line can match below as well, so the offset is noted for ordinary
      // lines too until the section is found.
      sectionStart = position;
    }
    if (inSection) {
      if (UtilsParamMatchKey(key, line, length, eqPosition)) return sectionStart;
    } else if (UtilsParamMatchSection(section, line, length)) {
      inSection = true;
    }
  }
  return 0;
}

bool CUtilsParametersBuffer::FindValue(const u8* data, u32 size, const wchar* section, const wchar* key,
                                       u32* eqPosition, wchar* line) {
  u32 found = 0;
  // Resuming needs mode 1, a position left by an earlier hit and the same section name; a result
  // of 0 from the comparison is taken as equal.
  const bool resume = m_nSearchMode == 1 && m_nSectionPosition != 0 && m_szSection && section &&
                      UtilsStrEqualW(section, m_szSection) == 0;
  if (resume) found = ParseBuffer(data, size, section, key, eqPosition, line, &m_nSectionPosition);
  // A resumed search that misses is repeated from the top before the key is given up.
  if (!found) found = ParseBuffer(data, size, section, key, eqPosition, line, nullptr);
  // A miss stores 0 here, so the lookup after it scans from the top.
  m_nSectionPosition = found;
  if (found && m_nSearchMode == 1 && !resume) {
    UTILS_FREE(m_szSection);
    // If the copy cannot be made the pointer is null, and the resume test above then simply fails.
    m_szSection = UtilsStrDupW(section, 0);
  }
  return found != 0;
}

// value must hold UTILS_PARAM_LINE_MAX characters and is left unset on false. A key with nothing
// after its "=" is still found, so callers that reject empty text test value[0] themselves.
bool CUtilsParametersBuffer::FindValueText(const wchar* section, const wchar* key, wchar* value) {
  wchar line[UTILS_PARAM_LINE_MAX];
  u32 eqPosition = 0;
  if (!FindValue(m_pText, m_nTextSize, section, key, &eqPosition, line)) return false;
  UtilsParamGetValue(line, eqPosition, value);
  return true;
}

// Reports a section line with a null key and value, and a key line with the section it stands in,
// or null before the first one. The strings live in local buffers reused for later lines, so a
// visitor must copy what it wants to keep. Returning false stops the walk.
void CUtilsParametersBuffer::WalkLines(LineVisitor visitor, void* context) const {
  if (!visitor) return;
  wchar line[UTILS_PARAM_LINE_MAX];
  wchar name[UTILS_PARAM_LINE_MAX];
  wchar section[UTILS_PARAM_LINE_MAX];
  wchar value[UTILS_PARAM_LINE_MAX];
  bool inSection = false;
  u32 position = 0;
  u32 length = 0;
  while (ReadLine(m_pText, m_nTextSize, &position, line, &length)) {
    if (line[0] == u'\n' || line[0] == u'\r') continue;
    NameCopier sectionCopier{name};
    // The copier writes nothing for an empty name, so without this the previous line's name would
    // show through.
    name[0] = 0;
    if (ScanSectionLine(line, length, sectionCopier)) {
      // The section gets its own buffer because name is overwritten by the keys that follow.
      UtilsStrCopyW(section, UTILS_PARAM_LINE_MAX, name);
      inSection = true;
      if (!visitor(context, section, nullptr, nullptr)) return;
      continue;
    }
    NameCopier keyCopier{name};
    name[0] = 0;
    u32 eq = 0;
    if (ScanKeyLine(line, length, &eq, keyCopier)) {
      UtilsParamGetValue(line, eq, value);
      if (!visitor(context, inSection ? section : nullptr, name, value)) return;
    }
  }
}

// ---- CUtilsParametersBuffer: getters -----------------------------------------------------

u8 CUtilsParametersBuffer::GetBool(const wchar* section, const wchar* key, u8 def) {
  wchar value[UTILS_PARAM_LINE_MAX];
  if (!FindValueText(section, key, value) || !value[0]) return def;
  return UtilsStrToLongW(value) != 0 ? 1 : 0;
}

u8 CUtilsParametersBuffer::GetByte(const wchar* section, const wchar* key, u8 def) {
  // Only the low 8 bits are kept: 300 comes back as 44.
  return static_cast<u8>(GetInt(section, key, def));
}

u16 CUtilsParametersBuffer::GetWord(const wchar* section, const wchar* key, u16 def) {
  return static_cast<u16>(GetInt(section, key, def));
}

i32 CUtilsParametersBuffer::GetInt(const wchar* section, const wchar* key, i32 def) {
  wchar value[UTILS_PARAM_LINE_MAX];
  // Text that is not an integer gives the default rather than a partly read number.
  if (!FindValueText(section, key, value) || !UtilsStrIsIntegerW(value)) return def;
  return UtilsStrToLongW(value);
}

u32 CUtilsParametersBuffer::GetHex(const wchar* section, const wchar* key, u32 def) {
  wchar value[UTILS_PARAM_LINE_MAX];
  u32 result = def;
  if (!FindValueText(section, key, value) || !UtilsParamHexToInt(value, &result)) return def;
  return result;
}

f32 CUtilsParametersBuffer::GetFloat(const wchar* section, const wchar* key, f32 def) {
  return static_cast<f32>(GetDouble(section, key, def));
}

f64 CUtilsParametersBuffer::GetDouble(const wchar* section, const wchar* key, f64 def) {
  wchar value[UTILS_PARAM_LINE_MAX];
  if (!FindValueText(section, key, value) || !value[0]) return def;
  return UtilsParamToDouble(value);
}

i32 CUtilsParametersBuffer::GetString(const wchar* section, const wchar* key, const wchar* def, wchar* out,
                                      u32 max) {
  wchar value[UTILS_PARAM_LINE_MAX];
  const bool found = FindValueText(section, key, value);
  // out is filled on both paths. A key that is present but empty gives an empty string, not the
  // default.
  if (out) UtilsStrCopyW(out, max, found ? value : (def ? def : u""));
  return found ? ERR_OK : ERR_FAILED;
}

i32 CUtilsParametersBuffer::GetPath(const wchar* section, const wchar* key, const wchar* def, wchar* out,
                                    u32 max, const wchar* prefix) {
  wchar value[UTILS_PARAM_LINE_MAX];
  // Unlike GetString, an empty value counts as not found here and the default is used.
  const bool found = FindValueText(section, key, value) && value[0];
  const wchar* text = found ? value : def;
  // With neither a value nor a default, out is left as it was.
  if (!text || !text[0] || !out) return found ? ERR_OK : ERR_FAILED;
  // The prefix is put before the default as well. Both texts are arguments and not the format, so
  // a '%' in a path is copied unchanged.
  UtilsSprintf(out, max, u"%s%s", prefix ? prefix : u"", text);
  return found ? ERR_OK : ERR_FAILED;
}
