#include "Managers/DragDropManager.h"

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <string>

#include "Kest/ScriptRecords.h"
#include "Kest/ScriptStatus.h"
#include "Managers/ManagerState.h"
#include "Managers/TutoManager.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"

namespace {

// The drop functions run like click functions: an int result and two string arguments (the
// source item's name, then the target's or the item under the release, "" for none).
constexpr u32 DROP_FUNCTION_CONTEXT = 0x1FFFFFDF;
constexpr u32 DROP_FUNCTION_TYPE_WORD = 0x30000441;
// A slide-back lasts 8 frame units.
constexpr f32 DRAG_BACK_STEP = 0.125f;
// Object type of the inventory toolbar, which hears of each completed drop of its items.
constexpr u32 INVENTORY_TOOLBAR_TYPE = 268;
// Source bits a declaration clears (consumed, rotatable, clickable) and sets (draggable,
// drag-and-drop).
constexpr u32 DROPPABLE_CLEAR = ITEM_CONSUMED | ITEM_ROTATABLE | ITEM_CLICKABLE;
constexpr u32 DROPPABLE_SET = ITEM_DRAGGABLE | ITEM_DRAG_AND_DROP;
// Smallest records in the chunk: a free rule is its live byte; a live rule has its byte, six
// words, the reject object and the reject text's length; a target four words and the length.
constexpr u32 FREE_RULE_BYTES = 1;
constexpr u32 LIVE_RULE_BYTES = 1 + 6 * 4 + 4 + 4;
constexpr u32 TARGET_BYTES = 4 * 4 + 4;
// The largest drag offset a saved slide-back may start from, in design units either way: far
// beyond any screen, well within what the item's matrices compute with.
constexpr f32 MAX_BACK_OFFSET = 65536.0f;

CObjectsManager* WorldObjects(CSharedInfos* shared) {
  auto* game = shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
  return game ? game->m_pObjectsManager : nullptr;
}

CObjectsBase* WorldObjectAt(CSharedInfos* shared, u32 objectIndex) {
  CObjectsManager* objects = WorldObjects(shared);
  return objects ? objects->GetObject(objectIndex) : nullptr;
}

ElementInfo* ItemOf(CObjectsBase* object, u32 itemIndex) {
  return object && object->m_pElements && itemIndex < object->m_nElementCount ? object->GetElement(itemIndex) : nullptr;
}

ElementInfo* ItemAt(CSharedInfos* shared, u32 objectIndex, u32 itemIndex) {
  return ItemOf(WorldObjectAt(shared, objectIndex), itemIndex);
}

void SetOutOfMemory(CSharedInfos* shared) {
  if (shared) shared->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
}

// The sliding item's drag offset at that clock: the start offset eased by outSin.
void PlaceAlongSlide(ElementInfo* item, f32 clock, const f32 (&offset)[3]) {
  const f32 ease = std::sin(clock * std::numbers::pi_v<f32> / 2.0f);
  for (int i = 0; i < 3; ++i) item->m_vDragOffset[i] = ease * offset[i];
}

// The slide-back under way as the chunk keeps it after the command list: object and item (-1
// each at rest), the clock and the offset the slide started from.
struct SlideBack {
  i32 object = -1, item = -1;
  f32 clock = 0.0f;
  f32 offset[3] = {0.0f, 0.0f, 0.0f};
};

bool WriteSlideBack(CUtilsStreamChunk* chunk, const SlideBack& slide) {
  return ChunkPut(chunk, slide.object) && ChunkPut(chunk, slide.item) && ChunkPut(chunk, slide.clock) &&
         chunk->Write(slide.offset, 4, 3);
}

// Reads what WriteSlideBack wrote; a chunk that ends with its command list was saved before
// slides were kept, at rest. false for a slide of no item (itemValid), a clock outside 0..1
// or an offset that is no number or beyond MAX_BACK_OFFSET.
template <class ItemValid>
bool ReadSlideBack(CUtilsStreamChunk* chunk, ItemValid itemValid, SlideBack* slide) {
  if (chunk->GetBytesLeft() == 0) return true;
  if (!ChunkGet(chunk, &slide->object) || !ChunkGet(chunk, &slide->item) || !ChunkGet(chunk, &slide->clock) ||
      !chunk->Read(slide->offset, 4, 3))
    return false;
  if (slide->object == -1 && slide->item == -1) return slide->clock == 0.0f;
  for (f32 v : slide->offset) {
    if (!(std::fabs(v) <= MAX_BACK_OFFSET)) return false;
  }
  return slide->object >= 0 && slide->item >= 0 &&
         itemValid(static_cast<u32>(slide->object), static_cast<u32>(slide->item)) && slide->clock > 0.0f &&
         slide->clock <= 1.0f;
}

void FreeTargets(DropTarget* targets, u32 count) {
  for (u32 i = 0; targets && i < count; ++i) UTILS_FREE(targets[i].m_szAcceptFunction);
  UTILS_FREE(targets);
}

void FreeRule(DropRule* rule) {
  FreeTargets(rule->m_pTargets, rule->m_nTargetCount);
  UTILS_FREE(rule->m_szRejectFunction);
  std::memset(rule, 0, sizeof(*rule));
  rule->m_nRule = DROP_RULE_FREE;
}

void FreeRuleArray(DropRule* rules, u32 count) {
  for (u32 i = 0; rules && i < count; ++i) {
    if (rules[i].m_nRule != DROP_RULE_FREE) FreeRule(&rules[i]);
  }
  UTILS_FREE(rules);
}

// A function text: "@object@function" names a function of another object's script, anything
// else one of the source item's object. An object that does not exist keeps the function
// from being stored, so that it never runs in the wrong script. false only for memory.
bool ParseFunction(CSharedInfos* shared, const char* text, i32* object, char** function) {
  *object = -1;
  *function = nullptr;
  if (!text || !*text) return true;
  const char* name = text;
  if (text[0] == '@') {
    if (const char* second = std::strchr(text + 1, '@')) {
      char* objectName = UtilsStrDupA(text + 1, static_cast<u32>(second - text - 1));
      if (!objectName) return false;
      CObjectsManager* objects = WorldObjects(shared);
      const i32 found = objects && *objectName ? objects->FindObjectByName(objectName) : -1;
      UTILS_FREE(objectName);
      if (found < 0) return true;
      *object = found;
      name = second + 1;
      if (!*name) return true;
    }
  }
  *function = UtilsStrDupA(name, 0);
  return *function != nullptr;
}

bool Live(const DropRule& rule) { return rule.m_nRule != DROP_RULE_FREE; }

}  // namespace

