// The objects manager as a world element (its frame passes) and its level switching: the
// request, the opening, the switch and the entry into a level.
#include "Objects/ObjectsManager.h"

#include <new>
#include <vector>

#include "Objects/Abuse.h"
#include "Interfaces/ObjectsInterfaceEffects.h"
#include "Managers/ChaptersManager.h"
#include "Managers/CommandList.h"
#include "Managers/DragDropManager.h"
#include "Objects/DragInertia.h"
#include "Managers/FadeManager.h"
#include "Managers/PopupManager.h"
#include "Objects/Flashlight.h"
#include "Managers/Particules.h"
#include "Managers/ObjectiveManager.h"
#include "Profiles/ProfileManager.h"
#include "Managers/PositionManager.h"
#include "Managers/RotationManager.h"
#include "Managers/ScalingManager.h"
#include "Managers/TimerManager.h"
#include "Managers/ToolboxManager.h"
#include "Managers/TutoManager.h"
#include "World/GameServices.h"
#include "Kest/ScriptStatus.h"
#include "Objects/ObjectsBase.h"
#include "Script/ScriptBaseKest.h"
#include "Script/ScriptManager.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/ObjectTypes.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "Managers/EffectManager.h"
#include "Managers/SurroundManager.h"

namespace {

constexpr u32 kEventDependencies = 0;  // "OnDepedencies"
constexpr u32 kEventStart = 1;         // "OnStart"
constexpr u32 kEventFocus = 3;         // "OnFocus"
constexpr u32 kEventShow = 4;          // "OnShow"
constexpr u32 kEventHide = 5;          // "OnHide"

// The world state of a level change.
constexpr u32 kWorldStateLevelChange = 6;

// Loaded levels kept when there is no memory budget to go by.
constexpr u32 kLoadedLevelsMax = 6;

bool IsLevel(const CObjectsBase* object) { return (object->m_nType & OBJECT_TYPE_LEVEL) != 0; }
bool AutoLoads(const CObjectsBase* object) { return object->m_pTypeInfo && object->m_pTypeInfo->m_bAutoLoad; }
bool NoFocusEvents(const CObjectsBase* object) {
  return object->m_pTypeInfo && object->m_pTypeInfo->m_bNoFocusEvents;
}

// Calls visit on every object of the list from first to last. The list's one cursor is put back
// after each call, so that an object whose operation walks or searches the list does not end
// this walk.
template <class F>
void WalkList(CFIFOList& list, F visit) {
  for (void* item = list.GetFirst(); item; item = list.GetNext()) {
    FIFONode* node = list.GetCurrentNode();
    visit(static_cast<CObjectsBase*>(item));
    list.SetCurrentNode(node);
  }
}

}  // namespace

CObjectsManager::CObjectsManager(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}

CObjectsManager::~CObjectsManager() { Release(); }

i32 CObjectsManager::Load() {
  if (!m_pDragInertia) m_pDragInertia = new (std::nothrow) CDragInertia(m_pSharedInfos);
  if (!m_pDragInertia) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  return m_pDragInertia->Load() < 0 ? ERR_FAILED : 0;
}

i32 CObjectsManager::Release() {
  for (u32 i = 0; i < m_nObjectCount; ++i) {
    if (!m_ppObjects[i]) continue;
    m_ppObjects[i]->Release();
    delete m_ppObjects[i];
    m_ppObjects[i] = nullptr;
  }
  UTILS_FREE(m_ppObjects);
  m_ppObjects = nullptr;
  m_nObjectCount = 0;
  UTILS_FREE(m_pNameIndex);
  m_pNameIndex = nullptr;
  m_listFocus.RemoveAll();
  m_listLoaded.RemoveAll();
  m_pCurrentLevel = m_pLastLevel = m_pPressedObject = nullptr;
  m_nLoadedSize = m_nLoadedCount = m_nLoadedLevels = 0;
  if (m_pDragInertia) {
    m_pDragInertia->Release();
    delete m_pDragInertia;
    m_pDragInertia = nullptr;
  }
  return 0;
}

