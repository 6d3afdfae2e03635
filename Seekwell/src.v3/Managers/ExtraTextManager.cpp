// CExtraTextManager: the extra-text names of the popup groups file and the button sprite.
#include "Managers/ExtraTextManager.h"

#include <cstring>
#include <new>

#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr const wchar* kExtraTextSection = u"EXTRA_TEXT";
constexpr u32 kBodyVersion = 20;
constexpr u32 kExtraTextCreationFlags = 0x28011;
constexpr u32 kExtraTextRenderFlags = 0x20c29;
constexpr u32 kRenderFlagButtons = 0x400;
// The smallest record: its length word and its value word.
constexpr u32 kMinRecordBytes = 8;
constexpr const wchar* kInvalidConstruction = u"Invalid construction,\na new construction must be made";

// Quarter of the texture each entry shows: {u left, v top}; each quarter is half wide and high.
constexpr f32 kQuarters[EXTRA_TEXT_BUTTON_COUNT][2] = {{0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}};

// On a short read *out keeps its former value, so callers must test the result before using it.
bool ReadStreamU32(CUtilsStream* stream, u32* out) {
  u8 bytes[4];
  if (!stream->Read(bytes, 1, 4)) return false;
  *out = UtilsReadU32(bytes);
  return true;
}

// The names go before the array, which holds the only pointers to them. After a failed read the
// count covers records that were never filled; their names are null because the array was
// allocated zeroed.
void FreeTextRecords(ExtraTextRecord* records, u32 count) {
  if (!records) return;
  for (u32 i = 0; i < count; ++i) UTILS_FREE(records[i].m_szName);
  UTILS_FREE(records);
}

}  // namespace

CExtraTextManager* WorldExtraTextManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pExtraTextManager : nullptr;
}

u32 ItemTextBase(const CExtraTextManager* texts) {
  // The unset base 0xFFFFFFFF must not reach an addition: text 5 plus that value would wrap to 4.
  // It is replaced by 0.
  return texts && texts->m_nExtraTextBase != 0xFFFFFFFFu ? texts->m_nExtraTextBase : 0;
}

CExtraTextManager::CExtraTextManager(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}

// Release leaves null pointers and a count of 0, so running it here after an explicit Release
// frees nothing twice.
CExtraTextManager::~CExtraTextManager() { Release(); }

i32 CExtraTextManager::Load() {
  CSharedInfos* s = m_pSharedInfos;
  CUtilsParameters* app = s->m_pParametersApp;
  // Both sizes must be known before BuildButtons, which writes them into the vertices. Changing
  // the members later has no effect on the sprite until it is built again.
  m_fButtonWidth = static_cast<f32>(static_cast<u32>(app ? app->GetInt(kExtraTextSection, u"EXTRA_TEXT_BUTTONS_SIZE_WIDTH", 64) : 64));
  m_fButtonHeight =
      static_cast<f32>(static_cast<u32>(app ? app->GetInt(kExtraTextSection, u"EXTRA_TEXT_BUTTONS_SIZE_HEIGHT", 64) : 64));
  if (BuildButtons() < 0) return ERR_FAILED;
  // The buttons are scaled down like the popup pictures; the shift goes back to 0 whatever the
  // load gave.
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  s->m_nTextureShift = ex ? ex->m_nScreenTextureShift : 0;
  const i32 loaded = AutoLoad3DObjectTextureFromParam(world ? ResourceModeTextures(world->m_nAppFlags) : 0, m_pButtons,
                                                      1, 0x52, 0, kExtraTextSection, u"EXTRA_TEXT_TEXTURE_FILE_NAME",
                                                      u"extra_text_buttons.png", app, s);
  s->m_nTextureShift = 0;
  return loaded < 0 ? ERR_FAILED : 0;
}