CDragDropManager* WorldDragDropManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pDragDropManager : nullptr;
}

CDragDropManager::CDragDropManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CDragDropManager::~CDragDropManager() {
  FreeRules();
  delete m_pCommands;
}

void CDragDropManager::FreeRules() {
  FreeRuleArray(m_pRules, m_nRuleCount);
  m_pRules = nullptr;
  m_nRuleCount = 0;
}

i32 CDragDropManager::Load() {
  return LoadCommandList(m_pSharedInfos, m_pCommands);
}

i32 CDragDropManager::Release() {
  FreeRules();
  m_fBackClock = 0.0f;
  std::memset(m_vBackOffset, 0, sizeof(m_vBackOffset));
  m_nBackObject = -1;
  m_nBackItem = -1;
  ReleaseCommandList(m_pCommands);
  return 0;
}

// ---- Rules ---------------------------------------------------------------------------------------

u32 CDragDropManager::FindRule(u32 objectIndex, u32 itemIndex) const {
  for (u32 i = 0; i < m_nRuleCount; ++i) {
    const DropRule& rule = m_pRules[i];
    if (Live(rule) && rule.m_nObject == objectIndex && rule.m_nItem == itemIndex) return i + 1;
  }
  return 0;
}

const DropRule* CDragDropManager::GetRule(u32 dropRule) const {
  if (dropRule == 0 || dropRule > m_nRuleCount || !Live(m_pRules[dropRule - 1])) return nullptr;
  return &m_pRules[dropRule - 1];
}

