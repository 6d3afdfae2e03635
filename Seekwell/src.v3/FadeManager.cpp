/*
 * Runs item fades: AddFade turns a flag word into an immediate state change, a change of drawing
 * order, or a timed ease kept in a slot array. Update steps the stored eases, and StopSlot ends
 * and deletes those that report their end. A handle is the slot index plus one, so 0 means that no
 * ease is held. m_nActive has to match the number of filled slots, because Update completes the
 * waiting commands only when it is zero. SaveState and LoadState keep empty slots in place, so
 * handles mean the same after a load.
 */
#include "FadeManager.h"

#include <cstring>
#include <new>

#include "DragInertia.h"
#include "FadeItemEase.h"
#include "ItemEase.h"
#include "ObjectsBase.h"
#include "ObjectsManager.h"
#include "Orvane3D/3DEngine.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "SeekwellWorld.h"
#include "TransitionFadeItemEase.h"
#include "VelocityFadeItemEase.h"
#include "VelocityLoopedFadeItemEase.h"

namespace {

struct FadeName {
  const char* name;
  u32 flags;
};

// A force_ row is its plain counterpart plus FADE_FORCE, which makes AddFade set the end state at
// once and return 0 instead of starting an ease.
constexpr FadeName kItemFades[] = {
    {"none", 0},
    {"fade_show", FADE_SHOW},
    {"force_show", FADE_SHOW | FADE_FORCE},
    {"fade_hide", FADE_HIDE},
    {"force_hide", FADE_HIDE | FADE_FORCE},
    {"fade_invert", FADE_INVERT},
    {"force_invert", FADE_INVERT | FADE_FORCE},
    {"fade_transition", FADE_TRANSITION},
};

// Rows may combine bits: fade_hide_velocity carries both FADE_VELOCITY and FADE_HIDE, and AddFade
// relies on testing the velocity bit first.
constexpr FadeName kDragFades[] = {
    {"none", 0},
    {"fade_hide", FADE_HIDE},
    {"force_hide", FADE_HIDE | FADE_FORCE},
    {"fade_velocity", FADE_VELOCITY},
    {"fade_hide_velocity", FADE_VELOCITY | FADE_HIDE},
    {"fade_velocity_looped_x", FADE_VELOCITY | FADE_ALONG_X | FADE_LOOPED},
    {"fade_velocity_looped_y", FADE_VELOCITY | FADE_ALONG_Y | FADE_LOOPED},
    {"superposition", FADE_SUPERPOSITION},
};

// The whole name must match, case included. An unknown name gives 0, the same as "none" and as a
// null name.
template <size_t N>
u32 FindFlags(const FadeName (&table)[N], const char* name) {
  if (!name) return 0;
  for (const FadeName& row : table) {
    if (std::strcmp(row.name, name) == 0) return row.flags;
  }
  return 0;
}

// The drag inertia whose release velocity and friction the velocity fades take: the objects
// manager's. Without one a thrown item slides from rest.
const CDragInertia* WorldDragInertia(CSharedInfos* shared) {
  auto* game = shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
  return game && game->m_pObjectsManager ? game->m_pObjectsManager->m_pDragInertia : nullptr;
}

// The hidden bit and the alpha are changed together so that both describe one state; AddFade reads
// the bit, not the alpha, to choose the direction of an invert.
void ShowAtOnce(ElementInfo* element) {
  element->m_nState &= ~static_cast<u32>(ITEM_HIDDEN);
  element->m_fAlpha = 1.0f;
}

void HideAtOnce(ElementInfo* element) {
  element->m_nState |= ITEM_HIDDEN;
  element->m_fAlpha = 0.0f;
}

// The engine's answer is read as a result code, where 0 means supported. Without an engine the
// answer is no, and AddFade falls back to a plain hide.
bool ShadersSupported(CSharedInfos* shared) {
  C3DEngine* engine = EngineOf(shared);
  return engine && engine->IsShaderSupported() == 0;
}

// An ease of a saved kind with the placeholder values that its record then overwrites; null
// for a kind that has no ease or when memory runs out.
CItemEase* MakePlaceholderEase(CSharedInfos* shared, u32 kind) {
  const f32 rest[2] = {0.0f, 0.0f};
  switch (kind) {
    case FADE_EASE_FADE:
      return new (std::nothrow) CFadeItemEase(shared, kind, 0, 0, 1.0f, 0);
    case FADE_EASE_VELOCITY:
      return new (std::nothrow) CVelocityFadeItemEase(shared, kind, 0, 0, 1.0f, 0, rest, 0.0f);
    case FADE_EASE_VELOCITY_LOOPED:
      return new (std::nothrow) CVelocityLoopedFadeItemEase(shared, kind, 0, 0, 1.0f, rest, 0.0f, 0);
    case FADE_EASE_TRANSITION:
      return new (std::nothrow) CTransitionFadeItemEase(shared, kind, 0, 0, 1.0f);
    // LoadState skips empty slots and refuses kinds above FADE_EASE_TRANSITION before calling, and
    // it reports a null from here as out of memory.
    default:
      return nullptr;
  }
}

// Deletes the eases of a slot array without stopping them, then the array.
void DeleteSlots(CItemEase** slots, u32 count) {
  // Deleting a null pointer does nothing, so empty slots need no test.
  for (u32 i = 0; i < count; ++i) delete slots[i];
  UTILS_FREE(slots);
}

// The number of objects an ease may name; 0 when there is no objects manager to ask.
u32 ObjectLimit(CSharedInfos* shared) {
  auto* game = shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
  return game && game->m_pObjectsManager ? game->m_pObjectsManager->m_nObjectCount : 0;
}

void SetOutOfMemory(CSharedInfos* shared) {
  if (shared) shared->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
}

}  // namespace

