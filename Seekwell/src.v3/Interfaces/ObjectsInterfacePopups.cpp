// CObjectsInterfacePopups: the popups interface's parameters, button tests and saved fields.
#include "Interfaces/ObjectsInterfacePopups.h"

#include <cstring>

#include "Kest/ScriptStatus.h"
#include "Managers/SurroundManager.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

namespace {

// All bits set, the value the header gives an unset field. No element count can exceed it, so a
// test against m_nElementCount also turns an unset field away.
constexpr u32 kNoPopupElement = 0xFFFFFFFFu;

// A button switched on loses these state flags and gains ITEM_CLICKABLE.
constexpr u32 kButtonOffFlags = ITEM_CONSUMED | ITEM_DRAGGABLE | ITEM_DRAG_AND_DROP | ITEM_ROTATABLE;

}  // namespace

// Covers an object destroyed without Release; after Release the pointer is null, so the array is
// not freed twice.
CObjectsInterfacePopups::~CObjectsInterfacePopups() { UTILS_FREE(m_pItems); }

i32 CObjectsInterfacePopups::Release() {
  UTILS_FREE(m_pItems);
  m_pItems = nullptr;
  m_nItemCount = 0;
  return CObjectsInterface::Release();
}

// The table holds addresses of this object's own fields, so it is built at each call. Null tells
// LoadEventsFromParam to go on and try the list key.
u32* CObjectsInterfacePopups::ElementField(const char* key) {
  const struct {
    const char* key;
    u32* field;
  } rows[] = {
      {"popup_click_next", &m_nNextButton},     {"popup_click_prev", &m_nPrevButton},
      {"popup_band_up", &m_nBandUp},            {"popup_band_down", &m_nBandDown},
      {"popup_background", &m_nBackground},     {"popup_message_close_button", &m_nCloseButton},
      {"popup_message_item_ref", &m_nItemRef},
  };
  for (const auto& row : rows) {
    if (std::strcmp(key, row.key) == 0) return row.field;
  }
  return nullptr;
}

i32 CObjectsInterfacePopups::LoadEventsFromParam(const char* key, const char* value) {
  if (!key || !value) return ERR_FAILED;
  if (u32* field = ElementField(key)) {
    // A name the object lacks overwrites an earlier good index with the unset value and still
    // answers SCRIPT_DONE; the failure shows only in CheckParameters.
    const i32 element = FindItemByName(value);
    *field = element < 0 ? kNoPopupElement : static_cast<u32>(element);
    return SCRIPT_DONE;
  }
  if (std::strcmp(key, "popup_message_items") != 0) return ERR_FAILED;
  // One more than the number of commas, the most names the list can hold: "lamp, key,rope" gives
  // 3. Unknown names leave some of the room unused.
  u32 room = 1;
  for (const char* c = value; *c; ++c) room += *c == ',' ? 1 : 0;
  auto* items = static_cast<u32*>(UTILS_ALLOC(room * sizeof(u32)));
  if (!items) {
    m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  u32 count = 0;
  // Names are passed with a length because they are not terminated inside the list. "lamp, key"
  // gives "lamp" with 4, then "key" with 3 once the comma and the spaces after it are skipped; a
  // space before a comma stays part of the name.
  for (const char* token = value;;) {
    const char* end = std::strchr(token, ',');
    const u32 length = static_cast<u32>(end ? end - token : std::strlen(token));
    const i32 element = FindItemByName(token, length);
    if (element >= 0 && count < room) items[count++] = static_cast<u32>(element);
    if (!end) break;
    token = end + 1;
    while (*token == ' ') ++token;
  }
  // The old array goes only when the new one is filled, so running out of memory leaves the
  // previous list in use.
  UTILS_FREE(m_pItems);
  m_pItems = items;
  m_nItemCount = count;
  return SCRIPT_DONE;
}

i32 CObjectsInterfacePopups::CheckParameters() {
  for (u32 field : {m_nBackground, m_nPrevButton, m_nNextButton, m_nBandUp, m_nBandDown, m_nCloseButton, m_nItemRef}) {
    if (field == kNoPopupElement) return ERR_FAILED;
  }
  // A list in which no name was known has a count of 0 and is refused here, not when it is parsed.
  return m_nItemCount == 0 ? ERR_FAILED : 0;
}

u32 CObjectsInterfacePopups::HitTestButtons(f32 x, f32 y, u32 unused, u8 playSound) {
  (void)unused;
  PickRecord pick = {kNoPopupElement, kNoPopupElement, -1, 0.0f, 0.0f, 0.0f};
  if (PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) < 0) return POPUP_BUTTON_NONE;
  // The record filled at the release point is tested again at the press point: pressing elsewhere
  // and letting go over a button counts as no button.
  if (HitTestPick(m_pSharedInfos->m_fMouseDownX, m_pSharedInfos->m_fMouseDownY, &pick) < 0) return POPUP_BUTTON_NONE;
  u32 button = POPUP_BUTTON_NONE;
  if (pick.m_nElement == m_nNextButton) {
    button = POPUP_BUTTON_NEXT;
  } else if (pick.m_nElement == m_nPrevButton) {
    button = POPUP_BUTTON_PREVIOUS;
  } else if (pick.m_nElement == m_nCloseButton) {
    button = POPUP_BUTTON_CLOSE;
  }
  // An unset button field holds the same value the pick starts with, so the index is checked
  // against the count before GetElement uses it.
  if (button != POPUP_BUTTON_NONE && playSound && pick.m_nElement < m_nElementCount) {
    if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) {
      const u32 sound = GetElement(pick.m_nElement)->m_nClickSound;
      if (sound != 0) {
        sounds->PlayItemClickSound(m_nIndex, sound);
      } else {
        sounds->PlayDefaultClickSound();
      }
    }
  }
  return button;
}