void CObjectsManager::Update() {
  bool countsMisclicks = false;
  CTutoManager* tuto = WorldTutoManager(m_pSharedInfos);
  for (CObjectsBase* object : CObjectListCopies::Walk(m_focusWalks, m_listFocus, ListOrder::FirstLast)) {
    if (!object->m_bShown || !object->m_bScriptActive) continue;
    object->Update();
    // The click effects have no update of their own: each advances as it is drawn. Unless the
    // object lies under an alternate view, the tutorial times the bubble of a step that
    // targets it.
    if (tuto && !object->m_bCovered) tuto->UpdateBubble(object->m_nIndex);
    if (object->m_bNotInterface) countsMisclicks = true;
  }
  // A penalty under way always runs to its end: were it to wait for a counting object (the
  // script may switch counting off meanwhile), the world would keep the pointer from the game.
  // Only the idle window clock waits for one.
  CSeekwellWorld* world = GameWorld();
  CAbuse* penalty = world ? world->m_pAbuse : nullptr;
  if (penalty && (countsMisclicks || penalty->IsAbusing())) penalty->Update();
}

void CObjectsManager::Draw() {
  bool countsMisclicks = false;
  CTutoManager* tuto = WorldTutoManager(m_pSharedInfos);
  CObjectsInterfaceEffects* effects = WorldClickEffects(m_pSharedInfos);
  for (CObjectsBase* object : CObjectListCopies::Walk(m_focusWalks, m_listFocus, ListOrder::FirstLast)) {
    if (!object->m_bShown || !object->m_bScriptActive) continue;
    object->Draw();
    // What belongs to the object is drawn right after it, under the objects that follow: its
    // click effects (click-effects interface), its popup (popup manager), its toolbox window
    // (toolbox manager) and, unless it lies under an alternate view, its tutorial bubble
    // (tutorial manager), each with the object's index; the others join as they are built.
    if (effects) effects->DrawElements(object->m_nIndex);
    if (CPopupManager* popups = WorldPopupManager(m_pSharedInfos)) popups->DrawOverObject(object->m_nIndex);
    if (CToolboxManager* toolbox = WorldToolboxManager(m_pSharedInfos)) toolbox->DrawOverObject(object->m_nIndex);
    if (tuto && !object->m_bCovered) tuto->DrawBubble(object->m_nIndex);
    if (object->m_bNotInterface) countsMisclicks = true;
  }
  CSeekwellWorld* world = GameWorld();
  CAbuse* penalty = world ? world->m_pAbuse : nullptr;
  if (penalty && (countsMisclicks || penalty->IsAbusing())) penalty->Draw();
}

// ---- Level switching -------------------------------------------------------------------------

CChaptersManager* CObjectsManager::Chapters() const {
  const CSeekwellWorld* world = GameWorld();
  return world ? world->m_pChaptersManager : nullptr;
}

CProfileManager* CObjectsManager::Profiles() const {
  const CSeekwellWorld* world = GameWorld();
  return world ? world->m_pProfileManager : nullptr;
}

ProfileRecord* CObjectsManager::CurrentProfile() const {
  CProfileManager* profiles = Profiles();
  return profiles ? profiles->GetCurrentProfile() : nullptr;
}

u32 CObjectsManager::CurrentChapter() const {
  const CChaptersManager* chapters = Chapters();
  return chapters && chapters->m_nCurrentChapter < chapters->m_nChapterCount ? chapters->m_nCurrentChapter : 0;
}

void CObjectsManager::ClearFocus() {
  for (void* item = m_listFocus.GetFirst(); item; item = m_listFocus.RemoveCurrent()) {
    auto* object = static_cast<CObjectsBase*>(item);
    // An object loaded for the whole run (the labels, the tutorial) stays active: otherwise it
    // would be active in the first level only, and a game saved in a later level would resume
    // with it active where the game never resumed had it inactive.
    object->m_bScriptActive = AutoLoads(object) ? 1 : 0;
    object->m_bCovered = 0;
    object->m_bShown = 0;
    object->m_bHidden = 1;
  }
}

i32 CObjectsManager::RequestLevelChange(i32 level, i32 chapter, u8 startGame) {
  if (level != -1) m_nRequestedLevel = level;
  if (chapter != -1) m_nRequestedChapter = chapter;
  m_bStartGame = startGame;
  CGameServices* services = m_pSharedInfos->m_pSharedInfosEx ? m_pSharedInfos->m_pSharedInfosEx->m_pGameServices : nullptr;
  if (services) services->SetWorldState(kWorldStateLevelChange);
  return 0;
}

