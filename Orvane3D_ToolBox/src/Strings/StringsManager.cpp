/*
 * Loads the strings of one language and the commons that go with it into a single table, and keeps
 * the symbol table that turns indices into characters and back. DetectLanguages probes the files
 * and settles m_nLanguage; SetLanguage then has OnRawLanguage read and join the two files into the
 * table, which Load must have created first. In indexed mode OnRawSymbols has to succeed before
 * InitPunctuation, because decoding goes through m_pSymbols. Streams are obtained and ended
 * through Open and Close, so a source given to SetStreamSource replaces plain files throughout.
 */
#include "Orvane3D_ToolBox/StringsManager.h"

#include <new>

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

// Counted in 16-bit units, not bytes: each path buffer takes 8 KB of stack.
constexpr u32 kPathMax = 4096;

struct LangIdRow {
  u16 id;
  u8 row;
};

// Language ids by row; an id not listed is English (row 0).
constexpr LangIdRow kLangIds[] = {
    {0x000C, 1},  {0x040C, 1},  {0x080C, 1},  {0x0C0C, 1},  {0x100C, 1},  {0x140C, 1},  {0x000A, 2},
    {0x040A, 2},  {0x080A, 2},  {0x0C0A, 2},  {0x100A, 2},  {0x140A, 2},  {0x180A, 2},  {0x1C0A, 2},
    {0x200A, 2},  {0x240A, 2},  {0x280A, 2},  {0x2C0A, 2},  {0x300A, 2},  {0x340A, 2},  {0x380A, 2},
    {0x3C0A, 2},  {0x400A, 2},  {0x440A, 2},  {0x480A, 2},  {0x4C0A, 2},  {0x500A, 2},  {0x0007, 3},
    {0x0407, 3},  {0x0807, 3},  {0x0C07, 3},  {0x1007, 3},  {0x1407, 3},  {0x0010, 4},  {0x0410, 4},
    {0x0810, 4},  {0x0011, 5},  {0x0411, 5},  {0x0004, 6},  {0x0404, 6},  {0x0804, 6},  {0x0C04, 6},
    {0x1004, 6},  {0x0012, 7},  {0x0412, 7},  {0x0019, 8},  {0x0419, 8},  {0x0413, 9},  {0x0816, 10},
    {0x041D, 11}, {0x081D, 11}, {0x0416, 15}, {0x041F, 16},
};

// Thai, Vietnamese and Indonesian are recognised by their primary language whatever the
// sublanguage: the ids a system reports for them (0x041E, 0x042A, 0x0421) carry one.
constexpr LangIdRow kPrimaryLanguages[] = {{0x001E, 12}, {0x002A, 13}, {0x0021, 14}};

constexpr const wchar* kCommonsKind = u".commons";
constexpr const wchar* kSymbolsName = u"_symbols.utf8.indexed.ucs2.raw";

}  // namespace

CStringsManager::CStringsManager(CSharedInfos* sharedInfos)
    : m_pSharedInfos(sharedInfos), m_nLanguage(LanguageFromSystem()) {}

CStringsManager::~CStringsManager() { Release(); }

// The full id is tried first because sublanguages can have different rows: 0x0816 gives 10 but
// 0x0416 gives 15. Only then are the low ten bits compared, so 0x041E & 0x3FF = 0x1E gives 12. An
// id such as 0x0409, found in neither table, gives 0.
u32 CStringsManager::LanguageFromLangId(u16 id) {
  for (const LangIdRow& r : kLangIds) {
    if (r.id == id) return r.row;
  }
  for (const LangIdRow& r : kPrimaryLanguages) {
    if (r.id == (id & 0x3FF)) return r.row;
  }
  return 0;
}

u32 CStringsManager::LanguageFromSystem() { return LanguageFromLangId(GetSystemDefaultLangID()); }

// A null opener puts Open back on plain files. The context is handed to the opener at each call,
// so it must stay valid as long as streams are opened.
void CStringsManager::SetStreamSource(u32 resourceMode, StringsStreamOpener opener, void* context) {
  m_nResourceMode = resourceMode;
  m_pfnOpen = opener;
  m_pOpenContext = context;
}

