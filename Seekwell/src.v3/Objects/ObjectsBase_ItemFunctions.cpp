// CObjectsBase: the script functions for item state, fades and texts.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Managers/EffectManager.h"
#include "Managers/FadeManager.h"
#include "Objects/ItemFunctionSupport.h"
#include "Managers/ExtraTextManager.h"
#include "Objects/ItemListIterator.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// The hint may pick an item with this state bit.
constexpr u32 ITEM_HINTABLE = 0x100;

// Restarts the shared pulse of an object whose item of the pulse kind was shown.
void RestartPulseFor(const ListedItem& listed) {
  if (listed.item->m_nEffectKind != EFFECT_KIND_PULSE) return;
  CEffectManager* effects = listed.object->m_pEffects;
  if (effects && effects->GetPulseCount() > 0) effects->RestartPulse();
}

// Starts the fade of one listed item. The request names the item's own object: an item of
// another object is faded there, not in the calling object.
void StartFade(CFadeManager* fades, const ListedItem& listed, u32 flags) {
  listed.object->StopElementFade(listed.element);
  ElementInfo* item = listed.object->GetElement(listed.element);
  item->m_nFadeHandle = fades->AddFade(flags, fades->m_fDefaultFadeSeconds, listed.object->m_nIndex, listed.element);
}

// "0x" and eight hexadecimal digits; anything else gives 0.
u32 ParseHexColor(const char* text) {
  if (std::strlen(text) != 10 || text[0] != '0' || text[1] != 'x') return 0;
  u32 value = 0;
  for (u32 i = 2; i < 10; ++i) {
    const char c = text[i];
    u32 digit;
    if (c >= '0' && c <= '9') digit = static_cast<u32>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<u32>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<u32>(c - 'A' + 10);
    else return 0;
    value = (value << 4) | digit;
  }
  return value;
}

}  // namespace

// ---- Visibility at once ----

i32 CObjectsBase::setItemsShow(ScriptHostCall* call) {
  WalkItemList(this, ScriptArgText(call, 0), [](const ListedItem& listed) {
    listed.object->StopElementFade(listed.element);
    listed.item->m_nState &= ~ITEM_HIDDEN;
    listed.item->m_fAlpha = 1.0f;
    RestartPulseFor(listed);
    return 0;
  });
  return SCRIPT_DONE;
}

i32 CObjectsBase::setItemsHide(ScriptHostCall* call) {
  WalkItemList(this, ScriptArgText(call, 0), [](const ListedItem& listed) {
    listed.object->StopElementFade(listed.element);
    listed.item->m_nState |= ITEM_HIDDEN;
    listed.item->m_fAlpha = 0.0f;
    return 0;
  });
  return SCRIPT_DONE;
}

i32 CObjectsBase::setItemsInvert(ScriptHostCall* call) {
  WalkItemList(this, ScriptArgText(call, 0), [](const ListedItem& listed) {
    listed.object->StopElementFade(listed.element);
    listed.item->m_nState ^= ITEM_HIDDEN;
    const bool shown = !(listed.item->m_nState & ITEM_HIDDEN);
    listed.item->m_fAlpha = shown ? 1.0f : 0.0f;
    if (shown) RestartPulseFor(listed);
    return 0;
  });
  return SCRIPT_DONE;
}

i32 CObjectsBase::setItemsConsumed(ScriptHostCall* call) {
  WalkItemList(this, ScriptArgText(call, 0), [](const ListedItem& listed) {
    listed.item->m_nState |= ITEM_CONSUMED;
    return 0;
  });
  return SCRIPT_DONE;
}

i32 CObjectsBase::setItemsLocked(ScriptHostCall* call) {
  WalkItemList(this, ScriptArgText(call, 0), [](const ListedItem& listed) {
    listed.item->m_nState |= ITEM_LOCKED;
    return 0;
  });
  return SCRIPT_DONE;
}

i32 CObjectsBase::setItemsUnlocked(ScriptHostCall* call) {
  WalkItemList(this, ScriptArgText(call, 0), [](const ListedItem& listed) {
    listed.item->m_nState &= ~ITEM_LOCKED;
    return 0;
  });
  return SCRIPT_DONE;
}

// ---- Fades ----