i32 CObjectsInterfacePopups::EnableButtons(bool previousOn, bool nextOn, bool closeOn) {
  const struct {
    u32 element;
    bool on;
  } buttons[] = {{m_nPrevButton, previousOn}, {m_nNextButton, nextOn}, {m_nCloseButton, closeOn}};
  for (const auto& button : buttons) {
    // Skips unset buttons too, as their index is above any count.
    if (button.element >= m_nElementCount || !m_pElements) continue;
    ElementInfo* element = GetElement(button.element);
    if (button.on) {
      element->m_nState = (element->m_nState & ~kButtonOffFlags) | ITEM_CLICKABLE;
    } else {
      // Only ITEM_CONSUMED is added and ITEM_CLICKABLE stays as it was; switching on clears the
      // former again.
      element->m_nState |= ITEM_CONSUMED;
    }
  }
  return 0;
}

i32 CObjectsInterfacePopups::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  (void)tree;
  // LoadState reads these words by position: seven elements, then the item count as the eighth. A
  // change of order here must be made in its targets array as well.
  const u32 fields[] = {m_nBackground, m_nPrevButton, m_nNextButton, m_nBandUp,
                        m_nBandDown,   m_nCloseButton, m_nItemRef,   m_nItemCount};
  if (!chunk->Write(fields, 4, 8)) return ERR_FAILED;
  if (m_nItemCount && !chunk->Write(m_pItems, 4, m_nItemCount)) return ERR_FAILED;
  return 0;
}

// The fields and items are read into locals and checked before any of this class's members change;
// the base state has been loaded by then.
i32 CObjectsInterfacePopups::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  if (const i32 base = CObjectsInterface::LoadState(chunk); base < 0) return base;
  u32 fields[8];
  if (!chunk->Read(fields, 4, 8)) return ERR_FAILED;
  for (u32 i = 0; i < 7; ++i) {
    if (!IsElementOrNone(fields[i])) return ERR_FAILED;
  }
  // The byte size is worked out in 64 bits: in 32 bits a count of 0x40000001 would wrap round to 4
  // and pass the test.
  const u32 count = fields[7];
  // The count is bounded by the bytes the chunk can still hold before anything is allocated.
  if (u64{count} * 4 > chunk->GetDataLength()) return ERR_FAILED;
  u32* items = nullptr;
  if (count) {
    items = static_cast<u32*>(UTILS_ALLOC(count * sizeof(u32)));
    if (!items) {
      m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
      return ERR_OUT_OF_MEMORY;
    }
    bool valid = chunk->Read(items, 4, count);
    // Unlike the seven fields, a list entry may not be unset, since parsing never stores an
    // unknown name.
    for (u32 i = 0; valid && i < count; ++i) valid = items[i] < m_nElementCount;
    if (!valid) {
      UTILS_FREE(items);
      return ERR_FAILED;
    }
  }
  // Nothing can fail from here on. The member takes over the new array, which is null when the
  // count is 0.
  UTILS_FREE(m_pItems);
  m_pItems = items;
  m_nItemCount = count;
  u32* targets[] = {&m_nBackground, &m_nPrevButton, &m_nNextButton, &m_nBandUp, &m_nBandDown, &m_nCloseButton, &m_nItemRef};
  for (u32 i = 0; i < 7; ++i) *targets[i] = fields[i];
  return 0;
}