// A second call keeps the existing table and its strings.
i32 CStringsManager::Load() {
  if (m_pStrings) return 0;
  m_pStrings = new (std::nothrow) CStringsRaw(m_pSharedInfos);
  if (!m_pStrings) {
    if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  return 0;
}

// Can be repeated: the pointers are nulled, so the destructor finds nothing left after an explicit
// Release, and Load can start afresh.
i32 CStringsManager::Release() {
  if (m_pStrings) {
    m_pStrings->Clear();
    delete m_pStrings;
    m_pStrings = nullptr;
  }
  FreeSymbols();
  return 0;
}

void CStringsManager::FreeSymbols() {
  UTILS_FREE(m_pSymbols);
  m_pSymbols = nullptr;
  m_nSymbolCount = 0;
}

// Nothing is put between the parts, so the data path and the folder must bring their own
// separators. Resource modes 1 and 2 leave the data path out.
void CStringsManager::MakePath(wchar* out, u32 capacity, const wchar* folder, const wchar* name) const {
  if (!folder) folder = u"";
  if (m_nResourceMode == 1 || m_nResourceMode == 2) {
    UtilsSprintf(out, capacity, u"%s%s", folder, name);
  } else {
    const wchar* dataPath = m_pSharedInfos ? m_pSharedInfos->m_szDataPath : u"";
    UtilsSprintf(out, capacity, u"%s%s%s", dataPath, folder, name);
  }
}

// The row indexes g_aLanguages unchecked, so it must be below LANGUAGE_COUNT. For a code XX, the
// commons kind and indexed mode, the name is _strings.XX.commons.utf8.indexed.ucs2.raw; an empty
// kind names the language file.
void CStringsManager::MakeTablePath(wchar* out, u32 capacity, u32 mode, const wchar* folder, u32 row,
                                    const wchar* kind) const {
  const wchar* extension = mode == STRINGS_MODE_INDEXED ? u".utf8.indexed.ucs2.raw" : u".utf8.ucs2.raw";
  wchar name[260];
  UtilsSprintf(name, u"_strings.%s%s%s", g_aLanguages[row].szCode, kind, extension);
  MakePath(out, capacity, folder, name);
}

// Gives null on failure, otherwise a stream the caller must hand to Close. The externalOnly value
// reaches a custom opener only; the plain file branch ignores it.
CUtilsStream* CStringsManager::Open(const wchar* path, i32 externalOnly) const {
  if (m_pfnOpen) return m_pfnOpen(m_pOpenContext, path, externalOnly);
  auto* stream = new (std::nothrow) CUtilsStreamFile(UTILS_STREAM_READ, path);
  if (stream && stream->Open() < 0) {
    delete stream;
    return nullptr;
  }
  return stream;
}

// Deletes the stream whatever its source, so a custom opener must return an object made with new
// and give up its ownership.
void CStringsManager::Close(CUtilsStream* stream) {
  if (!stream) return;
  stream->Close();
  delete stream;
}

i32 CStringsManager::DetectLanguages(u32 mode, const wchar* folder, u8 languageFileOptional) {
  for (u8& available : m_abLanguageAvailable) available = 0;
  m_nLanguageCount = 0;
  wchar path[kPathMax];
  for (u32 row = 0; row < LANGUAGE_COUNT; ++row) {
    // Outside indexed mode, rows with the first flag set are never offered, even if their files
    // exist.
    if (mode != STRINGS_MODE_INDEXED && g_aLanguages[row].abFlags[0] != 0) continue;
    MakeTablePath(path, kPathMax, mode, folder, row, u"");
    CUtilsStream* language = Open(path, 2);
    const bool hasLanguage = language != nullptr;
    Close(language);
    MakeTablePath(path, kPathMax, mode, folder, row, kCommonsKind);
    CUtilsStream* commons = Open(path, 2);
    const bool hasCommons = commons != nullptr;
    Close(commons);
    // The commons file is required in every case; the flag only excuses a missing language file.
    if (hasCommons && (hasLanguage || languageFileOptional)) {
      m_abLanguageAvailable[row] = 1;
      ++m_nLanguageCount;
    }
  }

  // The current choice is kept if its files exist, then the system language is tried, then the
  // lowest available row. With no row available, m_nLanguage stays at the system language and the
  // result is still 0, so m_nLanguageCount is what tells.
  if (m_nLanguage < LANGUAGE_COUNT && m_abLanguageAvailable[m_nLanguage]) return 0;
  m_nLanguage = LanguageFromSystem();
  if (m_abLanguageAvailable[m_nLanguage]) return 0;
  for (u32 row = 0; row < LANGUAGE_COUNT; ++row) {
    if (m_abLanguageAvailable[row]) {
      m_nLanguage = row;
      break;
    }
  }
  return 0;
}

// LANGUAGE_NONE loads the current language again, for instance after DetectLanguages has picked
// one.
i32 CStringsManager::SetLanguage(u32 mode, const wchar* folder, u32 row, u8 commonsOnly, u32) {
  if (row != LANGUAGE_NONE) {
    if (row > LANGUAGE_COUNT) return ERR_FAILED;
    m_nLanguage = row;
  }
  return OnRawLanguage(mode, folder, m_nLanguage, commonsOnly, m_pStrings);
}

// The table is changed only at the final Adopt, so every failure before it leaves the old strings
// in use.
i32 CStringsManager::OnRawLanguage(u32 mode, const wchar* folder, u32 row, u8 commonsOnly, CStringsRaw* table) {
  if (!table || row >= LANGUAGE_COUNT) return ERR_FAILED;
  const wchar* logPath = m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr;
  wchar path[kPathMax];
  StringTableFile language;
  if (!commonsOnly) {
    MakeTablePath(path, kPathMax, mode, folder, row, u"");
    CUtilsStream* stream = Open(path, 2);
    if (!stream) {
      UtilsLog(logPath, 0, u"# CStringsManager::OnRawLanguage failed! \"%s\" is missing !!!\n", path);
      return ERR_FAILED;
    }
    const i32 read = ReadStringTable(stream, STRINGS_WIDTHS_1_2, false, &language);
    Close(stream);
    if (read < 0) return ERR_FAILED;
  }

  MakeTablePath(path, kPathMax, mode, folder, row, kCommonsKind);
  CUtilsStream* stream = Open(path, 2);
  if (!stream) {
    UtilsLog(logPath, 0, u"# CSeekwellWorld::OnRawLanguage failed! \"%s\" is missing !!!\n", path);
    language.Free();
    return ERR_FAILED;
  }
  StringTableFile commons;
  const i32 read = ReadStringTable(stream, STRINGS_WIDTHS_1_2, false, &commons);
  Close(stream);
  // The sum is taken in 64 bits so that it cannot wrap before the limit is tested. With
  // commonsOnly no language file was read, so there is no offset width to compare.
  if (read < 0 || (!commonsOnly && language.nOffsetWidth != commons.nOffsetWidth) ||
      u64{language.nTotal} + commons.nTotal > STRINGS_MAX_UNITS) {
    language.Free();
    commons.Free();
    return ERR_FAILED;
  }

  // One block: the language strings, then the commons, whose offsets move up by the
  // language block's length.
  StringTableFile merged;
  merged.nTotal = language.nTotal + commons.nTotal;
  merged.nCount = language.nCount + commons.nCount;
  merged.pText = static_cast<wchar*>(UTILS_ALLOC(merged.nTotal * 2));
  merged.pOffsets = static_cast<u32*>(UTILS_ALLOC(merged.nCount * 4));
  if (!merged.pText || !merged.pOffsets) {
    merged.Free();
    language.Free();
    commons.Free();
    return ERR_FAILED;
  }
  for (u32 i = 0; i < language.nTotal; ++i) merged.pText[i] = language.pText[i];
  for (u32 i = 0; i < commons.nTotal; ++i) merged.pText[language.nTotal + i] = commons.pText[i];
  for (u32 i = 0; i < language.nCount; ++i) merged.pOffsets[i] = language.pOffsets[i];
  // With 3 language strings in 10 units, the commons string 0 at offset 0 becomes string 3 at
  // offset 10. Commons indices therefore start at the language count, and m_nCommonsCount tells
  // how many there are.
  for (u32 i = 0; i < commons.nCount; ++i) merged.pOffsets[language.nCount + i] = commons.pOffsets[i] + language.nTotal;
  table->Adopt(&merged);
  m_nCommonsCount = commons.nCount;
  language.Free();
  commons.Free();
  return 0;
}

// Outside indexed mode no file is needed: each symbol stands for itself, so decoding changes
// nothing. In both modes the old symbols are freed only once the new ones are ready.
i32 CStringsManager::OnRawSymbols(u32 mode, const wchar* folder) {
  if (mode != STRINGS_MODE_INDEXED) {
    auto* identity = static_cast<u16*>(UTILS_ALLOC(STRINGS_IDENTITY_SYMBOLS * 2));
    if (!identity) return ERR_OUT_OF_MEMORY;
    for (u32 c = 0; c < STRINGS_IDENTITY_SYMBOLS; ++c) identity[c] = static_cast<u16>(c);
    FreeSymbols();
    m_pSymbols = identity;
    m_nSymbolCount = STRINGS_IDENTITY_SYMBOLS;
    return 0;
  }
  wchar path[kPathMax];
  MakePath(path, kPathMax, folder, kSymbolsName);
  CUtilsStream* stream = Open(path, 0);
  if (!stream) {
    UtilsLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, 0,
             u"# CStringsManager::OnRawSymbols failed! \"%s\" is missing !!!\n", path);
    return ERR_FAILED;
  }
  u16* symbols = nullptr;
  u32 count = 0;
  const i32 read = ReadSymbolTable(stream, &symbols, &count);
  Close(stream);
  if (read < 0) return ERR_FAILED;
  FreeSymbols();
  m_pSymbols = symbols;
  m_nSymbolCount = count;
  return 0;
}

