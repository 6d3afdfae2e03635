// Parameter sets: read-only access to parameter text, an 8-bit text of section lines
// ("[NAME]") and key lines ("KEY = value"), taken from a block built into the program, from an
// entry of the resource packer or from a file, optionally scrambled with a repeating 4-byte XOR
// key. Every read names a section, a key and a default, and gives the default whenever the key
// is absent or its value does not parse; there are no writes.
//
// Text rules, as the parser reads them:
// - Bytes are widened one to one (zero-extended); a line ends at a NUL, LF or CR byte, or at
//   the end of the text. A line starting with LF or CR is empty and skipped.
// - Section line: optional blanks (tabs, spaces), "[", the name, "]"; blanks before "]" are
//   ignored, anything after "]" too. Names and keys compare exactly (case-sensitive, complete).
// - Key line: the key with blanks ignored anywhere before "=", then "=" and the value. A ";" or
//   "/" before "=" makes the line a comment.
// - Value: everything after "=" less the blanks that directly follow it, up to the line end.
// - A section's key lines run to the next line whose first character is "[". Only the first
//   section of a name is searched, and in it the first matching key.
// - Lines and values longer than UTILS_PARAM_LINE_MAX - 1 characters are cut to that length.
// - Scrambled text: when the set's key is not 0 and the buffer's first u32 (little-endian)
//   equals the buffer size, the buffer is XORed with the key's bytes in memory order; the four
//   bytes of that size word are then not part of the text.
#pragma once

#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/Types.h"

// The key of the program's own scrambled texts (built-in sets and external parameter files).
constexpr u32 UTILS_PARAM_KEY = 0x3C5A9E21;
// Line and value buffers of one lookup, in characters, terminator included.
constexpr u32 UTILS_PARAM_LINE_MAX = 4096;
// Characters of a value taken into a number conversion.
constexpr u32 UTILS_PARAM_NUMBER_MAX = 260;

class CUtilsParameters {
 public:
  CUtilsParameters() = default;
  virtual ~CUtilsParameters() = default;
  CUtilsParameters(const CUtilsParameters&) = delete;
  CUtilsParameters& operator=(const CUtilsParameters&) = delete;

  // Mode 1: a lookup of the same section as the last found one resumes at that section before
  // falling back to a search from the start. Mode 0 (the default) always searches from the start.
  // Returns the mode.
  virtual u32 SetSearchMode(u32 mode);

  // Getters: (section, key, default). Each gives the default when the key is absent.
  // GetBool: a non-empty value whose integer conversion is not 0 (a word is false).
  virtual u8 GetBool(const wchar* section, const wchar* key, u8 def) = 0;
  // GetByte, GetWord, GetInt: a value made only of '+', '-' and digits, converted like the C
  // runtime's string-to-long with a 32-bit long, then cut to 8, 16 or 32 bits; else the default.
  virtual u8 GetByte(const wchar* section, const wchar* key, u8 def) = 0;
  virtual u16 GetWord(const wchar* section, const wchar* key, u16 def) = 0;
  virtual i32 GetInt(const wchar* section, const wchar* key, i32 def) = 0;
  // GetHex: UtilsParamHexToInt of the value; the default when it does not parse.
  virtual u32 GetHex(const wchar* section, const wchar* key, u32 def) = 0;
  // GetFloat, GetDouble: UtilsParamToDouble of a non-empty value.
  virtual f32 GetFloat(const wchar* section, const wchar* key, f32 def) = 0;
  virtual f64 GetDouble(const wchar* section, const wchar* key, f64 def) = 0;
  // Copies the value (even an empty one) to out and answers 0; when the key is absent copies
  // the default (null counts as empty) and answers ERR_FAILED. At most max characters are
  // written, terminator included; nothing when max is 0.
  virtual i32 GetString(const wchar* section, const wchar* key, const wchar* def, wchar* out, u32 max) = 0;
  // A non-empty value: out = prefix + value (the value alone without a prefix), 0. An absent or
  // empty value: out = prefix + default and ERR_FAILED when the default is not empty; else out
  // is left untouched and ERR_FAILED. At most max characters, terminator included.
  virtual i32 GetPath(const wchar* section, const wchar* key, const wchar* def, wchar* out, u32 max,
                      const wchar* prefix) = 0;

  // Parameter sets are read-only: every setter answers ERR_FAILED and changes nothing.
  virtual i32 SetBool(const wchar* section, const wchar* key, u8 value);
  virtual i32 SetByte(const wchar* section, const wchar* key, u8 value);
  virtual i32 SetWord(const wchar* section, const wchar* key, u16 value);
  virtual i32 SetInt(const wchar* section, const wchar* key, i32 value);
  virtual i32 SetHex(const wchar* section, const wchar* key, u32 value);
  virtual i32 SetFloat(const wchar* section, const wchar* key, f32 value);
  virtual i32 SetDouble(const wchar* section, const wchar* key, f64 value);
  virtual i32 SetString(const wchar* section, const wchar* key, const wchar* value);

 protected:
  u32 m_nSearchMode = 0;
};

// A set over a buffer of parameter text. It starts empty: every read gives the default until
// a derived set hands it a buffer.
class CUtilsParametersBuffer : public CUtilsParameters {
 public:
  CUtilsParametersBuffer() = default;
  ~CUtilsParametersBuffer() override;  // frees the cached section name