CFadeManager* WorldFadeManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pFadeManager : nullptr;
}

CFadeManager::CFadeManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CFadeManager::~CFadeManager() {
  // The objects may be gone by now: the eases are deleted without touching their items.
  DeleteSlots(m_ppFades, m_nSlots);
  delete m_pCommands;
}

// May be called again: an existing command list is kept and only loaded anew. Without application
// parameters the two settings keep the values they had.
i32 CFadeManager::Load() {
  CUtilsParameters* app = m_pSharedInfos ? m_pSharedInfos->m_pParametersApp : nullptr;
  if (app) {
    m_fDefaultFadeSeconds = app->GetFloat(u"TRANSITIONS", u"DEFAULT_FADE_SECONDS", 0.5f);
    // This is a factor, although its key speaks of seconds: with 2.0, a request for a 0.5 second
    // transition reaches the ease as 1.0.
    m_fTransitionRatio = app->GetFloat(u"TRANSITIONS", u"DEFAULT_TRANSITION_RATIO_SECONDS", 2.0f);
  }
  if (!m_pCommands) m_pCommands = new (std::nothrow) CCommandList(m_pSharedInfos);
  if (!m_pCommands) {
    SetOutOfMemory(m_pSharedInfos);
    return ERR_OUT_OF_MEMORY;
  }
  return m_pCommands->Load() < 0 ? ERR_FAILED : 0;
}

// The fades are stopped first, while the slot array and the command list still exist for whatever
// their ends set off. The members are then cleared, so the destructor finds nothing to free twice.
i32 CFadeManager::Release() {
  RemoveAll();
  UTILS_FREE(m_ppFades);
  m_ppFades = nullptr;
  m_nSlots = 0;
  m_nActive = 0;
  if (m_pCommands) {
    m_pCommands->Release();
    delete m_pCommands;
    m_pCommands = nullptr;
  }
  return 0;
}

// Slot i must be filled: the ease is used without a test and the count goes down by one.
void CFadeManager::StopSlot(u32 i) {
  // The slot is emptied before the ease stops, so that whatever its end sets off sees the
  // manager without it.
  CItemEase* ease = m_ppFades[i];
  m_ppFades[i] = nullptr;
  --m_nActive;
  // The ease is reached through the local pointer, since a fade started during Stop could take
  // slot i or move the array in StoreFade.
  ease->Stop();
  delete ease;
}

void CFadeManager::RemoveAll() {
  for (u32 i = 0; i < m_nSlots; ++i) {
    if (m_ppFades[i]) StopSlot(i);
  }
  m_nActive = 0;
}

// A negative result from an ease's Update marks its end. The array and its size are read again on
// each pass, so they may change while an ease is being stepped or stopped.
void CFadeManager::Update() {
  for (u32 i = 0; i < m_nSlots; ++i) {
    if (m_ppFades[i] && m_ppFades[i]->Update() < 0) StopSlot(i);
  }
  // This runs on each call that finds no fade, not just when the last one ends, so a command added
  // while nothing fades is completed by the next Update.
  if (m_nActive == 0 && m_pCommands) m_pCommands->CompleteAll(0, 0, 0);
}

