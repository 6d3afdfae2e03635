/*
 * Starts, runs and saves the fades of items: shows, hides, slides after a drag, and transitions.
 * AddFade turns a set of flags into a change made at once, a new drawing order, or an ease stored
 * in a slot that Update then advances. The slot array, its size and the active count are shared by
 * nearly all methods, which wrap them in a temporary Slots to work on them. SaveState and
 * LoadState handle the slots and commands first and the transitions' progress last, and must keep
 * that same order.
 */
#include "Managers/FadeManager.h"

#include <cstring>
#include <new>

#include "Objects/DragInertia.h"
#include "Eases/FadeItemEase.h"
#include "Eases/ItemEase.h"
#include "Managers/MotionSlots.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DEngine.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/SeekwellWorld.h"
#include "Eases/TransitionFadeItemEase.h"
#include "Eases/VelocityFadeItemEase.h"
#include "Eases/VelocityLoopedFadeItemEase.h"

namespace {

using Slots = MotionSlots<CItemEase>;

struct FadeName {
  const char* name;
  u32 flags;
};

// The force rows add the bit that makes AddFade change the item at once instead of starting an
// ease.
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

// The two looped rows name their axis; AddFade picks the looped ease by the axis bit, not by
// FADE_LOOPED.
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

// A null name, an unknown one and "none" all give 0, for which AddFade does nothing.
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

// The hidden bit and the alpha change together, here and in HideAtOnce; AddFade decides an
// inversion from the bit alone, so an alpha changed without it would invert the wrong way.
void ShowAtOnce(ElementInfo* element) {
  element->m_nState &= ~static_cast<u32>(ITEM_HIDDEN);
  element->m_fAlpha = 1.0f;
}

void HideAtOnce(ElementInfo* element) {
  element->m_nState |= ITEM_HIDDEN;
  element->m_fAlpha = 0.0f;
}

bool ShadersSupported(CSharedInfos* shared) {
  C3DEngine* engine = EngineOf(shared);
  // A return of 0 is taken as support; a missing engine counts as no support.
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
    default:
      return nullptr;
  }
}

// The transition of a slot, null for an empty slot or a fade of another kind.
CTransitionFadeItemEase* TransitionOf(CItemEase* ease) {
  return ease && ease->m_nKind == FADE_EASE_TRANSITION ? dynamic_cast<CTransitionFadeItemEase*>(ease) : nullptr;
}

// After the command list, the progress of each transition in slot order, so that a resumed
// transition goes on where it was rather than replaying from its start.
bool WriteTransitionProgress(CUtilsStreamChunk* chunk, CItemEase* const* slots, u32 count) {
  // Nothing in the record says which slot a value belongs to: slots holding a fade, a transition,
  // nothing and a transition write two values. The reader therefore has to find the same kinds in
  // the same order.
  for (u32 i = 0; i < count; ++i) {
    const CTransitionFadeItemEase* transition = TransitionOf(slots[i]);
    if (transition && !ChunkPut(chunk, transition->m_fProgress)) return false;
  }
  return true;
}

// Reads what WriteTransitionProgress wrote. A chunk that ends with its command list was saved
// before the progress was kept: its transitions start again from 0. false for a progress
// missing or outside 0..1.
bool ReadTransitionProgress(CUtilsStreamChunk* chunk, CItemEase** slots, u32 count) {
  if (chunk->GetBytesLeft() == 0) return true;
  for (u32 i = 0; i < count; ++i) {
    CTransitionFadeItemEase* transition = TransitionOf(slots[i]);
    f32 progress = 0.0f;
    if (!transition) continue;
    // The range test is negated as a whole so that NaN, which fails both comparisons, is refused
    // too.
    if (!ChunkGet(chunk, &progress) || !(progress >= 0.0f && progress <= 1.0f)) return false;
    transition->m_fProgress = progress;
  }
  return true;
}

// The number of objects an ease may name; 0 when there is no objects manager to ask.
u32 ObjectLimit(CSharedInfos* shared) {
  auto* game = shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
  return game && game->m_pObjectsManager ? game->m_pObjectsManager->m_nObjectCount : 0;
}

}  // namespace

