/*
 * Checks the chunks of a saved game by letting the classes that load them do the reading, on
 * shared infos with no world behind them. A manager's state is accepted when its own loader
 * reports success, and counts from it may then be added to a summary line. An object's chunk is
 * read twice, first by the base class and then, from a copy, by the class of its type. The last
 * part keeps a set of such managers alive together and hands out pointers to them.
 */
#include "SeekData/StateCheck.h"

#include <memory>

#include "Managers/DragDropManager.h"
#include "Managers/FadeManager.h"
#include "Managers/ObjectiveManager.h"
#include "Managers/Particules.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Managers/PopupManager.h"
#include "Managers/PositionManager.h"
#include "Managers/RotationManager.h"
#include "Managers/ScalingManager.h"
#include "Managers/SurroundManager.h"
#include "Managers/TimerManager.h"
#include "Managers/ToolboxManager.h"
#include "Managers/TutoManager.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "World/Splashscreens.h"

namespace {

// The manager's own LoadState does the checking, as in the checks that follow. The shared infos
// are declared before the manager, so they are destroyed after it and its pointer stays valid to
// the end. On failure the complaint replaces the summary; on success a part is appended to it.
bool CheckFadeState(CUtilsStreamChunk* chunk, std::string* summary) {
  // No world: the fades' items are not looked up, only the state's own consistency.
  auto shared = std::make_unique<CSharedInfos>();
  CFadeManager fades(shared.get());
  if (fades.LoadState(chunk) != 0) {
    *summary = "damaged fade state (chunk 130000)";
    return false;
  }
  *summary += UtilsFormatA("; fade state: %u fades in %u slots, %u waiting scripts", fades.m_nActive, fades.m_nSlots,
                           fades.m_pCommands ? fades.m_pCommands->m_nHandles : 0u);
  return true;
}

// The motion managers' states: the same reading without a world.
template <class Manager>
bool CheckMotionState(CUtilsStreamChunk* chunk, const char* what, std::string* summary) {
  auto shared = std::make_unique<CSharedInfos>();
  Manager motions(shared.get());
  if (motions.LoadState(chunk) != 0) {
    *summary = UtilsFormatA("damaged %s state (chunk %u)", what, chunk->GetId());
    return false;
  }
  *summary += UtilsFormatA("; %s state: %u motions in %u slots, %u waiting scripts", what, motions.m_nActive,
                           motions.m_nSlots, motions.m_pCommands ? motions.m_pCommands->m_nHandles : 0u);
  // Released only after the summary has read the counts and the waiting list, which belong to the
  // manager.
  motions.Release();
  return true;
}

bool CheckRotationState(CUtilsStreamChunk* chunk, std::string* summary) {
  auto shared = std::make_unique<CSharedInfos>();
  CRotationManager rotations(shared.get());
  if (rotations.LoadState(chunk) != 0) {
    *summary = "damaged rotation state (chunk 90000)";
    return false;
  }
  *summary += UtilsFormatA("; rotation state: %u waiting scripts",
                           rotations.m_pCommands ? rotations.m_pCommands->m_nHandles : 0u);
  return true;
}

bool CheckTimerState(CUtilsStreamChunk* chunk, std::string* summary) {
  auto shared = std::make_unique<CSharedInfos>();
  CTimerManager timers(shared.get());
  if (timers.LoadState(chunk) != 0) {
    *summary = "damaged timer state (chunk 120000)";
    return false;
  }
  *summary += UtilsFormatA("; timer state: %u timers", timers.Count());
  return true;
}

bool CheckDropState(CUtilsStreamChunk* chunk, std::string* summary) {
  // No world: the rules' items are not looked up, only the state's own consistency.
  auto shared = std::make_unique<CSharedInfos>();
  CDragDropManager drops(shared.get());
  // The result is kept in a variable so that both outcomes reach the Release at the end.
  const bool loaded = drops.LoadState(chunk) == 0;
  if (!loaded) {
    *summary = "damaged drag and drop state (chunk 150000)";
  } else {
    u32 live = 0;
    // Rule numbers start at 1, and GetRule gives null for a record without a live rule: 5 records
    // of which 2 give null are reported as 3 rules in 5 records.
    for (u32 i = 1; i <= drops.m_nRuleCount; ++i) live += drops.GetRule(i) ? 1 : 0;
    *summary += UtilsFormatA("; drop state: %u rules in %u records, %u waiting scripts", live, drops.m_nRuleCount,
                             drops.m_pCommands ? drops.m_pCommands->m_nHandles : 0u);
  }
  drops.Release();
  return loaded;
}

bool CheckSurroundState(CUtilsStreamChunk* chunk, std::string* summary) {
  // No world: no audio engine and no objects manager, so the object count is not weighed
  // against a construction; the chunk's own counts, indexes, modes, times and names are.
  auto shared = std::make_unique<CSharedInfos>();
  CSurroundManager sounds(shared.get());
  const bool loaded = sounds.LoadState(chunk) == 0;
  if (!loaded) {
    *summary = "damaged surround sound state (chunk 180000)";
  } else {
    u32 records = 0, ambients = 0;
    for (u32 i = 0; i < sounds.m_nObjectCount; ++i) {
      // An object without sounds has a null entry. With 10 entries of which 3 are set, holding 2,
      // 0 and 1 ambient sounds, the summary says 3 objects with sounds and 3 ambient sounds.
      if (!sounds.m_apObjectSounds[i]) continue;
      ++records;
      ambients += sounds.m_apObjectSounds[i]->ambientCount;
    }
    *summary += UtilsFormatA(
        "; surround state: %u sounds (with the click sounds of the settings), %u objects with sounds, %u ambient sounds",
        sounds.m_nSoundCount, records, ambients);
  }
  sounds.Release();
  return loaded;
}

bool CheckObjectiveState(CUtilsStreamChunk* chunk, std::string* summary) {
  auto shared = std::make_unique<CSharedInfos>();
  CObjectiveManager objectives(shared.get());
  if (objectives.LoadState(chunk) != 0) {
    *summary = "damaged objective state (chunk 220000)";
    return false;
  }
  u32 open = 0, subObjectives = 0;
  for (u32 i = 0; i < objectives.GetObjectiveCount(); ++i) {
    const ObjectiveRecord* objective = objectives.GetObjective(i);
    // An implicit objective is not counted as open, though it stays in the total: of 4 objectives,
    // one implicit and another done, the summary gives 4 objectives (2 open).
    open += !objective->m_bImplicit && !objective->m_bDone ? 1 : 0;
    subObjectives += objective->m_pSubObjectives ? objective->m_pSubObjectives->GetCount() : 0;
  }
  *summary += UtilsFormatA("; objective state: %u objectives (%u open), %u sub-objectives",
                           objectives.GetObjectiveCount(), open, subObjectives);
  return true;
}

bool CheckToolboxState(CUtilsStreamChunk* chunk, std::string* summary) {
  // No world: the owner is not weighed against a construction, the rest of the state is.
  auto shared = std::make_unique<CSharedInfos>();
  CToolboxManager toolbox(shared.get());
  // A closed toolbox is a valid state too, so both branches report the waiting scripts; the owner
  // is named only when it is open.
  const bool loaded = toolbox.LoadState(chunk) == 0;
  if (!loaded) {
    *summary = "damaged toolbox state (chunk 80000)";
  } else if (toolbox.IsOpen()) {
    *summary += UtilsFormatA("; toolbox state: open over object %d, %u waiting scripts", toolbox.m_nOwner,
                             toolbox.m_pCommands ? toolbox.m_pCommands->m_nHandles : 0u);
  } else {
    *summary += UtilsFormatA("; toolbox state: closed, %u waiting scripts",
                             toolbox.m_pCommands ? toolbox.m_pCommands->m_nHandles : 0u);
  }
  toolbox.Release();
  return loaded;
}

// A null text or narrator pointer means there is none, and a message owner of -1 means no message.
bool CheckPopupState(CUtilsStreamChunk* chunk, std::string* summary) {
  // No world: the owner, item and label groups are not looked up, only the texts, offsets,
  // states and counts of the chunk itself.
  auto shared = std::make_unique<CSharedInfos>();
  CPopupManager popups(shared.get());
  if (popups.LoadState(chunk) != 0) {
    *summary = "damaged popup state (chunk 70000)";
    return false;
  }
  *summary += UtilsFormatA("; popup state: %s text popup (%u pages), %s message, %s narrator line, %u waiting scripts",
                           popups.m_szText ? "a" : "no", popups.m_nPageCount, popups.m_nMessageOwner != -1 ? "a" : "no",
                           popups.m_szNarrator ? "a" : "no", popups.m_pCommands ? popups.m_pCommands->m_nHandles : 0u);
  popups.Release();
  return true;
}

bool CheckTutoState(CUtilsStreamChunk* chunk, std::string* summary) {
  // No world: the step's objects, item, position and text are not looked up, only the chunk's
  // own records and values.
  auto shared = std::make_unique<CSharedInfos>();
  CTutoManager tuto(shared.get());
  const bool loaded = tuto.LoadState(chunk) == 0;
  if (!loaded) {
    *summary = "damaged tutorial state (chunk 210000)";
  } else {
    // The step is a reference obtained from the manager, so it is used before the Release below. A
    // target of OBJECT_NONE counts as no step, and the closed flag is then not looked at.
    const TutoStep& step = tuto.GetShownStep();
    *summary += UtilsFormatA("; tutorial state: %s, bubble state %u, %s, %u waiting scripts",
                             tuto.m_bDisabled ? "off" : "on", tuto.m_nState,
                             step.m_nTargetObject == OBJECT_NONE ? "no step" : (step.m_bClosed ? "a closed step" : "a step"),
                             tuto.m_pCommands ? tuto.m_pCommands->m_nHandles : 0u);
  }
  tuto.Release();
  return loaded;
}

// The particle system saves an empty chunk: anything in it is damage.
bool CheckParticleState(CUtilsStreamChunk* chunk, std::string* summary) {
  auto shared = std::make_unique<CSharedInfos>();
  CParticules particles(shared.get());
  if (particles.LoadFromProfile(chunk) != 0) {
    *summary = "damaged particle state (chunk 170000)";
    return false;
  }
  return true;
}

// The fields a class saves after the base record, read by the class itself on an object the
// factory makes, without a world (stream: a copy of the object's chunk alone). Types without a
// class keep the base check. 0 or the class's code.
i32 CheckClassState(CSharedInfos* shared, u32 type, u32 objectIndex, CUtilsStream* stream,
                    const SavedObjectSummary& saved) {
  CObjectsBase* object = MakeObjectOfType(shared, type, objectIndex, 0);
  if (!object) return 0;
  CUtilsStreamChunkTree tree(stream, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  u32 words[2];
  char* name = nullptr;
  // The identification, two words and a name, comes first in the chunk. It is read here only to
  // move past it, so that the class is handed the chunk at the point behind it.
  const bool identified = chunk && chunk->Read(words, 4, 2) && chunk->ReadStringA(&name, true);
  UTILS_FREE(name);
  // ERR_FAILED stands for an identification that cannot be read; the class is not given such a
  // chunk.
  const i32 result = identified ? object->CheckSavedClassState(chunk, saved) : ERR_FAILED;
  object->Release();
  delete object;
  return result;
}

// The full-screen picture and the scripts waiting for it (empty in games saved before it was
// kept).
bool CheckSplashState(CUtilsStreamChunk* chunk, std::string* summary) {
  if (chunk->GetDataLength() == 0) return true;
  auto shared = std::make_unique<CSharedInfos>();
  SplashState state;
  CCommandList waiting(shared.get());
  // The picture's state and the waiting list lie one after the other in the chunk, so the two
  // reads must keep this order.
  if (CSplashscreens::ReadState(chunk, &state) < 0 || waiting.LoadState(chunk) < 0) {
    *summary = "damaged splash screen state (chunk 160000)";
    return false;
  }
  waiting.Release();
  return true;
}

}  // namespace

// Goes through the manager chunks in a fixed order and stops at the first damaged one. A chunk
// that is not in the tree is skipped without complaint, so a save with none of them passes and
// leaves the summary unchanged. As a failed check replaces the summary, the parts gathered from
// earlier managers are then gone and only the complaint is left.
bool CheckManagerStates(CUtilsStreamChunkTree* tree, std::string* summary) {
  CUtilsStreamChunk* fades = tree->FindChunk(FADE_MANAGER_CHUNK);
  if (fades && !CheckFadeState(fades, summary)) return false;
  CUtilsStreamChunk* rotations = tree->FindChunk(ROTATION_MANAGER_CHUNK);
  if (rotations && !CheckRotationState(rotations, summary)) return false;
  CUtilsStreamChunk* moves = tree->FindChunk(POSITION_MANAGER_CHUNK);
  if (moves && !CheckMotionState<CPositionManager>(moves, "position", summary)) return false;
  CUtilsStreamChunk* scalings = tree->FindChunk(SCALING_MANAGER_CHUNK);
  if (scalings && !CheckMotionState<CScalingManager>(scalings, "scaling", summary)) return false;
  CUtilsStreamChunk* timers = tree->FindChunk(TIMER_MANAGER_CHUNK);
  if (timers && !CheckTimerState(timers, summary)) return false;
  CUtilsStreamChunk* particles = tree->FindChunk(PARTICULES_CHUNK);
  if (particles && !CheckParticleState(particles, summary)) return false;
  CUtilsStreamChunk* sounds = tree->FindChunk(SURROUND_MANAGER_CHUNK);
  if (sounds && !CheckSurroundState(sounds, summary)) return false;
  CUtilsStreamChunk* objectives = tree->FindChunk(OBJECTIVE_MANAGER_CHUNK);
  if (objectives && !CheckObjectiveState(objectives, summary)) return false;
  CUtilsStreamChunk* popups = tree->FindChunk(POPUP_MANAGER_CHUNK);
  if (popups && !CheckPopupState(popups, summary)) return false;
  CUtilsStreamChunk* toolbox = tree->FindChunk(TOOLBOX_MANAGER_CHUNK);
  if (toolbox && !CheckToolboxState(toolbox, summary)) return false;
  CUtilsStreamChunk* tuto = tree->FindChunk(TUTO_MANAGER_CHUNK);
  if (tuto && !CheckTutoState(tuto, summary)) return false;
  CUtilsStreamChunk* splash = tree->FindChunk(SPLASH_SCREENS_CHUNK);
  if (splash && !CheckSplashState(splash, summary)) return false;
  CUtilsStreamChunk* drops = tree->FindChunk(DRAG_DROP_MANAGER_CHUNK);
  return !drops || CheckDropState(drops, summary);
}

// Checks one object's chunk in two passes. The base class reads the chunk itself and fills saved;
// the class of the type then reads the copy with saved at hand, so the base pass must succeed
// first. On failure reason names the object, its type and the code, unless the identification or
// the copy already failed.
bool CheckObjectState(CUtilsStreamChunk* chunk, u32 objectIndex, SavedObjectSummary* saved, std::string* reason) {
  // The class's readers take the chunk from its start again: a copy of it, read afresh.
  CUtilsStreamStatic copy(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  // The copy is made before anything is read from the chunk, and rewound so that the second pass
  // starts at its beginning.
  const bool copied = copy.Open() == 0 && chunk->WriteTo(&copy, 0) && copy.Seek(0, 0);
  u32 words[2];
  char* name = nullptr;
  // words[0] is the object's type, which picks the class further down. This read also leaves the
  // chunk at the point where CheckSavedState goes on.
  const bool identified = chunk->Read(words, 4, 2) && chunk->ReadStringA(&name, true);
  // The name is copied because its block is freed at once, ahead of the early return; a null name
  // becomes empty text.
  const std::string objectName = name ? name : "";
  UTILS_FREE(name);
  if (!identified || !copied) {
    *reason = "damaged object state (chunk 20000): no identification";
    return false;
  }
  auto shared = std::make_unique<CSharedInfos>();
  i32 result = CObjectsBase::CheckSavedState(shared.get(), chunk, saved);
  if (result < 0) {
    *reason = UtilsFormatA("damaged object state of \"%s\" (type %u, chunk 20000): code 0x%08X", objectName.c_str(),
                           words[0], static_cast<u32>(result));
    return false;
  }
  result = CheckClassState(shared.get(), words[0], objectIndex, &copy, *saved);
  if (result < 0) {
    *reason = UtilsFormatA("damaged object state of \"%s\" (type %u, chunk 20000): its class's fields: code 0x%08X",
                           objectName.c_str(), words[0], static_cast<u32>(result));
    return false;
  }
  return true;
}

// One set of managers on the same shared infos. The shared member comes first because the others
// take its pointer as they are built; by the same order it is destroyed last.
struct WorldlessManagers::Managers {
  std::unique_ptr<CSharedInfos> shared = std::make_unique<CSharedInfos>();
  CFadeManager fades{shared.get()};
  CRotationManager rotations{shared.get()};
  CPositionManager positions{shared.get()};
  CScalingManager scalings{shared.get()};
  CTimerManager timers{shared.get()};
  CParticules particles{shared.get()};
  CDragDropManager drops{shared.get()};
  CSurroundManager sounds{shared.get()};
  CObjectiveManager objectives{shared.get()};
  CPopupManager popups{shared.get()};
  CToolboxManager toolbox{shared.get()};
  CTutoManager tuto{shared.get()};

  // The managers whose loaded states hold blocks of their own.
  ~Managers() {
    // A destructor's body runs before the members are destroyed, so the shared infos and the
    // managers still exist while these give up their blocks.
    positions.Release();
    scalings.Release();
    drops.Release();
    sounds.Release();
    popups.Release();
    toolbox.Release();
    tuto.Release();
  }
};

WorldlessManagers::WorldlessManagers() : m_pManagers(std::make_unique<Managers>()) {}

// Defaulted at this point because destroying the unique_ptr needs the full Managers type, which is
// defined above.
WorldlessManagers::~WorldlessManagers() = default;

// The managers stay owned by this object, so the pointers are valid only while it lives. Each call
// names the same managers: a state loaded through one result is seen through the next.
ProfileParts WorldlessManagers::Parts() {
  Managers& m = *m_pManagers;
  ProfileParts parts;
  parts.fades = &m.fades;
  parts.rotations = &m.rotations;
  parts.positions = &m.positions;
  parts.scalings = &m.scalings;
  parts.timers = &m.timers;
  parts.particles = &m.particles;
  parts.drops = &m.drops;
  parts.sounds = &m.sounds;
  parts.objectives = &m.objectives;
  parts.popups = &m.popups;
  parts.toolbox = &m.toolbox;
  parts.tuto = &m.tuto;
  return parts;
}