i32 CObjectsManager::OpenLevel(u32 level, u8 startGame, u8* needsLoad) {
  CObjectsBase* opened = GetObject(level);
  if (!opened) return ERR_FAILED;
  m_nRequestedLevel = static_cast<i32>(level);
  m_bStartGame = startGame;
  // A press under way belongs to the screen left: its release clicks nothing here.
  m_pPressedObject = nullptr;
  ++m_nLevelOpenings;
  ClearFocus();
  // A new level starts without a penalty and in the dark.
  if (CAbuse* penalty = WorldAbuse(m_pSharedInfos)) penalty->Reset();
  // The step on show belonged to the level left.
  if (CTutoManager* tuto = WorldTutoManager(m_pSharedInfos)) tuto->CloseStep(1);
  if (CFlashlight* flashlight = WorldFlashlight(m_pSharedInfos)) flashlight->Reset();
  if (CParticules* particles = WorldParticules(m_pSharedInfos)) particles->RemoveAll();
  opened->m_bScriptActive = 1;
  const bool scriptLoaded = opened->m_pScript && opened->m_pScript->m_bLoaded;
  if (!scriptLoaded && opened->LoadReleaseScripts(CurrentChapter(), 0) < 0) return ERR_FAILED;
  // The event declares the objects the level needs; a suspension is a failure here.
  if (opened->RunScriptEvent(kEventDependencies) < 0) return ERR_FAILED;
  opened->m_bScriptActive = 1;
  opened->m_bCovered = 0;
  opened->m_bShown = 1;
  opened->m_bHidden = 0;
  if (needsLoad) {
    *needsLoad = 0;
    for (u32 i = 0; i < m_nObjectCount; ++i) {
      if (!m_ppObjects[i]->m_bModelLoaded && m_ppObjects[i]->m_bScriptActive) *needsLoad = 1;
    }
  }
  return 0;
}

// The release target that leaves room for pending bytes under a budget. A pending size at or
// above the budget leaves no room at all: everything releasable goes (a plain subtraction would
// wrap round to a target above every size and release nothing).
u32 CObjectsManager::RoomFor(u32 budget, u32 pendingSize) { return pendingSize >= budget ? 0 : budget - pendingSize; }

// Loads one object's model and sounds for a switch to focus; a model memory cannot hold lowers
// the budget by a third and makes room before the next try. 0 when the object may be shown
// (loaded, or allowed to go without its model), else ERR_FAILED.
i32 CObjectsManager::LoadForSwitch(CObjectsBase* object, CObjectsBase* focus, u32 pendingSize) {
  for (;;) {
    if (object->LoadReleaseModel(object->m_nIndex) >= 0 && object->LoadObjectSounds() >= 0) return 0;
    // An object a dependency marked optional goes without its model.
    if (object->m_nDependencyMark == 1) return 0;
    if (m_nMemoryBudget == 0) return ERR_FAILED;
    // Only a texture that did not fit is a matter of memory.
    if ((m_pSharedInfos->m_nLastError & 0xFFFF) != 9) return ERR_FAILED;
    // A close-up that is not the focus is not drawn: it can wait.
    if (object->m_bAlternateView && object != focus) return 0;
    const u32 base = m_nMemoryBudget == 0xFFFFFFFF ? m_nLoadedSize : m_nMemoryBudget;
    m_nMemoryBudget = 2 * (base / 3);
    if (OnReleaseTexturesMemory(RoomFor(m_nMemoryBudget, pendingSize)) < 0) return ERR_FAILED;
  }
}

