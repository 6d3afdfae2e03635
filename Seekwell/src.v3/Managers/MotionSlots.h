// MotionSlots: the slot array shared by the fade, position and scaling managers: running eases
// addressed by 1-based handles (slot index + 1), empty slots reused lowest first, the array
// grown by one slot when none is empty. Each manager keeps its own array, count of slots and
// count of running eases; these helpers work on the three.
//
// In the profile each slot is a kind word (MOTION_SLOT_EMPTY, or the kind of the record that
// follows). Records of kind MOTION_SLOT_EASE are the ease's own record; records of kind
// MOTION_SLOT_EASE_ROW add the target row (u32) after it, so that a motion restored from a
// profile still ends on the row it was going to. Both kinds are read; the second is written.
// The fade manager writes the kind of each fade instead (SaveWith, LoadWith); a kind word 0 is
// an empty slot for every manager.
#pragma once

#include <cmath>
#include <new>

#include "Managers/CommandList.h"
#include "Managers/ManagerState.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

constexpr u32 MOTION_SLOT_EMPTY = 0;
constexpr u32 MOTION_SLOT_EASE = 1;
constexpr u32 MOTION_SLOT_EASE_ROW = 2;

template <class Ease>
struct MotionSlots {
  Ease**& slots;
  u32& count;
  u32& active;

  // Stops and deletes the ease of slot i and empties it. The slot is emptied first, so that
  // whatever the ease's end sets off sees the manager without it.
  void Stop(u32 i) {
    Ease* ease = slots[i];
    slots[i] = nullptr;
    --active;
    ease->Stop();
    delete ease;
  }

  void StopAll() {
    for (u32 i = 0; i < count; ++i) {
      if (slots[i]) Stop(i);
    }
    active = 0;
  }

  // Stops every ease and frees the array (both counts 0).
  void Release() {
    StopAll();
    UTILS_FREE(slots);
    slots = nullptr;
    count = 0;
    active = 0;
  }

  // Frees the array; the eases are deleted without being stopped (their objects may be gone).
  static void Delete(Ease** array, u32 n) {
    for (u32 i = 0; i < n; ++i) delete array[i];
    UTILS_FREE(array);
  }

  void Update(CCommandList* commands) {
    for (u32 i = 0; i < count; ++i) {
      if (slots[i] && slots[i]->Update() < 0) Stop(i);
    }
    if (active == 0 && commands) commands->CompleteAll(0, 0, 0);
  }

  i32 Remove(u32 handle) {
    if (handle != 0 && handle <= count && slots[handle - 1]) Stop(handle - 1);
    return 0;
  }

  Ease* Get(u32 handle) const { return handle == 0 || handle > count ? nullptr : slots[handle - 1]; }

  // Starts an ease and stores it: its handle, or 0 (the ease deleted) when it is null, fails
  // to start or the array cannot grow.
  u32 Store(Ease* ease) {
    if (!ease) return 0;
    if (ease->Start() < 0) {
      ease->Stop();
      delete ease;
      return 0;
    }
    // The first step shows in the frame that asked for the motion.
    ease->Update();
    for (u32 i = 0; i < count; ++i) {
      if (!slots[i]) {
        slots[i] = ease;
        ++active;
        return i + 1;
      }
    }
    auto* grown = static_cast<Ease**>(UTILS_REALLOC(slots, (count + 1) * sizeof(Ease*)));
    if (!grown) {
      ease->Stop();
      delete ease;
      return 0;
    }
    slots = grown;
    slots[count++] = ease;
    ++active;
    return count;
  }

  // Writes the counts, per slot its kind word (kindOf(ease), MOTION_SLOT_EMPTY for an empty
  // slot), the ease's record and whatever tail(ease) adds, then the command list.
  template <class KindOf, class Tail>
  i32 SaveWith(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, CCommandList* commands, KindOf kindOf,
               Tail tail) const {
    if (!chunk || !chunk->Write(&active, 4, 1) || !chunk->Write(&count, 4, 1)) return ERR_FAILED;
    for (u32 i = 0; i < count; ++i) {
      Ease* ease = slots[i];
      const u32 kind = ease ? kindOf(*ease) : MOTION_SLOT_EMPTY;
      if (!chunk->Write(&kind, 4, 1)) return ERR_FAILED;
      if (!ease) continue;
      if (ease->SaveToStream(tree, chunk) < 0 || !tail(*ease)) return ERR_FAILED;
    }
    return SaveCommandListState(tree, chunk, commands);
  }