namespace {

// The fades of a list. ownOnly: an item of another object stops the walk with ERR_FAILED
// (the items before it keep fading); keepAsClickFade: the flags also become each item's click fade.
// pulse: a shown item of the pulse kind restarts its object's pulse once the walk is done.
i32 StartItemFades(CObjectsBase* self, const char* list, u32 flags, bool ownOnly, bool keepAsClickFade, bool pulse) {
  CFadeManager* fades = WorldFadeManager(self->m_pSharedInfos);
  if (!fades) return ERR_FAILED;
  std::vector<ListedItem> shown;
  const i32 result = WalkItemList(self, list, [&](const ListedItem& listed) {
    if (ownOnly && listed.object != self) return ERR_FAILED;
    StartFade(fades, listed, flags);
    if (keepAsClickFade) listed.item->m_nFadeSpec = flags;
    if (pulse) shown.push_back(listed);
    return 0;
  });
  if (result < 0) return ERR_FAILED;
  for (const ListedItem& listed : shown) RestartPulseFor(listed);
  return 0;
}

}  // namespace

i32 CObjectsBase::setItemsFade(ScriptHostCall* call) {
  const u32 flags = CFadeManager::GetFadeFlags(ScriptArgText(call, 1));
  if (flags == 0) return ERR_FAILED;
  return StartItemFades(this, ScriptArgText(call, 0), flags, false, false, false) < 0 ? ERR_FAILED : SCRIPT_DONE;
}

i32 CObjectsBase::_setItemsFade(ScriptHostCall* call) {
  const u32 flags = CFadeManager::GetFadeFlags(ScriptArgText(call, 1));
  if (flags == 0) return ERR_FAILED;
  if (StartItemFades(this, ScriptArgText(call, 0), flags, false, true, false) < 0) return ERR_FAILED;
  return WaitForFades(this, call);
}

i32 CObjectsBase::_setItemsShow(ScriptHostCall* call) {
  if (StartItemFades(this, ScriptArgText(call, 0), FADE_SHOW, true, false, true) < 0) return ERR_FAILED;
  return WaitForFades(this, call);
}

i32 CObjectsBase::_setItemsHide(ScriptHostCall* call) {
  if (StartItemFades(this, ScriptArgText(call, 0), FADE_HIDE, true, false, false) < 0) return ERR_FAILED;
  return WaitForFades(this, call);
}

i32 CObjectsBase::_setItemsInvert(ScriptHostCall* call) {
  if (StartItemFades(this, ScriptArgText(call, 0), FADE_INVERT, true, false, true) < 0) return ERR_FAILED;
  return WaitForFades(this, call);
}

// ---- Flags, counts and groups ----

i32 CObjectsBase::setItemsHintable(ScriptHostCall* call) {
  const bool enable = ScriptArgU32(call, 1) != 0;
  const i32 result = WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    if (listed.object != this) return ERR_FAILED;
    if (enable) listed.item->m_nState |= ITEM_HINTABLE;
    else listed.item->m_nState &= ~ITEM_HINTABLE;
    return 0;
  });
  return result < 0 ? ERR_FAILED : SCRIPT_DONE;
}

i32 CObjectsBase::getItemsCount(ScriptHostCall* call) {
  // A restriction both tested and required must be set; one only tested ("showed") must be
  // clear. "showed,consumed" counts the consumed items that are not hidden.
  u32 tested = 0, required = 0;
  const char* cursor = ScriptArgText(call, 1);
  ListToken word;
  bool any = false;
  while (ItemListNextToken(&cursor, &word)) {
    any = true;
    if (ListTokenIs(word, "consumed")) {
      tested |= ITEM_CONSUMED;
      required |= ITEM_CONSUMED;
    } else if (ListTokenIs(word, "hidden")) {
      tested |= ITEM_HIDDEN;
      required |= ITEM_HIDDEN;
    } else if (ListTokenIs(word, "showed")) {
      tested |= ITEM_HIDDEN;
    } else if (!ListTokenIs(word, "none")) {
      return ERR_FAILED;
    }
  }
  // No restriction at all is not "none".
  if (!any) return ERR_FAILED;
  // "hidden" with "showed" asks for both; "hidden" wins, as the required bit is never cleared.
  u32 total = 0, matching = 0;
  const i32 result = WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    if (listed.object != this) return ERR_FAILED;
    ++total;
    if (MatchesRestrictions(listed.item->m_nState, tested, required)) ++matching;
    return 0;
  });
  if (result < 0) return ERR_FAILED;
  const char* op = ScriptArgText(call, 2);
  u32 value;
  if (std::strcmp(op, "count") == 0) value = matching;
  else if (std::strcmp(op, "or") == 0) value = matching > 0 && total > 0 ? 1 : 0;
  else if (std::strcmp(op, "and") == 0) value = matching == total && total > 0 ? 1 : 0;
  else return ERR_FAILED;
  ScriptSetResultLong(call, value);
  return SCRIPT_DONE;
}