CFadeManager* WorldFadeManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pFadeManager : nullptr;
}

CFadeManager::CFadeManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CFadeManager::~CFadeManager() {
  // The objects may be gone by now: the eases are deleted without touching their items.
  Slots::Delete(m_ppFades, m_nSlots);
  delete m_pCommands;
}

i32 CFadeManager::Load() {
  CUtilsParameters* app = m_pSharedInfos ? m_pSharedInfos->m_pParametersApp : nullptr;
  if (app) {
    // Without application parameters both members keep the values they had.
    m_fDefaultFadeSeconds = app->GetFloat(u"TRANSITIONS", u"DEFAULT_FADE_SECONDS", 0.5f);
    m_fTransitionRatio = app->GetFloat(u"TRANSITIONS", u"DEFAULT_TRANSITION_RATIO_SECONDS", 2.0f);
  }
  return LoadCommandList(m_pSharedInfos, m_pCommands);
}

i32 CFadeManager::Release() {
  Slots{m_ppFades, m_nSlots, m_nActive}.Release();
  ReleaseCommandList(m_pCommands);
  return 0;
}

void CFadeManager::RemoveAll() { Slots{m_ppFades, m_nSlots, m_nActive}.StopAll(); }

void CFadeManager::Update() { Slots{m_ppFades, m_nSlots, m_nActive}.Update(m_pCommands); }

i32 CFadeManager::Remove(u32 handle) { return Slots{m_ppFades, m_nSlots, m_nActive}.Remove(handle); }

CItemEase* CFadeManager::GetFade(u32 handle) { return Slots{m_ppFades, m_nSlots, m_nActive}.Get(handle); }

i32 CFadeManager::AddCommand(const CommandHandle* handle) {
  // Commands are refused while there is no command list, as after a failed Load or after Release.
  if (!handle || !m_pCommands) return ERR_FAILED;
  return m_pCommands->Add(*handle);
}

u32 CFadeManager::GetFadeFlags(const char* name) { return FindFlags(kItemFades, name); }

u32 CFadeManager::GetDragFadeFlags(const char* name) { return FindFlags(kDragFades, name); }