  i32 Save(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, CCommandList* commands) const {
    return SaveWith(
        tree, chunk, commands, [](const Ease&) { return MOTION_SLOT_EASE_ROW; },
        [chunk](const Ease& ease) { return chunk->Write(&ease.m_nTargetRow, 4, 1); });
  }

  // Reads the slots and the command list; they replace the manager's only when the whole chunk
  // holds together. known(kind) tells whether a kind word other than MOTION_SLOT_EMPTY may
  // stand in the chunk; make(kind) gives an ease with placeholder values (null: out of
  // memory); finish(kind, ease) reads what follows the ease's record and tells whether the
  // restored ease may run in this world; last(eases, n) reads what follows the command list
  // into the n slots read and tells whether it holds together.
  template <class Known, class Make, class Finish, class Last>
  i32 LoadWith(CSharedInfos* shared, CUtilsStreamChunk* chunk, CCommandList*& commands, Known known, Make make,
               Finish finish, Last last) {
    if (!chunk) return ERR_FAILED;
    u32 storedActive = 0;
    u32 n = 0;
    if (!chunk->Read(&storedActive, 4, 1) || !chunk->Read(&n, 4, 1)) return ERR_FAILED;
    // Every slot holds at least its kind word.
    if (u64{n} * 4 > chunk->GetDataLength()) return ERR_FAILED;
    Ease** loaded = nullptr;
    if (n && !(loaded = static_cast<Ease**>(UTILS_CALLOC(n, sizeof(Ease*))))) return ReportOutOfMemory(shared);
    i32 result = 0;
    u32 filled = 0;
    for (u32 i = 0; i < n && result == 0; ++i) {
      u32 kind = 0;
      if (!chunk->Read(&kind, 4, 1)) {
        result = ERR_FAILED;
        break;
      }
      if (kind == MOTION_SLOT_EMPTY) continue;
      // The record of an unknown kind has an unknown size: nothing after it can be read.
      if (!known(kind)) {
        result = ERR_FAILED;
        break;
      }
      Ease* ease = make(kind);
      if (!ease) {
        result = ReportOutOfMemory(shared);
        break;
      }
      loaded[i] = ease;
      ++filled;
      if (ease->LoadFromStream(chunk) < 0 || !finish(kind, *ease)) result = ERR_FAILED;
    }
    // A stored count that is not the number of eases would keep the waiting scripts from ever
    // resuming (or resume them while eases run).
    if (result == 0 && storedActive != filled) result = ERR_FAILED;

    CCommandList* list = nullptr;
    if (result == 0) result = ReadCommandListState(shared, chunk, &list);
    if (result == 0 && !last(loaded, n)) result = ERR_FAILED;
    if (result < 0) {
      delete list;
      Delete(loaded, n);
      return result;
    }
    Delete(slots, count);
    slots = loaded;
    count = n;
    active = filled;
    delete commands;
    commands = list;
    return 0;
  }

  // LoadWith for the motion managers' kinds: make() gives an ease with placeholder values;
  // sound(ease) tells whether a restored ease may run in this world.
  template <class Make, class Sound>
  i32 Load(CSharedInfos* shared, CUtilsStreamChunk* chunk, CCommandList*& commands, Make make, Sound sound) {
    return LoadWith(
        shared, chunk, commands, [](u32 kind) { return kind == MOTION_SLOT_EASE || kind == MOTION_SLOT_EASE_ROW; },
        [&make](u32) { return make(); },
        [chunk, &sound](u32 kind, Ease& ease) {
          if (kind == MOTION_SLOT_EASE_ROW && !chunk->Read(&ease.m_nTargetRow, 4, 1)) return false;
          return std::isfinite(ease.m_fValue) && sound(ease);
        },
        [](Ease**, u32) { return true; });
  }
};