i32 CDragDropManager::SetItemDroppable(u32 objectIndex, const char* itemName, const DropTargetItem* targets,
                                       u32 targetCount, const char* commands, const char* accept,
                                       const char* reject) {
  CObjectsBase* object = WorldObjectAt(m_pSharedInfos, objectIndex);
  if (!object || !itemName) return ERR_FAILED;
  const i32 found = object->FindItemByName(itemName);
  if (found < 0 || !ItemOf(object, static_cast<u32>(found))) return ERR_FAILED;
  const u32 item = static_cast<u32>(found);
  if (targetCount && !targets) return ERR_FAILED;
  for (u32 t = 0; t < targetCount; ++t) {
    if (!ItemAt(m_pSharedInfos, targets[t].m_nObject, targets[t].m_nItem)) return ERR_FAILED;
  }

  // The source's own rule is taken over; two objects may have items of the same name, and
  // each keeps its own rule.
  u32 index = FindRule(objectIndex, item);
  if (index) {
    --index;
  } else {
    index = m_nRuleCount;
    for (u32 i = 0; i < m_nRuleCount; ++i) {
      if (!Live(m_pRules[i])) {
        index = i;
        break;
      }
    }
    if (index == m_nRuleCount) {
      auto* grown = static_cast<DropRule*>(UTILS_REALLOC(m_pRules, (u64{m_nRuleCount} + 1) * sizeof(DropRule)));
      if (!grown) {
        SetOutOfMemory(m_pSharedInfos);
        return ERR_OUT_OF_MEMORY;
      }
      m_pRules = grown;
      ++m_nRuleCount;
    }
    std::memset(&m_pRules[index], 0, sizeof(DropRule));
    m_pRules[index].m_nRule = index;
  }

  DropRule* rule = &m_pRules[index];
  rule->m_nObject = objectIndex;
  rule->m_nItem = item;
  rule->m_nRejectObject = -1;
  UTILS_FREE(rule->m_szRejectFunction);
  rule->m_szRejectFunction = nullptr;
  if (!ParseFunction(m_pSharedInfos, reject, &rule->m_nRejectObject, &rule->m_szRejectFunction)) {
    SetOutOfMemory(m_pSharedInfos);
    return ERR_OUT_OF_MEMORY;
  }
  for (u32 t = 0; t < targetCount; ++t) {
    if (!AddTarget(rule, targets[t].m_nObject, targets[t].m_nItem, accept)) {
      SetOutOfMemory(m_pSharedInfos);
      return ERR_OUT_OF_MEMORY;
    }
  }

  // The command words, split like an item list (empty words between commas are skipped); an
  // empty text names no command and is refused like an unknown word.
  if (!commands || !*commands) return ERR_FAILED;
  for (const char* word = commands; *word;) {
    const char* end = std::strchr(word, ',');
    const size_t length = end ? static_cast<size_t>(end - word) : std::strlen(word);
    auto is = [&](const char* name) { return std::strlen(name) == length && std::strncmp(word, name, length) == 0; };
    if (length == 0) {
    } else if (is("consume_src") || is("consume_src_on_or")) {
      rule->m_nConsumeSource = 1;
    } else if (is("consume_src_on_and")) {
      rule->m_nConsumeSource = rule->m_nTargetCount;
    } else if (is("consume_dst")) {
      rule->m_bConsumeTarget = 1;
    } else if (is("none")) {
      rule->m_nConsumeSource = 0;
      rule->m_bConsumeTarget = 0;
    } else {
      return ERR_FAILED;
    }
    word += length + (end ? 1 : 0);
  }

  ElementInfo* source = ItemOf(object, item);
  source->m_nDropRule = index + 1;
  source->m_nState = (source->m_nState & ~DROPPABLE_CLEAR) | DROPPABLE_SET;
  return 0;
}