// The branches are tried in the order show, velocity, hide, superposition, transition, and the
// first match wins when several bits are set. Returns what Store gives for a new ease, or 0 when
// the item is missing, the change was made at once, or the flags ask for nothing.
u32 CFadeManager::AddFade(u32 flags, f32 seconds, u32 objectIndex, u32 elementIndex) {
  ElementInfo* element = FindEaseElement(m_pSharedInfos, objectIndex, elementIndex);
  if (!element) return 0;
  const bool force = (flags & FADE_FORCE) != 0;

  // Inversion is settled first, so that the branches below see a plain show or hide.
  if (flags & FADE_INVERT) {
    const bool hidden = (element->m_nState & ITEM_HIDDEN) != 0;
    if (force) {
      if (hidden) ShowAtOnce(element);
      else HideAtOnce(element);
      return 0;
    }
    // A hidden item turns FADE_INVERT into FADE_SHOW, a visible one into FADE_HIDE; other bits
    // stay.
    flags = (flags & ~static_cast<u32>(FADE_INVERT)) | (hidden ? FADE_SHOW : FADE_HIDE);
  }

  CItemEase* ease = nullptr;
  if (flags & FADE_SHOW) {
    if (force) {
      ShowAtOnce(element);
      return 0;
    }
    // The last argument gives the direction: 1 here to show, 0 in the hide branches.
    ease = new (std::nothrow) CFadeItemEase(m_pSharedInfos, FADE_EASE_FADE, objectIndex, elementIndex, seconds, 1);
  } else if (flags & FADE_VELOCITY) {
    // Velocity is tested before hide because "fade_hide_velocity" carries both bits; the other way
    // round the item would fade without sliding.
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
    // Reached only when superposition is the sole flag, since the test is for equality. The order
    // changes at once and no ease is made.
    BringToFront(objectIndex, elementIndex);
    return 0;
  } else if (flags & FADE_TRANSITION) {
    if (force) {
      HideAtOnce(element);
      return 0;
    }
    if (ShadersSupported(m_pSharedInfos)) {
      // The ratio stretches a transition against a plain fade: with the fallback settings, 0.5
      // seconds become 1. The replacement fade below keeps the unscaled time.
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

  // ease is null here when memory ran out, so Store has to accept null.
  return Slots{m_ppFades, m_nSlots, m_nActive}.Store(ease);
}

// Collects the superposable items in drawing order, puts the chosen one last, and deals them out
// again over the positions they held. With the order 5, 2, 7, 3 where all but 2 are superposable,
// bringing 7 forward gives 5, 2, 3, 7: item 2 keeps its position.
i32 CFadeManager::BringToFront(u32 objectIndex, u32 elementIndex) {
  CObjectsBase* object = FindEaseObject(m_pSharedInfos, objectIndex);
  if (!object || !object->m_pElements || elementIndex >= object->m_nElementCount) return 0;
  const u32 count = object->m_nElementCount;
  auto superposable = [&](u32 item) {
    // The bound matters for values taken from the drawing order, which could otherwise index past
    // the elements.
    return item < count && (object->GetElement(item)->m_nFadeSpec & FADE_SUPERPOSITION) != 0;
  };
  // Only a superposable item changes places, and only with the other superposable ones.
  if (!superposable(elementIndex)) return 0;
  // count is at least 1 here, because elementIndex was found to be below it.
  auto* order = static_cast<u32*>(UTILS_ALLOC(count * sizeof(u32)));
  auto* collected = static_cast<u32*>(UTILS_ALLOC(count * sizeof(u32)));
  // When memory runs out the drawing order stays as it was.
  if (!order || !collected) {
    UTILS_FREE(order);
    UTILS_FREE(collected);
    return 0;
  }
  u32 n = 0;
  bool found = false;
  for (u32 i = 0; i < count; ++i) {
    // The whole order is copied before the first override is written, so the second loop does not
    // depend on its own changes.
    order[i] = object->GetDrawOrderElement(i);
    if (!superposable(order[i])) continue;
    if (order[i] == elementIndex) found = true;
    else collected[n++] = order[i];
  }
  // An item not in the drawing order at all is left alone: no position holds it.
  if (found) {
    collected[n++] = elementIndex;
    u32 next = 0;
    for (u32 i = 0; i < count; ++i) {
      // The override is stored by position, not by item: element i holds the number of the item to
      // draw at position i, whichever item element i itself is.
      if (superposable(order[i])) object->GetElement(i)->m_nDrawOverride = static_cast<i32>(collected[next++]);
    }
  }
  UTILS_FREE(order);
  UTILS_FREE(collected);
  return 0;
}

i32 CFadeManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  // Each ease is saved under its own kind, and the last function leaves none out.
  if (Slots{m_ppFades, m_nSlots, m_nActive}.SaveWith(
          tree, chunk, m_pCommands, [](const CItemEase& ease) { return ease.m_nKind; },
          [](const CItemEase&) { return true; }) < 0)
    return ERR_FAILED;
  return WriteTransitionProgress(chunk, m_ppFades, m_nSlots) ? 0 : ERR_FAILED;
}

i32 CFadeManager::LoadState(CUtilsStreamChunk* chunk) {
  CSharedInfos* shared = m_pSharedInfos;
  // A limit of 0 turns the object check below off instead of refusing each ease; otherwise an ease
  // naming an object past the last one is rejected.
  const u32 objectLimit = ObjectLimit(shared);
  // Kinds above FADE_EASE_TRANSITION are refused before an ease is made for them. The progress is
  // read into the slots handed to the last function, not through m_ppFades, so it must not assume
  // that the two are the same array.
  return Slots{m_ppFades, m_nSlots, m_nActive}.LoadWith(
      shared, chunk, m_pCommands, [](u32 kind) { return kind <= FADE_EASE_TRANSITION; },
      [shared](u32 kind) { return MakePlaceholderEase(shared, kind); },
      [objectLimit](u32, const CItemEase& ease) { return objectLimit == 0 || ease.m_nObjectIndex < objectLimit; },
      [chunk](CItemEase** slots, u32 count) { return ReadTransitionProgress(chunk, slots, count); });
}