// A handle that names no running fade is not an error. Slots are reused, so a handle kept after
// its fade has ended may name a later one.
i32 CFadeManager::Remove(u32 handle) {
  if (handle == 0 || handle > m_nSlots || !m_ppFades[handle - 1]) return 0;
  StopSlot(handle - 1);
  return 0;
}

// The manager keeps ownership, and the pointer is good only until the slot is stopped. An emptied
// slot gives null, like a handle out of range.
CItemEase* CFadeManager::GetFade(u32 handle) {
  if (handle == 0 || handle > m_nSlots) return nullptr;
  return m_ppFades[handle - 1];
}

// Needs Load first, which creates the command list.
i32 CFadeManager::AddCommand(const CommandHandle* handle) {
  if (!handle || !m_pCommands) return ERR_FAILED;
  return m_pCommands->Add(*handle);
}

u32 CFadeManager::GetFadeFlags(const char* name) { return FindFlags(kItemFades, name); }

u32 CFadeManager::GetDragFadeFlags(const char* name) { return FindFlags(kDragFades, name); }

// Takes the first action whose bit is found, in the order show, velocity, hide, superposition,
// transition, after an invert has been resolved. The result is a handle only when an ease was
// stored; 0 covers failure as well as work that was finished at once.
u32 CFadeManager::AddFade(u32 flags, f32 seconds, u32 objectIndex, u32 elementIndex) {
  ElementInfo* element = FindEaseElement(m_pSharedInfos, objectIndex, elementIndex);
  if (!element) return 0;
  const bool force = (flags & FADE_FORCE) != 0;

  if (flags & FADE_INVERT) {
    const bool hidden = (element->m_nState & ITEM_HIDDEN) != 0;
    if (force) {
      if (hidden) ShowAtOnce(element);
      else HideAtOnce(element);
      return 0;
    }
    // Invert becomes a plain direction and the other bits stay: a hidden item gets FADE_SHOW, a
    // visible one FADE_HIDE, and the branches below need no case for it.
    flags = (flags & ~static_cast<u32>(FADE_INVERT)) | (hidden ? FADE_SHOW : FADE_HIDE);
  }

  CItemEase* ease = nullptr;
  if (flags & FADE_SHOW) {
    if (force) {
      ShowAtOnce(element);
      return 0;
    }
    ease = new (std::nothrow) CFadeItemEase(m_pSharedInfos, FADE_EASE_FADE, objectIndex, elementIndex, seconds, 1);
  } else if (flags & FADE_VELOCITY) {
    // This branch has to come before the one for FADE_HIDE, or fade_hide_velocity would end up as
    // a plain hide.
    const CDragInertia* inertia = WorldDragInertia(m_pSharedInfos);
    const f32 rest[2] = {0.0f, 0.0f};
    const f32* velocity = inertia ? inertia->GetVelocity() : rest;
    const f32 friction = inertia ? inertia->DRAGGING_SPEED_DEC_RATIO : 0.0f;
    if (flags & (FADE_ALONG_X | FADE_ALONG_Y)) {
      // Axis 0 is x and 1 is y; x wins if both bits are set.
      const u8 axis = (flags & FADE_ALONG_X) ? 0 : 1;
      ease = new (std::nothrow) CVelocityLoopedFadeItemEase(m_pSharedInfos, FADE_EASE_VELOCITY_LOOPED, objectIndex,
                                                            elementIndex, seconds, velocity, friction, axis);
    } else {
      const u8 hide = (flags & FADE_HIDE) ? 1 : 0;
      ease = new (std::nothrow) CVelocityFadeItemEase(m_pSharedInfos, FADE_EASE_VELOCITY, objectIndex, elementIndex,
                                                      seconds, hide, velocity, friction);
    }
  } else if (flags & FADE_HIDE) {
    if (force) {
      HideAtOnce(element);
      return 0;
    }
    ease = new (std::nothrow) CFadeItemEase(m_pSharedInfos, FADE_EASE_FADE, objectIndex, elementIndex, seconds, 0);
  } else if (flags == FADE_SUPERPOSITION) {
    // Reached only when FADE_SUPERPOSITION is the whole flag word, unlike the bit tests around it.
    // Reordering takes no time, so there is no ease and no handle.
    BringToFront(objectIndex, elementIndex);
    return 0;
  } else if (flags & FADE_TRANSITION) {
    // A forced transition skips straight to its end state, the hidden item.
    if (force) {
      HideAtOnce(element);
      return 0;
    }
    if (ShadersSupported(m_pSharedInfos)) {
      ease = new (std::nothrow) CTransitionFadeItemEase(m_pSharedInfos, FADE_EASE_TRANSITION, objectIndex,
                                                        elementIndex, seconds * m_fTransitionRatio);
    } else {
      ease = new (std::nothrow) CFadeItemEase(m_pSharedInfos, FADE_EASE_FADE, objectIndex, elementIndex, seconds, 0);
      // Without the transition shader its later click fades are plain hides.
      if (ease) element->m_nFadeSpec = FADE_HIDE;
    }
  } else {
    return 0;
  }

  if (!ease) return 0;
  // An ease that fails to start still gets Stop before it is deleted, as in StopSlot and
  // StoreFade.
  if (ease->Start() < 0) {
    ease->Stop();
    delete ease;
    return 0;
  }
  // The first step shows in the frame that asked for the fade.
  ease->Update();
  // The result of that first step is not read, so even an ease that ends on it gets a slot and a
  // handle; a later Update removes it.
  return StoreFade(ease);
}