bool CDragDropManager::AddTarget(DropRule* rule, u32 objectIndex, u32 itemIndex, const char* accept) {
  for (u32 t = 0; t < rule->m_nTargetCount; ++t) {
    DropTarget& target = rule->m_pTargets[t];
    if (target.m_pick.m_nObject == objectIndex && target.m_pick.m_nElement == itemIndex) {
      ++target.m_nUses;
      return true;
    }
  }
  auto* grown = static_cast<DropTarget*>(
      UTILS_REALLOC(rule->m_pTargets, (u64{rule->m_nTargetCount} + 1) * sizeof(DropTarget)));
  if (!grown) return false;
  rule->m_pTargets = grown;
  DropTarget& target = grown[rule->m_nTargetCount];
  std::memset(&target, 0, sizeof(target));
  if (!ParseFunction(m_pSharedInfos, accept, &target.m_nAcceptObject, &target.m_szAcceptFunction)) return false;
  target.m_nUses = 1;
  target.m_pick.m_nObject = objectIndex;
  target.m_pick.m_nElement = itemIndex;
  ++rule->m_nTargetCount;

  if (ElementInfo* item = ItemAt(m_pSharedInfos, objectIndex, itemIndex)) {
    item->m_nState |= ITEM_DROP_TARGET;
    ++item->m_nDropTargetRefs;
    // A step waiting for this target may show now.
    if (item->m_nState & ITEM_TUTO_WAITING) {
      if (CTutoManager* tuto = WorldTutoManager(m_pSharedInfos)) tuto->Refresh();
    }
  }
  return true;
}

i32 CDragDropManager::RemoveRule(u32 dropRule) {
  if (dropRule == 0 || dropRule > m_nRuleCount || !Live(m_pRules[dropRule - 1])) return -1;
  DropRule* rule = &m_pRules[dropRule - 1];
  for (u32 t = 0; t < rule->m_nTargetCount; ++t) {
    const PickRecord& pick = rule->m_pTargets[t].m_pick;
    ElementInfo* item = ItemAt(m_pSharedInfos, pick.m_nObject, pick.m_nElement);
    if (!item) continue;
    if (item->m_nDropTargetRefs <= 1) item->m_nState &= ~static_cast<u32>(ITEM_DROP_TARGET);
    if (item->m_nDropTargetRefs) --item->m_nDropTargetRefs;
  }
  FreeRule(rule);
  return 0;
}

i32 CDragDropManager::AddCommand(const CommandHandle* handle) {
  if (!handle || !m_pCommands) return ERR_FAILED;
  return m_pCommands->Add(*handle);
}

// ---- Drops ---------------------------------------------------------------------------------------

i32 CDragDropManager::RunDropFunction(i32 functionObject, const char* function, u32 sourceObject,
                                      const char* sourceName, const char* otherName) {
  if (!function) return 0;
  CObjectsBase* object = WorldObjectAt(m_pSharedInfos, functionObject < 0 ? sourceObject : static_cast<u32>(functionObject));
  if (!object) return ERR_FAILED;
  // The script may declare the rule again, which frees its function texts: the call keeps a
  // copy of the name.
  const std::string name(function);
  ScriptWord args[3] = {0, ScriptWordFromString(sourceName ? sourceName : ""),
                        ScriptWordFromString(otherName ? otherName : "")};
  const i32 result = object->CallScriptFunction(name.c_str(), DROP_FUNCTION_CONTEXT, 1, args, DROP_FUNCTION_TYPE_WORD);
  return result == SCRIPT_SUSPEND || result >= 0 ? 0 : ERR_FAILED;
}

ElementInfo* CDragDropManager::HitTarget(const DropTarget& target, f32 x, f32 y) {
  CObjectsBase* object = WorldObjectAt(m_pSharedInfos, target.m_pick.m_nObject);
  ElementInfo* item = ItemOf(object, target.m_pick.m_nElement);
  if (!item || !object->m_bModelLoaded || !object->m_bScriptActive || !object->m_bShown || object->m_bHidden) return nullptr;
  if (object->HitTestElement(x, y, target.m_pick.m_nElement, nullptr, 0.0f, -1, nullptr, nullptr) != 0) return nullptr;
  return item;
}