i32 CObjectsManager::SwitchLevel(i32 level, u8 startGame, u8 startObjects) {
  m_nRequestedLevel = -1;
  m_bStartGame = 0;
  CObjectsBase* focus = level == -1 ? nullptr : GetObject(static_cast<u32>(level));
  if (!focus) return ERR_FAILED;
  const bool hadFocus = m_pCurrentLevel != nullptr;
  m_pCurrentLevel = focus;
  const u32 chapter = CurrentChapter();
  if (IsLevel(focus)) {
    // The game resumes here: the current profile keeps the level and its chapter.
    ProfileRecord* record = CurrentProfile();
    if (record && (record->m_nLevel != static_cast<u32>(level) || record->m_nChapter != chapter)) {
      record->m_nLevel = static_cast<u32>(level);
      record->m_nChapter = chapter;
      record->m_bDirty = 1;  // the next save must write where the game now resumes
    }
    m_pLastLevel = focus;
  }

  // Nothing of the previous screen carries over: its particles, fades, popups (a script waiting
  // on one goes on), toolbox window, flashlight and click effects.
  CParticules* particles = WorldParticules(m_pSharedInfos);
  if (particles) particles->RemoveAll();
  if (CFadeManager* fades = WorldFadeManager(m_pSharedInfos)) fades->RemoveAll();
  if (CPopupManager* popups = WorldPopupManager(m_pSharedInfos)) {
    popups->CloseTextPopup(false);
    popups->CloseMessage(false);
  }
  if (CToolboxManager* toolbox = WorldToolboxManager(m_pSharedInfos)) toolbox->Close(false);
  if (CFlashlight* flashlight = WorldFlashlight(m_pSharedInfos)) flashlight->Reset();
  if (particles) particles->RemoveAll();  // the closings may have started some
  if (CObjectsInterfaceEffects* effects = WorldClickEffects(m_pSharedInfos)) effects->ClearClickEffects();

  u32 pendingCount = 0;
  u32 pendingSize = 0;
  for (u32 i = 0; i < m_nObjectCount; ++i) {
    const CObjectsBase* object = m_ppObjects[i];
    if (object->m_bModelLoaded || !object->m_bScriptActive) continue;
    ++pendingCount;
    // Summed without wrapping: a size beyond the range is beyond every budget anyway.
    pendingSize = pendingSize > 0xFFFFFFFF - object->m_nMemorySize ? 0xFFFFFFFF : pendingSize + object->m_nMemorySize;
  }
  CSeekwellWorld* world = GameWorld();
  if (world && hadFocus && pendingCount) {
    world->SetLoadingRange(1, pendingCount + 1);
    world->StepLoading();
  }

  i32 released = 0;
  if (startGame) {
    released = OnReleaseTexturesMemory(0);
  } else if (m_nMemoryBudget != 0xFFFFFFFF &&
             static_cast<u64>(m_nLoadedSize) + pendingSize > static_cast<u64>(m_nMemoryBudget)) {
    released = OnReleaseTexturesMemory(RoomFor(m_nMemoryBudget, pendingSize));
  } else if (m_nLoadedLevels > kLoadedLevelsMax) {
    released = OnReleaseLevelsMemory(kLoadedLevelsMax);
  }
  if (released < 0) return ERR_FAILED;

  // Every object the level needs is loaded before any of them starts: a level's start may use
  // an interface that comes after it in the construction (the list along the bottom), and that
  // interface is not loaded yet in a game resumed before it was ever shown, or after its model
  // was released for memory.
  std::vector<u8> loadedNow;
  try {
    loadedNow.assign(m_nObjectCount, 0);
  } catch (const std::bad_alloc&) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_FAILED;
  }
  for (u32 i = 0; i < m_nObjectCount; ++i) {
    CObjectsBase* object = m_ppObjects[i];
    if (!object->m_bModelLoaded && (object->m_bScriptActive || AutoLoads(object))) {
      if (LoadForSwitch(object, focus, pendingSize) < 0) return ERR_FAILED;
      if (object->LoadReleaseScripts(chapter, 0) < 0) return ERR_FAILED;
      loadedNow[i] = 1;
      pendingSize -= pendingSize < object->m_nMemorySize ? pendingSize : object->m_nMemorySize;
      if (world && hadFocus) world->StepLoading();
    }
  }
  for (u32 i = 0; i < m_nObjectCount; ++i) {
    CObjectsBase* object = m_ppObjects[i];
    if (loadedNow[i] && startObjects) {
      if (object->m_nRunState == 0) {
        if (CObjectsBase::StartedEvent(object->RunScriptEvent(kEventStart)) && object->CheckParameters() >= 0)
          object->m_nRunState = 1;
      } else if (object->CheckParameters() < 0) {
        return ERR_FAILED;
      }
    } else if (!loadedNow[i] && object->m_bModelLoaded && object->m_bScriptActive) {
      if (object->LoadObjectSounds() < 0) return ERR_FAILED;
    }
    if (object->m_bScriptActive && m_listLoaded.FindNode(object)) m_listLoaded.MoveCurrentToHead();
    const u8 shown = object->m_bScriptActive && (!object->m_bAlternateView || object == focus) ? 1 : 0;
    object->m_bShown = shown;
    object->m_bHidden = shown ? 0 : 1;
    if (!NoFocusEvents(object)) {
      if (shown) {
        object->RunScriptEvent(kEventFocus);
        if (!object->m_bPrevShown) {
          object->RunScriptEvent(kEventShow);
          if (object->m_pLoadedWaiters) object->m_pLoadedWaiters->CompleteAll(1, object->m_nIndex, 0xFFFFFFFF);
        }
      } else if (object->m_bPrevShown) {
        object->RunScriptEvent(kEventHide);
      }
    }
    object->m_bPrevShown = shown;
  }

  // Levels first, then interfaces, the focus object last of its kind.
  const auto append = [this](bool levels, CObjectsBase* focusObject) {
    for (u32 i = 0; i < m_nObjectCount; ++i) {
      CObjectsBase* object = m_ppObjects[i];
      if (object != focusObject && IsLevel(object) == levels && object->m_bModelLoaded && object->m_bScriptActive)
        m_listFocus.AddTail(object, false);
    }
    if (IsLevel(focusObject) == levels) m_listFocus.AddTail(focusObject, false);
  };
  append(true, focus);
  append(false, focus);
  i32 result = 0;
  WalkList(m_listFocus, [&result](CObjectsBase* object) {
    if (result >= 0 && object->Resize() < 0) result = ERR_FAILED;
  });
  if (result < 0) return ERR_FAILED;
  if (focus->m_bAlternateView) {
    WalkList(m_listFocus, [focus](CObjectsBase* object) {
      if (object != focus && IsLevel(object)) object->m_bCovered = 1;
    });
  }
  // The level's glow starts with the level.
  if (focus->m_pEffects && focus->m_pEffects->GetPulseCount() > 0) focus->m_pEffects->RestartPulse();
  // The objects of the level are active: the tutorial shows the step they pushed, if any.
  if (CTutoManager* tuto = WorldTutoManager(m_pSharedInfos)) tuto->Refresh();
  return 0;
}

