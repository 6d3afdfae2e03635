// CStringsManager: the localized strings of the current language. It finds which of the 17
// languages have their files, picks one (the kept choice, then the system's language, then the
// first available), loads the language's table followed by its ".commons" table into one
// CStringsRaw, keeps the symbol table of indexed text and the two punctuation sets of text
// layout.
//
// Text modes: mode 2 is indexed text for the charset font (every UTF-16 unit a glyph code,
// files "_strings.<code><kind>.utf8.indexed.ucs2.raw" and a symbols file); any other mode is
// plain UTF-16 text (files "_strings.<code><kind>.utf8.ucs2.raw", identity symbols).
//
// Files are opened through a stream source: in the game, the managed world's OpenStream
// (names relative to the packer for resource modes 1 and 2, full paths otherwise). Without a
// source the manager opens full paths from disk.
#pragma once

#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/RegisterModules.h"

// Opens one resource by name; the manager closes and deletes the stream. externalOnly 2: only
// the external packer when one is open. Null when the resource is missing.
using StringsStreamOpener = CUtilsStream* (*)(void* context, const wchar* name, i32 externalOnly);

constexpr u32 STRINGS_MODE_INDEXED = 2;
constexpr u32 STRINGS_IDENTITY_SYMBOLS = 65535;

class CStringsManager : public CRootObject {
 public:
  // The language starts as the system's (LanguageFromSystem).
  explicit CStringsManager(CSharedInfos* sharedInfos);
  ~CStringsManager() override;

  // Makes the table. ERR_OUT_OF_MEMORY (also in m_nLastError) when it cannot be made.
  virtual i32 Load();
  // Clears and deletes the table, frees the symbol table. 0.
  virtual i32 Release();
  // Marks the languages whose files are present: the commons file, and the language file
  // unless languageFileOptional is set. Plain mode skips the languages that need the charset
  // font. Keeps m_nLanguage when available, else takes the system's, else the first
  // available row (none available: the system's row). 0.
  virtual i32 DetectLanguages(u32 mode, const wchar* folder, u8 languageFileOptional);
  // row (17 keeps the current language) becomes m_nLanguage; then OnRawLanguage into the
  // table. Its result.
  virtual i32 SetLanguage(u32 mode, const wchar* folder, u32 row, u8 commonsOnly, u32 ignored);
  // Mode 2: loads the symbols file "_symbols.utf8.indexed.ucs2.raw" of the folder (ERR_FAILED
  // when missing or damaged; the previous table then stays). Other modes: the identity.
  virtual i32 OnRawSymbols(u32 mode, const wchar* folder);
  // The opening set "«" and the closing set "!?:;,.\"')]}»", in codes for mode 2. 0.
  virtual i32 InitPunctuation(u32 mode);
  // Loads the row's language table (unless commonsOnly) and its commons table into table,
  // language strings first, then the commons (m_nCommonsCount of them). ERR_FAILED when a
  // file is missing or damaged or the two offset widths differ; the table is then unchanged.
  virtual i32 OnRawLanguage(u32 mode, const wchar* folder, u32 row, u8 commonsOnly, CStringsRaw* table);

  // Characters to codes of indexed text, in place (units beyond the table stay).
  void DecodeSymbols(wchar* text) const;
  // Codes back to characters, in place (a code no entry holds stays).
  void EncodeSymbols(wchar* text) const;
  // The code of character c (c itself beyond the table).
  wchar SymbolFor(wchar c) const { return c < m_nSymbolCount ? static_cast<wchar>(m_pSymbols[c]) : c; }

  // The language row of the system's language id (GetSystemDefaultLangID).
  static u32 LanguageFromSystem();
  // The language row of one Windows language id; 0 (English) for any id the table lacks.
  static u32 LanguageFromLangId(u16 id);

  // Where files come from: the resource mode (bits 12-15 of the world's m_nAppFlags) decides
  // how names are made (1 or 2: folder + name; else data path + folder + name); opener opens
  // them (null: disk files).
  void SetStreamSource(u32 resourceMode, StringsStreamOpener opener, void* context);

  CSharedInfos* m_pSharedInfos;
  CStringsRaw* m_pStrings = nullptr;
  u32 m_nCommonsCount = 0;
  u32 m_nLanguage;
  u8 m_abLanguageAvailable[LANGUAGE_COUNT] = {};
  u8 m_nLanguageCount = 0;
  u16* m_pSymbols = nullptr;
  u32 m_nSymbolCount = 0;
  wchar m_szOpeningPunctuation[2] = {};
  wchar m_szClosingPunctuation[13] = {};

 private:
  // The name or path of a file of the folder, as the resource mode wants it.
  void MakePath(wchar* out, u32 capacity, const wchar* folder, const wchar* name) const;
  // The path of the row's table: kind "" or ".commons".
  void MakeTablePath(wchar* out, u32 capacity, u32 mode, const wchar* folder, u32 row, const wchar* kind) const;
  CUtilsStream* Open(const wchar* path, i32 externalOnly) const;
  static void Close(CUtilsStream* stream);
  void FreeSymbols();

  u32 m_nResourceMode = 4;
  StringsStreamOpener m_pfnOpen = nullptr;
  void* m_pOpenContext = nullptr;
};