i32 CDragDropManager::TestDrop(f32 x, f32 y, u32 dropRule, u32 sourceObject, u32 sourceItem, DropMatch* match) {
  ElementInfo* source = ItemAt(m_pSharedInfos, sourceObject, sourceItem);
  if (!source) return ERR_FAILED;
  // An item whose rule number is stale (its rule completed and the record reused by another
  // item) has no rule: it goes back.
  const DropRule* rule = GetRule(dropRule);
  if (!rule || rule->m_nObject != sourceObject || rule->m_nItem != sourceItem || !match) {
    StartDragBack(sourceObject, sourceItem);
    return ERR_FAILED;
  }
  const u32 ruleIndex = dropRule - 1;
  const bool moved = source->m_vDragOffset[0] != 0.0f || source->m_vDragOffset[1] != 0.0f;

  for (u32 t = 0; t < rule->m_nTargetCount; ++t) {
    const DropTarget& target = rule->m_pTargets[t];
    const ElementInfo* hit = HitTarget(target, x, y);
    if (!hit) continue;

    // The functions run scripts, which may declare rules and so move the rule array: what
    // they need is taken first.
    const char* targetName = hit->m_szName;
    if (target.m_nUses == 0) {
      if (moved) RunDropFunction(rule->m_nRejectObject, rule->m_szRejectFunction, sourceObject, source->m_szName, targetName);
      StartDragBack(sourceObject, sourceItem);
      return ERR_FAILED;
    }
    match->m_target = target.m_pick;
    match->m_nTarget = t;
    match->m_nRule = ruleIndex;
    const i32 acceptObject = target.m_nAcceptObject;
    const char* acceptFunction = target.m_szAcceptFunction;
    // Every script waiting in "_setItemDroppable" resumes, whatever rule it declared.
    if (m_pCommands) m_pCommands->CompleteAll(0, 0, 0);
    RunDropFunction(acceptObject, acceptFunction, sourceObject, source->m_szName, targetName);
    return 0;
  }

  // No target: the reject function hears of the release and of the item under it, if any
  // (the dragged item itself left out).
  if (moved) {
    const char* underName = "";
    CObjectsManager* objects = WorldObjects(m_pSharedInfos);
    PickRecord under = {OBJECT_NONE, 0, -1, 0.0f, 0.0f, 0.0f};
    if (objects && objects->PickInFocus(x, y, &under, source->m_fRadius, static_cast<i32>(sourceItem), nullptr, nullptr) >= 0) {
      CObjectsBase* owner = objects->GetObject(under.m_nObject);
      if (owner && under.m_nElement < owner->m_nElementCount && owner->GetElement(under.m_nElement)->m_szName)
        underName = owner->GetElement(under.m_nElement)->m_szName;
    }
    RunDropFunction(rule->m_nRejectObject, rule->m_szRejectFunction, sourceObject, source->m_szName, underName);
  }
  StartDragBack(sourceObject, sourceItem);
  return ERR_FAILED;
}