i32 CObjectsManager::EnterLevel() {
  m_bGameEntered = 0;
  CChaptersManager* chapters = Chapters();
  // A level is entered in a chapter of the construction: without one there is nothing to open.
  if (!chapters || chapters->m_nChapterCount == 0) return ERR_FAILED;
  bool reset = m_bStartGame != 0;
  const u32 current = chapters->m_nCurrentChapter;
  if (current == CHAPTER_NONE || (m_nRequestedChapter != -1 && static_cast<u32>(m_nRequestedChapter) != current)) {
    const u32 chapter = m_nRequestedChapter == -1 ? 0 : static_cast<u32>(m_nRequestedChapter);
    if (chapter >= chapters->m_nChapterCount) return ERR_FAILED;
    chapters->m_nCurrentChapter = chapter;
    reset = true;
  }
  if (reset) {
    if (ResetLevelManagers() < 0) return ERR_FAILED;
    for (u32 i = 0; i < m_nObjectCount; ++i) {
      if (m_ppObjects[i]->ReloadElementInfos() != 0) return ERR_FAILED;
      m_ppObjects[i]->m_nRunState = 0;
    }
  }
  // The profile played from now on; its saved game is resumed when it has one.
  bool resumed = false;
  CProfileManager* profiles = Profiles();
  const bool otherProfile = m_nRequestedProfile != -1 && profiles && m_nRequestedProfile != profiles->m_nCurrent;
  if (profiles && (profiles->m_nCurrent == -1 || otherProfile)) {
    profiles->SetCurrentProfile(m_nRequestedProfile == -1 ? 0 : m_nRequestedProfile);
    const ProfileRecord* record = profiles->GetCurrentProfile();
    resumed = record && record->m_bSaved;
  }
  if (m_nRequestedLevel == -1)
    m_nRequestedLevel = static_cast<i32>(chapters->m_pChapters[chapters->m_nCurrentChapter].m_nLevel);
  const i32 level = m_nRequestedLevel;
  const u8 startGame = m_bStartGame;
  if (OpenLevel(static_cast<u32>(level), startGame, nullptr) < 0) return ERR_FAILED;
  if (SwitchLevel(level, startGame, resumed ? 0 : 1) < 0) return ERR_FAILED;
  if (resumed && profiles->LoadGame(static_cast<u32>(profiles->m_nCurrent)) < 0) return ERR_FAILED;
  m_nRequestedProfile = -1;
  if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->ClearRequests();
  i32 result = 0;
  WalkList(m_listFocus, [&result, resumed, profiles](CObjectsBase* object) {
    // A resumed object was not started: its restored state is checked instead. A state the
    // game refuses refuses the saved game (kept aside, not written over by the fresh start).
    if (result >= 0 && resumed && object->m_nRunState != 0 && object->CheckParameters() < 0) {
      result = ERR_FAILED;
      profiles->RefuseSavedGame(static_cast<u32>(profiles->m_nCurrent),
                                UtilsFormatA("the restored object \"%s\" fails its parameter check",
                                             object->m_szName ? object->m_szName : ""));
    }
    if (result >= 0 && object->LoadElementSounds() < 0) result = ERR_FAILED;
  });
  if (result < 0 || PrepareFocusSounds() < 0) return ERR_FAILED;
  m_bGameEntered = 1;
  return 0;
}