i32 CStringsManager::InitPunctuation(u32 mode) {
  static constexpr wchar kOpening[] = u"\u00AB";
  static constexpr wchar kClosing[] = u"!?:;,.\"')]}\u00BB";
  static_assert(sizeof kOpening / sizeof(wchar) == 2 && sizeof kClosing / sizeof(wchar) == 13);
  for (u32 i = 0; i < 2; ++i) m_szOpeningPunctuation[i] = kOpening[i];
  for (u32 i = 0; i < 13; ++i) m_szClosingPunctuation[i] = kClosing[i];
  // The literals are treated as symbol indices here and replaced by the characters they stand for.
  // The arrays are refilled from the literals first, so a repeated call does not decode twice.
  if (mode == STRINGS_MODE_INDEXED) {
    DecodeSymbols(m_szOpeningPunctuation);
    DecodeSymbols(m_szClosingPunctuation);
  }
  return 0;
}

// Works in place, one unit for one unit, so the length stays the same. Units at or above the
// symbol count are left as they are.
void CStringsManager::DecodeSymbols(wchar* text) const {
  if (!text) return;
  for (; *text; ++text) {
    if (*text < m_nSymbolCount) *text = static_cast<wchar>(m_pSymbols[*text]);
  }
}

// The reverse search of DecodeSymbols: the lowest matching index wins, and a character without a
// symbol stays unchanged. Each character may scan the whole table.
void CStringsManager::EncodeSymbols(wchar* text) const {
  if (!text) return;
  for (; *text; ++text) {
    for (u32 i = 0; i < m_nSymbolCount; ++i) {
      if (m_pSymbols[i] == *text) {
        *text = static_cast<wchar>(i);
        // Without this stop the new index would be compared with later symbols: if entry 5 holds
        // 65 and entry 9 holds 5, 65 would become 5 and then 9.
        break;
      }
    }
  }
}