// Four quads centred on the origin, each showing one quarter of the texture.
i32 CExtraTextManager::BuildButtons() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine) return ERR_FAILED;
  // A repeated Load gives the former sprite back to the engine before making the new one.
  if (m_pButtons) engine->ReleaseObject(m_pButtons);
  m_pButtons = engine->CreateObject(kExtraTextCreationFlags, kExtraTextRenderFlags);
  if (!m_pButtons) return ERR_FAILED;
  // Four corners for each of the four buttons make 16 vertices, and the same number of indices.
  const u32 vertices = 4 * EXTRA_TEXT_BUTTON_COUNT;
  if (m_pButtons->InitConstruct(EXTRA_TEXT_BUTTON_COUNT, vertices, vertices) < 0) return ERR_FAILED;
  m_pButtons->LockIndices();
  // The default size of 64 puts the corners at -32 and 32, so DrawButton's position is the middle
  // of the button.
  const f32 hw = m_fButtonWidth * 0.5f, hh = m_fButtonHeight * 0.5f;
  for (u32 k = 0; k < EXTRA_TEXT_BUTTON_COUNT; ++k) {
    const f32 u = kQuarters[k][0], v = kQuarters[k][1];
    const u32 first = 4 * k;
    // The corners run in the zigzag order that a triangle strip needs: two at -hh, then two at
    // +hh, left before right. For entry 2 the quarter starts at (0, 0.5), so vertices 8 to 11 span
    // u 0 to 0.5 and v 0.5 to 1.
    m_pButtons->SetVertex(first + 0, -hw, -hh, 0.0f, 0xFFFFFFFF, u, v);
    m_pButtons->SetVertex(first + 1, hw, -hh, 0.0f, 0xFFFFFFFF, u + 0.5f, v);
    m_pButtons->SetVertex(first + 2, -hw, hh, 0.0f, 0xFFFFFFFF, u, v + 0.5f);
    m_pButtons->SetVertex(first + 3, hw, hh, 0.0f, 0xFFFFFFFF, u + 0.5f, v + 0.5f);
    // Indices and vertices share the same numbering, so one start value serves for both ranges;
    // the four indices give two triangles.
    m_pButtons->SetEntry(k, first, 4, first, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
    m_pButtons->SetIndexSequence(first, 4);
  }
  m_pButtons->Update(1);
  return 0;
}

i32 CExtraTextManager::Release() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  // Without an engine the sprite pointer is just dropped, but the names are still freed.
  if (engine && m_pButtons) engine->ReleaseObject(m_pButtons);
  m_pButtons = nullptr;
  FreeExtraTexts();
  return 0;
}

void CExtraTextManager::FreeExtraTexts() {
  FreeTextRecords(m_pExtraTexts, m_nExtraTextCount);
  m_pExtraTexts = nullptr;
  m_nExtraTextCount = 0;
}

i32 CExtraTextManager::LoadExtraTexts() {
  CSharedInfos* s = m_pSharedInfos;
  CObjectsManager* objects = nullptr;
  auto* game = dynamic_cast<CSeekwellWorld*>(s->m_pWorld);
  if (game) objects = game->m_pObjectsManager;
  if (!objects || objects->m_nObjectCount == 0) {
    s->m_nLastError = static_cast<u32>(EXTRA_TEXTS_NOT_READY);
    return EXTRA_TEXTS_NOT_READY;
  }
  // The item texts of every object come first in the string table.
  u32 base = 2;
  // The base is one more than the highest element id, and at least 2. Objects whose highest ids
  // are 40 and 17 give 41; negative ids and missing objects are passed over.
  for (u32 i = 0; i < objects->m_nObjectCount; ++i) {
    const CObjectsBase* object = objects->GetObject(i);
    if (!object || object->m_nMaxElementId < 0) continue;
    const u32 id = static_cast<u32>(object->m_nMaxElementId);
    if (id >= base) base = id + 1;
  }
  // Set before the file is opened, so item texts keep a valid base even when the popup file is
  // missing.
  m_nExtraTextBase = base;

  const wchar* path = u"groups/_popups_groups.raw";
  // game cannot be null here, since the objects manager tested above was taken from it.
  const u8 mode = ResourceModeStreams(game->m_nAppFlags);
  // In these two modes the name is used without the data path; in the others the path goes in
  // front.
  if (mode == RESOURCE_MEMORY || mode == RESOURCE_PACKER) {
    UtilsSprintf(s->m_szPathBuffer, u"%s", path);
  } else {
    UtilsSprintf(s->m_szPathBuffer, u"%s%s", s->m_szDataPath, path);
  }
  CUtilsStream* stream = game->OpenRawStream(s->m_szPathBuffer, POPUPS_GROUPS_VERSION, game->m_szRawSignatureA, 0);
  if (!stream) {
    // Like the construction loader's own line, passed with the log off: a game without popup
    // texts is a game like any other.
    UtilsLog(s->m_szLogPath, 0, u"# CExtraTextManager::LoadExtraTexts failed! missing file \"%s\"\n", s->m_szPathBuffer);
    // A missing file still counts as loaded and gives 0, so the caller does not take it for an
    // error.
    m_bExtraTextsLoaded = 1;
    return 0;
  }
  const i32 result = ReadExtraTexts(stream);
  // The stream belongs to this method and is closed and deleted whether or not the body was
  // accepted.
  stream->Close();
  delete stream;
  return result;
}