// Takes ownership of the ease, also on failure. The lowest empty slot is used first: with slots A,
// empty, C the new ease gets handle 2, and with three full slots the array grows to four and the
// handle is 4.
u32 CFadeManager::StoreFade(CItemEase* ease) {
  for (u32 i = 0; i < m_nSlots; ++i) {
    if (!m_ppFades[i]) {
      m_ppFades[i] = ease;
      ++m_nActive;
      return i + 1;
    }
  }
  // The member is replaced only after the call succeeded, so a failure leaves the running fades
  // reachable.
  auto* grown = static_cast<CItemEase**>(UTILS_REALLOC(m_ppFades, (m_nSlots + 1) * sizeof(CItemEase*)));
  if (!grown) {
    ease->Stop();
    delete ease;
    return 0;
  }
  m_ppFades = grown;
  m_ppFades[m_nSlots++] = ease;
  ++m_nActive;
  // The size was raised when the ease was stored, so it already equals the new index plus one.
  return m_nSlots;
}

// Moves the item to the last of the drawing positions held by superposable items, while the others
// keep their relative order. With items drawn 0 1 2 3 4, of which 1, 3 and 4 are superposable,
// bringing 1 to the front gives 0 3 2 4 1.
i32 CFadeManager::BringToFront(u32 objectIndex, u32 elementIndex) {
  CObjectsBase* object = FindEaseObject(m_pSharedInfos, objectIndex);
  if (!object || !object->m_pElements || elementIndex >= object->m_nElementCount) return 0;
  const u32 count = object->m_nElementCount;
  // The range test comes first because the values taken from the drawing order are used as element
  // indices here.
  auto superposable = [&](u32 item) {
    return item < count && (object->GetElement(item)->m_nFadeSpec & FADE_SUPERPOSITION) != 0;
  };
  // Only a superposable item changes places, and only with the other superposable ones.
  if (!superposable(elementIndex)) return 0;
  auto* order = static_cast<u32*>(UTILS_ALLOC(count * sizeof(u32)));
  auto* collected = static_cast<u32*>(UTILS_ALLOC(count * sizeof(u32)));
  if (!order || !collected) {
    UTILS_FREE(order);
    UTILS_FREE(collected);
    return 0;
  }
  u32 n = 0;
  bool found = false;
  for (u32 i = 0; i < count; ++i) {
    // The whole old order is copied before any override is written, so the second loop does not
    // work from a half-changed one.
    order[i] = object->GetDrawOrderElement(i);
    if (!superposable(order[i])) continue;
    if (order[i] == elementIndex) found = true;
    else collected[n++] = order[i];
  }
  // An item not in the drawing order at all is left alone: no position holds it.
  if (found) {
    // This still fits in count entries: the walk left the item out, and it is appended only if the
    // walk met it.
    collected[n++] = elementIndex;
    u32 next = 0;
    for (u32 i = 0; i < count; ++i) {
      // The override is stored by drawing position: element i carries the item to draw at position
      // i, which need not be element i itself.
      if (superposable(order[i])) object->GetElement(i)->m_nDrawOverride = static_cast<i32>(collected[next++]);
    }
  }
  UTILS_FREE(order);
  UTILS_FREE(collected);
  return 0;
}