i32 CDragDropManager::ApplyDrop(u32 sourceObject, u32 sourceItem, const DropMatch* match) {
  CObjectsBase* object = WorldObjectAt(m_pSharedInfos, sourceObject);
  ElementInfo* source = ItemOf(object, sourceItem);
  if (!source) return ERR_FAILED;
  // The match must still name a live rule of this item and one of its targets.
  const u32 dropRule = match ? match->m_nRule + 1 : 0;
  DropRule* rule = const_cast<DropRule*>(GetRule(dropRule));
  if (!rule || rule->m_nObject != sourceObject || rule->m_nItem != sourceItem || match->m_nTarget >= rule->m_nTargetCount) {
    StartDragBack(sourceObject, sourceItem);
    return ERR_FAILED;
  }

  // A drop accepted onto the item of the step on show ends the step.
  if (CTutoManager* tuto = TutoInForce(m_pSharedInfos)) {
    const TutoStep& step = tuto->GetShownStep();
    if (step.m_nTargetObject == match->m_target.m_nObject && step.m_nTargetItem == static_cast<i32>(match->m_target.m_nElement))
      tuto->CloseCurrent();
  }

  bool done = true;
  bool consume = false;
  if (ElementInfo* proxy = source->m_nDragProxy >= 0 ? ItemOf(object, static_cast<u32>(source->m_nDragProxy)) : nullptr) {
    std::memset(proxy->m_vDragOffset, 0, sizeof(proxy->m_vDragOffset));
  }
  if (rule->m_nConsumeSource != 0) {
    DropTarget& target = rule->m_pTargets[match->m_nTarget];
    if (target.m_nUses) --target.m_nUses;
    if (target.m_nUses == 0) --rule->m_nConsumeSource;
    if (rule->m_nConsumeSource == 0) consume = true;
    else done = false;
  }
  source->m_nState |= ITEM_LOCKED;
  const bool consumeTarget = rule->m_bConsumeTarget != 0;

  if (done && object->m_nType == INVENTORY_TOOLBAR_TYPE && object->OnItemUsed(sourceItem) < 0) {
    if ((source = ItemOf(object, sourceItem))) {
      std::memset(source->m_vDragOffset, 0, sizeof(source->m_vDragOffset));
      source->m_nState &= ~static_cast<u32>(ITEM_LOCKED);
    }
    return ERR_FAILED;
  }
  if (consumeTarget) {
    const PickRecord& pick = match->m_target;
    CObjectsBase* targetObject = WorldObjectAt(m_pSharedInfos, pick.m_nObject);
    const ElementInfo* targetItem = ItemOf(targetObject, pick.m_nElement);
    if (targetItem && (targetItem->m_nState & ITEM_CLICKABLE) && !(targetItem->m_nState & ITEM_CONSUMED)) {
      targetObject->OnItemClicked(pick.m_nElement);
      if (targetObject->m_ppItemClickedWaiters && pick.m_nElement < targetObject->m_nWaiterArrayCount &&
          targetObject->m_ppItemClickedWaiters[pick.m_nElement]) {
        targetObject->m_ppItemClickedWaiters[pick.m_nElement]->CompleteAll(1, pick.m_nObject, pick.m_nElement);
      }
    }
  }
  if (consume) object->OnItemDragged(sourceItem);
  if (done) {
    // The click may have run scripts that declared rules: the rule is looked up again.
    if (FindRule(sourceObject, sourceItem) == dropRule) RemoveRule(dropRule);
    return 0;
  }
  StartDragBack(sourceObject, sourceItem);
  return ERR_FAILED;
}

// ---- Slide-back ----------------------------------------------------------------------------------

void CDragDropManager::StartDragBack(u32 objectIndex, u32 itemIndex) {
  CancelDrag();
  ElementInfo* item = ItemAt(m_pSharedInfos, objectIndex, itemIndex);
  if (!item) return;
  item->m_nState |= ITEM_LOCKED;
  std::memcpy(m_vBackOffset, item->m_vDragOffset, sizeof(m_vBackOffset));
  m_nBackObject = static_cast<i32>(objectIndex);
  m_nBackItem = static_cast<i32>(itemIndex);
  m_fBackClock = 1.0f;
}

void CDragDropManager::CancelDrag() {
  if (m_nBackItem != -1) {
    if (ElementInfo* item = ItemAt(m_pSharedInfos, static_cast<u32>(m_nBackObject), static_cast<u32>(m_nBackItem))) {
      std::memset(item->m_vDragOffset, 0, sizeof(item->m_vDragOffset));
      item->m_nState &= ~static_cast<u32>(ITEM_LOCKED);
    }
  }
  m_nBackObject = -1;
  m_nBackItem = -1;
  m_fBackClock = 0.0f;
  std::memset(m_vBackOffset, 0, sizeof(m_vBackOffset));
}

