// CObjectsInterfaceToolbarItemsList: the check-mark sprite, and the names of the displayed list
// with their fades and check marks.
#include <algorithm>
#include <string>

#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"
#include "Managers/ExtraTextManager.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kSpriteCreationFlags = 0x28011;
constexpr u32 kSpriteRenderFlags = 0x20C29;
// Names fade in and out by this much per frame unit.
constexpr f32 kItemsListFadeStep = 0.05f;
// Texts are drawn centred on their cell.
constexpr u32 kCentred = TEXT_CENTER_X | TEXT_CENTER_Y;

// A value truncated to a colour byte; anything out of range or not a number is brought into
// 0..255.
u32 ByteOf(f32 value) {
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255u : static_cast<u32>(value);
}

// An opacity 0..1 as a colour's alpha byte.
u32 SpriteAlphaByte(f32 alpha) { return ByteOf(alpha * 255.0f); }

// The two triangles of the sprite: corner signs of (x, y) for each of the six vertices.
constexpr f32 kCorners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}};

}  // namespace

CObjectsInterfaceToolbarItemsList::~CObjectsInterfaceToolbarItemsList() {
  if (C3DEngine* engine = m_pCheckSprite ? EngineOf(m_pSharedInfos) : nullptr) engine->ReleaseObject(m_pCheckSprite);
  m_pCheckSprite = nullptr;
}

i32 CObjectsInterfaceToolbarItemsList::Release() {
  m_records.clear();
  ClearTick();
  m_nDisplayedObject = 0xFFFFFFFFu;
  if (C3DEngine* engine = m_pCheckSprite ? EngineOf(m_pSharedInfos) : nullptr) engine->ReleaseObject(m_pCheckSprite);
  m_pCheckSprite = nullptr;
  return CObjectsInterface::Release();
}

i32 CObjectsInterfaceToolbarItemsList::Load() {
  if (CObjectsInterface::Load() < 0) return ERR_FAILED;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine) return ERR_FAILED;
  if (m_pCheckSprite) engine->ReleaseObject(m_pCheckSprite);
  m_pCheckSprite = engine->CreateObject(kSpriteCreationFlags, kSpriteRenderFlags);
  if (!m_pCheckSprite || m_pCheckSprite->InitConstruct(1, 6, 6) < 0) return ERR_FAILED;
  m_pCheckSprite->LockIndices();
  for (u32 v = 0; v < 6; ++v) m_pCheckSprite->SetVertex(v, 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f);
  m_pCheckSprite->SetEntry(0, 0, 6, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 0, -1);
  m_pCheckSprite->ResetIndices();
  m_pCheckSprite->SetIndexSequence(0, 6);
  m_pCheckSprite->Update(1);
  return 0;
}

i32 CObjectsInterfaceToolbarItemsList::CheckParameters() {
  if (CObjectsInterfaceToolbar::CheckParameters() < 0 || m_nCheckMark >= m_nElementCount) return ERR_FAILED;
  if (!m_pCheckSprite) return 0;
  // The sprite repeats the check mark's picture: the texture coordinates of its quad when it is
  // drawn as one (two triangles), its size either way.
  const ElementInfo* mark = GetElement(m_nCheckMark);
  const f32 w = mark->m_fWidth * 0.5f, h = mark->m_fHeight * 0.5f;
  vec2 uvMin = {0.0f, 0.0f}, uvMax = {1.0f, 1.0f};
  if (m_pMesh && m_nCheckMark < m_pMesh->m_nEntryCount) {
    u32 primitives = 0;
    m_pMesh->GetEntryFields(m_nCheckMark, nullptr, nullptr, nullptr, nullptr, &primitives, nullptr, nullptr, nullptr);
    if (primitives == 2) m_pMesh->GetEntryUVBounds(m_nCheckMark, &uvMin, &uvMax);
  }
  m_pCheckSprite->LockIndices();
  for (u32 v = 0; v < 6; ++v) {
    const f32 sx = kCorners[v][0], sy = kCorners[v][1];
    m_pCheckSprite->SetVertex(v, sx * w, sy * h, 0.0f, 0xFFFFFFFFu, sx < 0 ? uvMin.x : uvMax.x,
                              sy < 0 ? uvMin.y : uvMax.y);
  }
  m_pCheckSprite->Update(1);
  return 0;
}

void CObjectsInterfaceToolbarItemsList::Draw() {
  CObjectsBase::Draw();
  ToolbarItemsListRecord* record = GetRecord(m_nDisplayedObject);
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  // A list that could not be laid out (nothing listed) has no page to show.
  if (!record || !ex || record->m_nCurrentPage >= record->m_pages.size()) return;
  vec3 base;
  GetObjectPosition(&base);
  base.x *= ex->m_xfFit[2];
  base.y *= ex->m_xfFit[3];
  const ToolbarItemsPage& page = record->m_pages[record->m_nCurrentPage];
  for (u32 i = 0; i < page.m_positions.size(); ++i) DrawPosition(record, page, i, base);
}