  u8 GetBool(const wchar* section, const wchar* key, u8 def) override;
  u8 GetByte(const wchar* section, const wchar* key, u8 def) override;
  u16 GetWord(const wchar* section, const wchar* key, u16 def) override;
  i32 GetInt(const wchar* section, const wchar* key, i32 def) override;
  u32 GetHex(const wchar* section, const wchar* key, u32 def) override;
  f32 GetFloat(const wchar* section, const wchar* key, f32 def) override;
  f64 GetDouble(const wchar* section, const wchar* key, f64 def) override;
  i32 GetString(const wchar* section, const wchar* key, const wchar* def, wchar* out, u32 max) override;
  i32 GetPath(const wchar* section, const wchar* key, const wchar* def, wchar* out, u32 max,
              const wchar* prefix) override;

  // Looks the key up in the section of the text (data, size): runs ParseBuffer (in mode 1
  // resuming at the cached section first) and caches the section found. true when found: line
  // (UTILS_PARAM_LINE_MAX characters) holds the key line and *eqPosition the index of its "=".
  virtual bool FindValue(const u8* data, u32 size, const wchar* section, const wchar* key, u32* eqPosition,
                         wchar* line);
  // The parser. start: null to search the whole text, or the position just after the section's
  // header line when the caller is already inside the section. Returns the position just
  // after the section's header line when the key was found (line and *eqPosition then hold
  // the key line), else 0.
  virtual u32 ParseBuffer(const u8* data, u32 size, const wchar* section, const wchar* key, u32* eqPosition,
                          wchar* line, const u32* start);

  // Called for each section line and key line of the text, in order: the section header's
  // name (key null), or the current section's name (null before the first section), the key
  // and the value. Returning false stops the walk. Used to inspect a set.
  using LineVisitor = bool (*)(void* context, const wchar* section, const wchar* key, const wchar* value);
  void WalkLines(LineVisitor visitor, void* context) const;

  // The text as the parser sees it (after descrambling, without the size word).
  const u8* GetText() const { return m_pText; }
  u32 GetTextSize() const { return m_nTextSize; }
  bool IsScrambled() const { return m_bScrambled; }

 protected:
  // Takes the buffer (owned by the derived set), descrambles it with key when it is scrambled
  // and points the parser at its text.
  void SetBuffer(u8* data, u32 size, u32 key);
  // When key is not 0 and the first u32 equals the size: XORs the whole buffer with the key.
  void Descramble(u32 key);

  u8* m_pData = nullptr;
  u32 m_nSize = 0;

 private:
  // Finds the key's line and copies its value into value (UTILS_PARAM_LINE_MAX characters).
  bool FindValueText(const wchar* section, const wchar* key, wchar* value);

  const u8* m_pText = nullptr;
  u32 m_nTextSize = 0;
  bool m_bScrambled = false;
  u32 m_nSectionPosition = 0;
  wchar* m_szSection = nullptr;
};

// A set over a copy of a block built into the program.
class CUtilsParametersStatic : public CUtilsParametersBuffer {
 public:
  // block, size: the text (copied); key: the scrambling key or 0.
  CUtilsParametersStatic(const u8* block, u32 size, u32 key);
  ~CUtilsParametersStatic() override;
};

// A set over one entry of the resource packer.
class CUtilsParametersPacker : public CUtilsParametersBuffer {
 public:
  // Positions the packer on the entry through openPacked and reads the whole entry. The set is
  // empty when the entry is missing, empty or cannot be read whole.
  CUtilsParametersPacker(const wchar* entryName, OpenPackedFunction openPacked, ResPacker* packer, u32 key);
  ~CUtilsParametersPacker() override;
};

// A set over a whole file; a missing or unreadable file gives an empty set.
class CUtilsParametersFile : public CUtilsParametersBuffer {
 public:
  CUtilsParametersFile(const wchar* path, u32 key);
  ~CUtilsParametersFile() override;
};

// true when line (of length characters, its terminator counted) is the header of section:
// optional blanks, "[", the name with blanks ignored, "]". At least 3 characters.
bool UtilsParamMatchSection(const wchar* section, const wchar* line, u32 length);
// true when line is a key line of exactly key (blanks before "=" ignored; ";" or "/" before
// "=" make a comment); *eqPosition receives the index of the "=".
bool UtilsParamMatchKey(const wchar* key, const wchar* line, u32 length, u32* eqPosition);
// Copies the value after the "=" at eqPosition, less the blanks that directly follow it, to
// out (UTILS_PARAM_LINE_MAX characters, terminator included).
void UtilsParamGetValue(const wchar* line, u32 eqPosition, wchar* out);
// The value's first UTILS_PARAM_NUMBER_MAX - 1 characters, narrowed, as the C runtime's atof
// reads them (independent of the locale).
f64 UtilsParamToDouble(const wchar* value);
// Reads a hexadecimal number: an optional "0x" (lower-case x), then one to eight hexadecimal
// digits of either case, most significant first. Eight digits are read and what follows is
// ignored; fewer must end the value. false (out unchanged) when the value does not parse.
bool UtilsParamHexToInt(const wchar* value, u32* out);