bool CDragDropManager::IsSlidingBack(u32 objectIndex, u32 itemIndex) const {
  if (m_nBackItem < 0 || static_cast<u32>(m_nBackObject) != objectIndex || static_cast<u32>(m_nBackItem) != itemIndex) return false;
  return m_vBackOffset[0] != 0.0f || m_vBackOffset[1] != 0.0f || m_vBackOffset[2] != 0.0f;
}

void CDragDropManager::Update() {
  if (!(m_fBackClock > 0.0f)) return;
  const f64 factor = m_pSharedInfos ? m_pSharedInfos->m_dFrameFactor : 1.0;
  m_fBackClock -= static_cast<f32>(factor) * DRAG_BACK_STEP;
  // A clock landing exactly on 0 ends the slide too, or the item would stay locked.
  if (!(m_fBackClock > 0.0f)) {
    CancelDrag();
    return;
  }
  ElementInfo* item = ItemAt(m_pSharedInfos, static_cast<u32>(m_nBackObject), static_cast<u32>(m_nBackItem));
  if (!item) {
    CancelDrag();
    return;
  }
  PlaceAlongSlide(item, m_fBackClock, m_vBackOffset);
}

// ---- Profile chunk -------------------------------------------------------------------------------

i32 CDragDropManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  auto word = [chunk](u32 value) { return chunk->Write(&value, 4, 1); };
  if (!word(m_nRuleCount)) return ERR_FAILED;
  for (u32 i = 0; i < m_nRuleCount; ++i) {
    const DropRule& rule = m_pRules[i];
    const u8 live = Live(rule) ? 1 : 0;
    if (!chunk->Write(&live, 1, 1)) return ERR_FAILED;
    if (!live) continue;
    if (!word(rule.m_nRule) || !word(rule.m_nObject) || !word(rule.m_nItem) || !word(rule.m_nConsumeSource) ||
        !word(rule.m_bConsumeTarget) || !word(rule.m_nTargetCount)) {
      return ERR_FAILED;
    }
    for (u32 t = 0; t < rule.m_nTargetCount; ++t) {
      const DropTarget& target = rule.m_pTargets[t];
      if (!word(target.m_nUses) || !word(target.m_pick.m_nObject) || !word(target.m_pick.m_nElement) ||
          !word(static_cast<u32>(target.m_nAcceptObject)) || !chunk->WriteStringA(target.m_szAcceptFunction, true)) {
        return ERR_FAILED;
      }
    }
    if (!word(static_cast<u32>(rule.m_nRejectObject)) || !chunk->WriteStringA(rule.m_szRejectFunction, true)) {
      return ERR_FAILED;
    }
  }
  if (SaveCommandListState(tree, chunk, m_pCommands) < 0) return ERR_FAILED;
  // A slide under way is kept, not ended: the game saved goes on as the game resumed does.
  SlideBack slide;
  if (m_nBackItem != -1) {
    slide = {m_nBackObject, m_nBackItem, m_fBackClock, {m_vBackOffset[0], m_vBackOffset[1], m_vBackOffset[2]}};
  }
  return WriteSlideBack(chunk, slide) ? 0 : ERR_FAILED;
}