// Writes the active count, the slot count, for each slot a kind word followed by the ease's own
// record, and last the commands. LoadState reads in exactly this order, so both must change
// together.
i32 CFadeManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!chunk || !chunk->Write(&m_nActive, 4, 1) || !chunk->Write(&m_nSlots, 4, 1)) return ERR_FAILED;
  for (u32 i = 0; i < m_nSlots; ++i) {
    CItemEase* ease = m_ppFades[i];
    const u32 kind = ease ? ease->m_nKind : FADE_EASE_NONE;
    if (!chunk->Write(&kind, 4, 1)) return ERR_FAILED;
    if (ease && ease->SaveToStream(tree, chunk) < 0) return ERR_FAILED;
  }
  if (m_pCommands) return m_pCommands->SaveState(tree, chunk) < 0 ? ERR_FAILED : 0;
  // LoadState reads a command list at this place in any case, so a zero word stands in when there
  // is none.
  const u32 noHandles = 0;
  return chunk->Write(&noHandles, 4, 1) ? 0 : ERR_FAILED;
}

// Everything is read into locals and swapped in at the end, so a failed load leaves the manager's
// slots and commands as they were.
i32 CFadeManager::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  u32 active = 0;
  u32 slots = 0;
  if (!chunk->Read(&active, 4, 1) || !chunk->Read(&slots, 4, 1)) return ERR_FAILED;
  // Every slot holds at least its kind word.
  if (u64{slots} * 4 > chunk->GetDataLength()) return ERR_FAILED;

  CItemEase** loaded = nullptr;
  if (slots) {
    // The array must start zeroed, because after a failure DeleteSlots walks all slots, including
    // those not reached.
    loaded = static_cast<CItemEase**>(UTILS_CALLOC(slots, sizeof(CItemEase*)));
    if (!loaded) {
      SetOutOfMemory(m_pSharedInfos);
      return ERR_OUT_OF_MEMORY;
    }
  }
  const u32 objectLimit = ObjectLimit(m_pSharedInfos);
  i32 result = 0;
  u32 filled = 0;
  for (u32 i = 0; i < slots && result == 0; ++i) {
    u32 kind = 0;
    if (!chunk->Read(&kind, 4, 1)) {
      result = ERR_FAILED;
      break;
    }
    if (kind == FADE_EASE_NONE) continue;
    // The record of an unknown kind has an unknown size: nothing after it can be read.
    if (kind > FADE_EASE_TRANSITION) {
      result = ERR_FAILED;
      break;
    }
    CItemEase* ease = MakePlaceholderEase(m_pSharedInfos, kind);
    if (!ease) {
      SetOutOfMemory(m_pSharedInfos);
      result = ERR_OUT_OF_MEMORY;
      break;
    }
    // Stored before its record is read, so that DeleteSlots also frees an ease whose reading
    // fails.
    loaded[i] = ease;
    ++filled;
    if (ease->LoadFromStream(chunk) < 0) result = ERR_FAILED;
    else if (objectLimit != 0 && ease->m_nObjectIndex >= objectLimit) result = ERR_FAILED;
  }
  // A stored count that is not the number of fades would keep the waiting scripts from ever
  // resuming (or resume them while fades run).
  if (result == 0 && active != filled) result = ERR_FAILED;

  CCommandList* commands = nullptr;
  if (result == 0) {
    commands = new (std::nothrow) CCommandList(m_pSharedInfos);
    if (!commands) {
      SetOutOfMemory(m_pSharedInfos);
      result = ERR_OUT_OF_MEMORY;
    } else if (commands->Load() < 0) {
      result = ERR_FAILED;
    } else {
      result = commands->LoadState(chunk);
    }
  }
  if (result < 0) {
    delete commands;
    DeleteSlots(loaded, slots);
    return result == ERR_OUT_OF_MEMORY ? ERR_OUT_OF_MEMORY : ERR_FAILED;
  }

  // The old eases go without Stop, so a load does not set off the ends of the fades it replaces.
  DeleteSlots(m_ppFades, m_nSlots);
  m_ppFades = loaded;
  m_nSlots = slots;
  m_nActive = filled;
  delete m_pCommands;
  m_pCommands = commands;
  return 0;
}