i32 CObjectsManager::PrepareFocusSounds() {
  CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos);
  if (!sounds) return 0;
  i32 result = 0;
  WalkList(m_listFocus, [sounds, &result](CObjectsBase* object) {
    sounds->RequestObjectSounds(object->m_nIndex);
    if (object->m_pEffects && object->m_pEffects->RequestSounds() < 0) result = ERR_FAILED;
  });
  if (result < 0) return ERR_FAILED;
  return sounds->PrepareAllSounds() < 0 ? ERR_FAILED : 0;
}

i32 CObjectsManager::ResetLevelManagers() {
  // No particle, fade or click effect of the previous chapter survives into the next one.
  if (CParticules* particles = WorldParticules(m_pSharedInfos)) particles->RemoveAll();
  if (CFadeManager* fades = WorldFadeManager(m_pSharedInfos)) fades->RemoveAll();
  if (CScalingManager* scalings = WorldScalingManager(m_pSharedInfos)) scalings->RemoveAll();
  if (CRotationManager* rotations = WorldRotationManager(m_pSharedInfos)) rotations->RemoveAll();
  if (CPositionManager* moves = WorldPositionManager(m_pSharedInfos)) moves->RemoveAll();
  if (CObjectsInterfaceEffects* effects = WorldClickEffects(m_pSharedInfos)) effects->ClearClickEffects();
  // No popup of the previous chapter either, the toolbox closes; the tutorial starts afresh.
  if (CPopupManager* popups = WorldPopupManager(m_pSharedInfos)) {
    popups->ClearLabelGroups();
    popups->StopNarrator();
    popups->CloseTextPopup(false);
    popups->CloseMessage(false);
  }
  if (CToolboxManager* toolbox = WorldToolboxManager(m_pSharedInfos)) toolbox->Close(false);
  if (CTutoManager* tuto = WorldTutoManager(m_pSharedInfos)) {
    if (tuto->Release() < 0 || tuto->Load() < 0) return ERR_FAILED;
  }
  // Then no timer of the previous chapter survives either, and the drop rules, which belong to
  // the level left, go: each level declares its own.
  if (CTimerManager* timers = WorldTimerManager(m_pSharedInfos)) {
    if (timers->Release() < 0 || timers->Load() < 0) return ERR_FAILED;
  }
  if (CDragDropManager* drops = WorldDragDropManager(m_pSharedInfos)) {
    drops->Release();
    if (drops->Load() < 0) return ERR_FAILED;
  }
  // The calls the scripts of the previous chapter left waiting are dropped with them: the
  // objects start afresh.
  if (CScriptManager* scripts = m_pSharedInfos->m_pSharedInfosEx ? m_pSharedInfos->m_pSharedInfosEx->m_pScriptManager : nullptr)
    scripts->ResetAll();
  // A game that starts again from its first chapter starts without objectives.
  CObjectiveManager* objectives = WorldObjectiveManager(m_pSharedInfos);
  const CChaptersManager* chapters = Chapters();
  if (objectives && chapters && chapters->m_nCurrentChapter == 0) {
    if (objectives->Release() < 0 || objectives->Load() < 0) return ERR_FAILED;
  }
  return 0;
}