void CObjectsInterfaceToolbarItemsList::DrawPosition(ToolbarItemsListRecord* record, const ToolbarItemsPage& page,
                                                     u32 index, const vec3& base) {
  auto* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  CObjectsBase* owner = ObjectOf(record->m_nObject);
  const u32 p = page.m_nFirst + index;
  if (p >= record->m_order.size() || record->m_order[p] >= record->m_entries.size() || !owner || !owner->m_pElements) {
    return;
  }
  const u32 entryIndex = record->m_order[p];
  ToolbarItemEntry* entry = &record->m_entries[entryIndex];
  if (entry->m_nItem >= owner->m_nElementCount) return;
  const ElementInfo* item = owner->GetElement(entry->m_nItem);
  const bool checkMark = m_nCheckMark < m_nElementCount;

  // Fades: a name coming in, or going out to make room for the next waiting one.
  f32 alpha = 1.0f;
  if (!record->Pages()) {
    const f32 step = static_cast<f32>(m_pSharedInfos->m_dFrameFactor) * kItemsListFadeStep;
    if (entry->m_nState == ENTRY_APPEARING) {
      entry->m_fAlpha += step;
      if (entry->m_fAlpha > 1.0f) entry->m_nState = ENTRY_SHOWN, entry->m_fAlpha = 1.0f;
      alpha = entry->m_fAlpha;
    } else if (entry->m_nState == ENTRY_VANISHING) {
      entry->m_fAlpha -= step;
      if (entry->m_fAlpha < 0.0f) {
        PickListEntry(record, p);
        ClearTick();
        entry->m_nState = ENTRY_FOUND;
        entry->m_fAlpha = 0.0f;
      }
      alpha = entry->m_fAlpha;
    }
  }
  const vec3 at = {base.x + page.m_positions[index].x, base.y + page.m_positions[index].y,
                   base.z + page.m_positions[index].z};

  if (world && world->m_pFont && ex) {
    std::u16string text;
    if (entry->m_nState == ENTRY_FOUND && !checkMark) {
      text = u"---";
    } else {
      if (entry->m_nRemaining > 1) {
        wchar prefix[32];
        UtilsSprintf(prefix, 32, u"%d x ", static_cast<i32>(std::min<u32>(entry->m_nRemaining, 0x7FFFFFFF)));
        text = prefix;
      }
      const CStringsManager* strings = world->m_pStringsManager;
      CStringsRaw* table = strings ? strings->m_pStrings : nullptr;
      if (item->m_nTextId >= 0) {
        // The item's text is one of the extra texts, as its caption draws it; the level strings
        // come before the commons in the table.
        const u32 first = ItemTextBase(WorldExtraTextManager(m_pSharedInfos));
        const u32 count = table ? table->GetCount() : 0;
        const u32 commons = strings && strings->m_nCommonsCount <= count ? strings->m_nCommonsCount : 0;
        const u64 id = u64{first} + static_cast<u32>(item->m_nTextId);
        text += id < count - commons ? table->Get(static_cast<u32>(id)) : u"MISSING STRING !!!";
      } else {
        for (const char* c = item->m_szName; c && *c; ++c) text += static_cast<wchar>(static_cast<u8>(*c));
      }
    }
    if (world->m_pFont->m_nType == FONT_TYPE_CHARSET && world->m_pStringsManager) {
      world->m_pStringsManager->DecodeSymbols(text.data());
    }
    f32 w = ex->m_fonts.toolbarSize.fWidth * ex->m_fTextScale, h = ex->m_fonts.toolbarSize.fHeight * ex->m_fTextScale;
    vec3 extent = {0.0f, 0.0f, 0.0f};
    world->m_pFont->MeasureText(&extent, text.c_str(), w, h);
    if (extent.x > page.m_fCellWidth && extent.x > 0.0f) {
      const f32 shrink = page.m_fCellWidth / extent.x;
      w *= shrink;
      h *= shrink;
    }
    u32 colour = (item->m_nState & ITEM_DROP_TARGET) ? ex->m_fonts.nToolbarDroppableColor : ex->m_fonts.nToolbarColor;
    if (entry->m_nState != ENTRY_FOUND && item->m_bTextColor) colour = item->m_nTextColor;
    colour = (colour & 0xFFFFFFu) | SpriteAlphaByte(alpha) << 24;
    vec3 end;
    world->m_pFont->DrawText(&end, text.c_str(), at.x, at.y, at.z, kCentred, colour, w, h, nullptr, nullptr, 0);
  }

  // A found name carries the check mark: the playing one under the tick, a still copy elsewhere.
  if (!checkMark || (entry->m_nState != ENTRY_VANISHING && entry->m_nState != ENTRY_FOUND)) return;
  if (m_nTickObject == m_nDisplayedObject && m_nTickPosition == p) {
    ElementInfo* mark = GetElement(m_nCheckMark);
    mark->m_mFinal[12] = at.x;
    mark->m_mFinal[13] = at.y;
    mark->m_mFinal[14] = at.z;
    CObjectsBase::DrawElement(m_nCheckMark);
  } else {
    DrawCheckSprite(at, alpha);
  }
}

void CObjectsInterfaceToolbarItemsList::DrawCheckSprite(const vec3& at, f32 alpha) {
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  if (!m_pCheckSprite || !math) return;
  const ElementInfo* mark = GetElement(m_nCheckMark);
  f32 matrix[16];
  math->Identity(matrix);
  matrix[12] = at.x, matrix[13] = at.y, matrix[14] = at.z;
  math->Multiply(matrix, matrix, GetElementViewMatrix(m_nCheckMark));
  m_pCheckSprite->SetColor(mark->m_nColor);
  m_pCheckSprite->SetAlpha(ByteOf(static_cast<f32>(mark->m_nColor >> 24) * alpha));
  // The picture is the check mark's own, taken for this draw only: the model may be unloaded
  // and its textures freed between frames.
  m_pCheckSprite->SetEntryTexture(m_pMesh ? m_pMesh->GetEntryTexture(m_nCheckMark, 0) : nullptr, 0, 0);
  m_pCheckSprite->SetMatrixPointer(matrix);
  m_pCheckSprite->RenderEntry(0);
  m_pCheckSprite->ResetMatrixPointer();
  m_pCheckSprite->SetEntryTexture(nullptr, 0, 0);
}