i32 CObjectsBase::setItemGroup(ScriptHostCall* call) {
  i32 owner = -1;
  WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    if (listed.object == this) owner = static_cast<i32>(listed.element);
    return WALK_STOP;
  });
  if (owner < 0) return ERR_FAILED;
  ElementInfo* ownerItem = GetElement(static_cast<u32>(owner));

  std::vector<u32> members;
  const i32 result = WalkItemList(this, ScriptArgText(call, 1), [&](const ListedItem& listed) {
    if (listed.object != this) return ERR_FAILED;
    members.push_back(listed.element);
    return 0;
  });
  if (result < 0) return ERR_FAILED;
  // A member of another item's group cannot join: the call fails and nothing changes. Members
  // of the owner's own group may stay in the new one.
  auto inOwnGroup = [&](u32 element) {
    for (u32 i = 0; i < ownerItem->m_nGroupCount; ++i) {
      if (ownerItem->m_pGroup[i] == element) return true;
    }
    return false;
  };
  for (u32 element : members) {
    if (GetElement(element)->m_bGrouped && !inOwnGroup(element)) return ERR_FAILED;
  }
  u32* group = nullptr;
  if (!members.empty()) {
    group = static_cast<u32*>(UTILS_ALLOC(static_cast<u32>(members.size() * sizeof(u32))));
    if (!group) return ERR_FAILED;
    std::memcpy(group, members.data(), members.size() * sizeof(u32));
  }
  for (u32 i = 0; i < ownerItem->m_nGroupCount; ++i) {
    if (ownerItem->m_pGroup[i] < m_nElementCount) GetElement(ownerItem->m_pGroup[i])->m_bGrouped = 0;
  }
  UTILS_FREE(ownerItem->m_pGroup);
  ownerItem->m_pGroup = group;
  ownerItem->m_nGroupCount = static_cast<u32>(members.size());
  for (u32 element : members) GetElement(element)->m_bGrouped = 1;
  return SCRIPT_DONE;
}

// ---- Texts and scores ----

i32 CObjectsBase::setItemsText(ScriptHostCall* call) {
  const char* name = ScriptArgText(call, 1);
  // A named text is one of the extra texts; an empty name is no text.
  i32 text = -1;
  if (name[0] != 0) {
    CExtraTextManager* texts = WorldExtraTextManager(m_pSharedInfos);
    text = texts ? texts->FindText(name) : -1;
    if (text < 0) return ERR_FAILED;
  }
  WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    listed.item->m_nTextId = text;
    return 0;
  });
  return SCRIPT_DONE;
}

i32 CObjectsBase::setItemTextScore(ScriptHostCall* call) {
  ListedItem first{};
  WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    first = listed;
    return WALK_STOP;
  });
  if (!first.object) return SCRIPT_DONE;
  // -1 is "no score yet" and counts as 0; the arithmetic is done wide and kept within the
  // range of the score, so no script value can overflow it.
  const i64 score = first.item->m_nNumberValue == -1 ? 0 : first.item->m_nNumberValue;
  const f32 raw = ScriptArgF32(call, 2);
  const i64 value = std::isfinite(raw) ? static_cast<i64>(std::fmax(-2147483647.0, std::fmin(2147483647.0, std::trunc(raw)))) : 0;
  const char* op = ScriptArgText(call, 1);
  i64 next;
  if (op[0] == 0 || std::strcmp(op, "add_score") == 0) next = score + value;
  else if (std::strcmp(op, "mul_score") == 0) next = score * value;
  else next = value;
  if (next > std::numeric_limits<i32>::max()) next = std::numeric_limits<i32>::max();
  if (next < -std::numeric_limits<i32>::max()) next = -std::numeric_limits<i32>::max();
  first.item->m_nNumberValue = static_cast<i32>(next);
  return first.object->SetElementNumber(first.element, static_cast<i32>(next), ScriptArgF32(call, 3)) < 0 ? ERR_FAILED
                                                                                                            : SCRIPT_DONE;
}

i32 CObjectsBase::_setItemTextScore(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

i32 CObjectsBase::setItemsTextColor(ScriptHostCall* call) {
  const char* text = ScriptArgText(call, 1);
  const bool clear = text[0] == 0 || std::strcmp(text, "default") == 0;
  const u32 color = clear ? 0 : ParseHexColor(text);
  WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    listed.item->m_nTextColor = color;
    listed.item->m_bTextColor = clear ? 0 : 1;
    return 0;
  });
  return SCRIPT_DONE;
}