// ---- Model memory release -------------------------------------------------------------------

namespace {

// A model that may go: loaded, its scripts not running for the current level, and not one the
// game keeps loaded for the whole run.
bool Releasable(const CObjectsBase* object) {
  return object->m_bModelLoaded && !object->m_bScriptActive && !AutoLoads(object);
}

}  // namespace

i32 CObjectsManager::ReleaseForMemory(CObjectsBase* object, const wchar* format) {
  UtilsLog(m_pSharedInfos->m_szLogPath, 0, format, object->m_szName ? object->m_szName : "");
  return object->ReleaseModel(false) != 0 || object->ReleaseObjectSounds() != 0 ? ERR_FAILED : 0;
}

i32 CObjectsManager::OnReleaseTexturesMemory(u32 target) {
  // Least recently used first; models that still serve the level go only when marked optional
  // and only once nothing else is left to release.
  for (CObjectsBase* object : ListObjects(m_listLoaded, ListOrder::LastFirst)) {
    if (m_nLoadedSize <= target) break;
    if (!Releasable(object)) continue;
    if (ReleaseForMemory(object, u"######### CObjectsManager::OnReleaseTexturesMemory \"%S\"\n") < 0) return ERR_FAILED;
  }
  for (CObjectsBase* object : ListObjects(m_listLoaded, ListOrder::LastFirst)) {
    if (m_nLoadedSize <= target) break;
    if (!object->m_bModelLoaded || !object->m_bScriptActive || object->m_nDependencyMark != 1) continue;
    if (ReleaseForMemory(object, u"######### CObjectsManager::OnReleaseTexturesMemory *\"%S\"\n") < 0) return ERR_FAILED;
  }
  return 0;
}

i32 CObjectsManager::OnReleaseLevelsMemory(u32 count) {
  for (CObjectsBase* object : ListObjects(m_listLoaded, ListOrder::LastFirst)) {
    if (m_nLoadedLevels <= count) break;
    if (!Releasable(object)) continue;
    if (ReleaseForMemory(object, u"######### CObjectsManager::OnReleaseLevelsMemory \"%S\"\n") < 0) return ERR_FAILED;
  }
  return 0;
}

i32 CObjectsManager::LoadObject(u32 objectIndex, u32 chapter) {
  CObjectsBase* object = GetObject(objectIndex);
  if (!object) return ERR_FAILED;
  CScriptManager* scripts = m_pSharedInfos->m_pSharedInfosEx ? m_pSharedInfos->m_pSharedInfosEx->m_pScriptManager : nullptr;
  if (scripts && object->m_pScript && scripts->ResetScript(object->m_pScript) != 0) return ERR_FAILED;
  if (object->StopScripts() != 0 || object->LoadReleaseScripts(chapter, 0) != 0) return ERR_FAILED;
  // An object whose start fails stays unstarted; the caller goes on without it.
  if (!CObjectsBase::StartedEvent(object->RunScriptEvent(kEventStart))) return 0;
  if (object->CheckParameters() >= 0) object->m_nRunState = 1;
  return 0;
}

// ---- Model memory bookkeeping ----------------------------------------------------------------

void CObjectsManager::OnObjectLoaded(CObjectsBase* object) {
  if (!object) return;
  if (m_listLoaded.FindNode(object)) {
    m_listLoaded.MoveCurrentToHead();
  } else {
    m_listLoaded.AddHead(object, false);
  }
  m_nLoadedSize += object->m_nMemorySize;
  if (IsLevel(object)) ++m_nLoadedLevels;
  ++m_nLoadedCount;
}

// A release the counters never saw (a model dropped twice) leaves them at 0 rather than wrapping
// them to the top of the range, where every budget test would fail.
void CObjectsManager::OnObjectReleased(CObjectsBase* object) {
  if (!object) return;
  m_nLoadedSize -= m_nLoadedSize < object->m_nMemorySize ? m_nLoadedSize : object->m_nMemorySize;
  if (IsLevel(object) && m_nLoadedLevels) --m_nLoadedLevels;
  if (m_nLoadedCount) --m_nLoadedCount;
}