i32 CDragDropManager::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  const u32 length = chunk->GetDataLength();
  CObjectsManager* objects = WorldObjects(m_pSharedInfos);
  // Without an objects manager (the checking tool) only the chunk's own consistency is checked.
  auto itemValid = [&](u32 object, u32 item) {
    if (!objects) return true;
    return ItemOf(objects->GetObject(object), item) != nullptr;
  };
  auto functionObjectValid = [&](u32 object) {
    return object == 0xFFFFFFFF || !objects || object < objects->m_nObjectCount;
  };

  u32 count = 0;
  if (!chunk->Read(&count, 4, 1)) return ERR_FAILED;
  if (u64{count} * FREE_RULE_BYTES > length) return ERR_FAILED;
  DropRule* rules = nullptr;
  if (count) {
    rules = static_cast<DropRule*>(UTILS_CALLOC(count, sizeof(DropRule)));
    if (!rules) {
      SetOutOfMemory(m_pSharedInfos);
      return ERR_OUT_OF_MEMORY;
    }
  }
  for (u32 i = 0; i < count; ++i) rules[i].m_nRule = DROP_RULE_FREE;

  i32 result = 0;
  for (u32 i = 0; i < count && result == 0; ++i) {
    u8 live = 0;
    if (!chunk->Read(&live, 1, 1) || live > 1) {
      result = ERR_FAILED;
      break;
    }
    if (!live) continue;
    DropRule& rule = rules[i];
    u32 words[6] = {};
    if (!chunk->Read(words, 4, 6) || u64{words[5]} * TARGET_BYTES + LIVE_RULE_BYTES > length) {
      result = ERR_FAILED;
      break;
    }
    // A rule is found by its position and its source item: both must hold.
    if (words[0] != i || !itemValid(words[1], words[2])) {
      result = ERR_FAILED;
      break;
    }
    rule.m_nRule = i;
    rule.m_nObject = words[1];
    rule.m_nItem = words[2];
    rule.m_nConsumeSource = words[3];
    rule.m_bConsumeTarget = words[4];
    if (words[5]) {
      rule.m_pTargets = static_cast<DropTarget*>(UTILS_CALLOC(words[5], sizeof(DropTarget)));
      if (!rule.m_pTargets) {
        SetOutOfMemory(m_pSharedInfos);
        result = ERR_OUT_OF_MEMORY;
        break;
      }
    }
    for (u32 t = 0; t < words[5]; ++t) {
      DropTarget& target = rule.m_pTargets[t];
      u32 fields[4] = {};
      if (!chunk->Read(fields, 4, 4) || !itemValid(fields[1], fields[2]) || !functionObjectValid(fields[3]) ||
          !chunk->ReadStringA(&target.m_szAcceptFunction, true)) {
        result = ERR_FAILED;
        break;
      }
      rule.m_nTargetCount = t + 1;
      target.m_nUses = fields[0];
      target.m_pick.m_nObject = fields[1];
      target.m_pick.m_nElement = fields[2];
      target.m_nAcceptObject = static_cast<i32>(fields[3]);
    }
    if (result != 0) break;
    rule.m_nTargetCount = words[5];
    u32 rejectObject = 0;
    if (!chunk->Read(&rejectObject, 4, 1) || !functionObjectValid(rejectObject) ||
        !chunk->ReadStringA(&rule.m_szRejectFunction, true)) {
      result = ERR_FAILED;
      break;
    }
    rule.m_nRejectObject = static_cast<i32>(rejectObject);
  }

  CCommandList* commands = nullptr;
  SlideBack slide;
  if (result == 0) result = ReadCommandListState(m_pSharedInfos, chunk, &commands);
  if (result == 0 && !ReadSlideBack(chunk, itemValid, &slide)) result = ERR_FAILED;
  if (result < 0) {
    delete commands;
    FreeRuleArray(rules, count);
    return result == ERR_OUT_OF_MEMORY ? ERR_OUT_OF_MEMORY : ERR_FAILED;
  }

  // The items' flags come back with the objects' element state: the old rules go without
  // touching them.
  Release();
  m_pRules = rules;
  m_nRuleCount = count;
  m_pCommands = commands;
  if (slide.item != -1) {
    m_nBackObject = slide.object;
    m_nBackItem = slide.item;
    m_fBackClock = slide.clock;
    std::memcpy(m_vBackOffset, slide.offset, sizeof(m_vBackOffset));
    // The item stands where the last step of the slide left it (its record keeps no offset).
    if (ElementInfo* item = ItemAt(m_pSharedInfos, static_cast<u32>(slide.object), static_cast<u32>(slide.item)))
      PlaceAlongSlide(item, m_fBackClock, m_vBackOffset);
  }
  return 0;
}