i32 CExtraTextManager::ReadExtraTexts(CUtilsStream* stream) {
  CSharedInfos* s = m_pSharedInfos;
  u32 version = 0, count = 0;
  if (!stream || !ReadStreamU32(stream, &version)) return ERR_FAILED;
  if (version != kBodyVersion) {
    UtilsStrCopyW(s->m_szLastError, 260, kInvalidConstruction);
    return ERR_FAILED;
  }
  if (!ReadStreamU32(stream, &count)) return ERR_FAILED;
  // Every record takes at least its two words: a count the body cannot hold is refused before
  // anything is allocated for it.
  if (static_cast<u64>(count) * kMinRecordBytes > stream->GetBytesLeft()) return ERR_FAILED;
  ExtraTextRecord* records = nullptr;
  if (count) {
    records = static_cast<ExtraTextRecord*>(UTILS_CALLOC(count, sizeof(ExtraTextRecord)));
    if (!records) {
      s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
  }
  i32 result = 0;
  // The loop ends at the first error. The length is limited to 4096 before anything is allocated
  // for it, so a name takes at most 4097 bytes with its terminator; an empty name skips the read
  // and holds just the terminator.
  for (u32 i = 0; i < count && result == 0; ++i) {
    u32 length = 0;
    if (!ReadStreamU32(stream, &length)) {
      result = ERR_FAILED;
    } else if (length > EXTRA_TEXT_NAME_MAX) {
      result = ERR_INVALID_DATA;
    } else if (length > stream->GetBytesLeft()) {
      result = ERR_FAILED;
    } else if (!(records[i].m_szName = static_cast<char*>(UTILS_ALLOC(length + 1)))) {
      s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      result = ERR_OUT_OF_MEMORY;
    } else if (length && !stream->Read(records[i].m_szName, 1, length)) {
      result = ERR_FAILED;
    } else {
      records[i].m_szName[length] = 0;
      if (!ReadStreamU32(stream, &records[i].m_nValue)) result = ERR_FAILED;
    }
  }
  // Nothing follows the records in a sound file.
  if (result == 0) {
    const u64 left = stream->GetBytesLeft();
    // UINT64_MAX is not taken for trailing bytes; as the largest value it also passes the size
    // tests above.
    if (left != UINT64_MAX && left != 0) result = ERR_INVALID_DATA;
  }
  if (result < 0) {
    FreeTextRecords(records, count);
    return result;
  }
  // The former names are freed only once the new table is complete, so a failed read leaves the
  // manager as it was.
  FreeExtraTexts();
  m_pExtraTexts = records;
  m_nExtraTextCount = count;
  m_bExtraTextsLoaded = 1;
  return 0;
}

void CExtraTextManager::DrawButton(u32 entry, const f32* position, u32 alpha, bool flag) {
  if (!m_pButtons || entry >= EXTRA_TEXT_BUTTON_COUNT || !position) return;
  // The sprite is created with this bit set and the last line sets it again, so it is cleared just
  // for the one draw that asks for it.
  if (flag) {
    m_pButtons->m_nRenderFlags |= kRenderFlagButtons;
  } else {
    m_pButtons->m_nRenderFlags &= ~kRenderFlagButtons;
  }
  // Without the extended infos the sprite keeps the matrix it already has.
  if (const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx) m_pButtons->SetMatrix(ex->m_mUiScale);
  m_pButtons->SetPosition(position[0], position[1], position[2]);
  m_pButtons->SetAlpha(alpha);
  m_pButtons->RenderEntry(entry);
  m_pButtons->m_nRenderFlags |= kRenderFlagButtons;
}

// Searches in file order, so the first of two equal names wins. The result is the position in the
// file, not the string-table index: position 3 with a base of 41 is string 44, as GetStringIndex
// computes. A null name in the table ends the search.
i32 CExtraTextManager::FindText(const char* name) {
  if (!name || !m_pExtraTexts) return -1;
  for (u32 i = 0; i < m_nExtraTextCount; ++i) {
    const char* candidate = m_pExtraTexts[i].m_szName;
    if (!candidate) return -1;
    if (std::strcmp(candidate, name) == 0) return static_cast<i32>(i);
  }
  return -1;
}
