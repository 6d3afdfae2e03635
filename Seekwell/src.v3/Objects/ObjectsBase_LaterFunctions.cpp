// CObjectsBase: the script functions for popups, tutorial, objectives and toolbars, sounds,
// music, timers, the mouse and particles, and the class hooks of the game-flow family (the rest
// of that family is in ObjectsBase_FlowFunctions.cpp). A function whose manager or interface
// object the world lacks answers ERR_FAILED, so a script relying on it stops at the call. A game
// without sound (no audio engine, or no surround manager) accepts every sound call and plays
// nothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "Objects/ObjectsBase.h"

#include "Interfaces/ObjectsInterfaceHint.h"
#include "Interfaces/ObjectsInterfaceToolbarInventory.h"
#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"
#include "Objects/ItemFunctionSupport.h"
#include "Kest/ScriptStatus.h"
#include "Interfaces/ObjectsInterfaceMonitor.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/FadeManager.h"
#include "Managers/ObjectiveManager.h"
#include "Managers/Particules.h"
#include "Managers/PopupManager.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/MusicManager.h"
#include "Script/ScriptBaseKest.h"
#include "Managers/SurroundManager.h"
#include "World/SeekwellWorld.h"
#include "World/Splashscreens.h"
#include "Managers/TimerManager.h"
#include "Managers/ToolboxManager.h"
#include "Managers/TutoManager.h"
#include "Objects/ItemListIterator.h"
#include "Objects/ObjectsLevel.h"
#include "Objects/ObjectsManager.h"
#include "World/GameServices.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

// The music manager's name buffer, terminator included.
constexpr size_t MUSIC_NAME_CHARS = 260;

// The world's music manager, or null when the world has no audio engine or no music manager.
CMusicManager* WorldMusicManager(CSharedInfos* sharedInfos) {
  auto* world = sharedInfos ? dynamic_cast<CManagedWorld*>(sharedInfos->m_pWorld) : nullptr;
  return world && world->m_pAudioEngine ? world->m_pMusicManager : nullptr;
}

// The surround manager for the sound functions: null when the world has no audio engine or no
// surround manager, and the calls are then accepted without effect.
CSurroundManager* ScriptSounds(CSharedInfos* sharedInfos) {
  CWorld* world = sharedInfos ? sharedInfos->m_pWorld : nullptr;
  return world && world->m_pAudioEngine ? WorldSurroundManager(sharedInfos) : nullptr;
}

}  // namespace

// ---- Objects, dependencies and game flow ----

// Accepted for the scripts that call it; changes nothing.
i32 CObjectsBase::setGlobalInfos(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

// The key and value go to the class's own handler (the base class has none: ERR_FAILED).
i32 CObjectsBase::setObjectParameters(ScriptHostCall* call) {
  return LoadEventsFromParam(ScriptArgText(call, 0), ScriptArgText(call, 1));
}

// The base object has no class parameters; classes with parameters replace it.
i32 CObjectsBase::getObjectParameters(ScriptHostCall* call) {
  (void)call;
  return ERR_FAILED;
}

// The base object has no render switches: done, without a value. Classes with switches
// replace it.
i32 CObjectsBase::setObjectExtraRender(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE_NOVALUE;
}

// ---- Popups, tutorial, objectives and toolbars ----

// (text name): the popup of the construction's hint object. ERR_FAILED without a hint object or
// for a name that is not an extra text.
i32 CObjectsBase::setHintPopup(ScriptHostCall* call) {
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  auto* hint = objects ? dynamic_cast<CObjectsInterfaceHint*>(objects->GetObject(objects->m_nHintObject)) : nullptr;
  if (!hint) return ERR_FAILED;
  return hint->SetHintPopup(ScriptArgText(call, 0)) < 0 ? ERR_FAILED : SCRIPT_DONE;
}

namespace {

// PushTuto with the call's seven values for the calling object.
i32 PushStep(CObjectsBase* caller, ScriptHostCall* call, u8 wait) {
  CTutoManager* tuto = WorldTutoManager(caller->m_pSharedInfos);
  if (!tuto) return ERR_FAILED;
  return tuto->PushTuto(caller->m_nIndex, ScriptArgText(call, 0), ScriptArgText(call, 1), ScriptArgText(call, 2),
                        ScriptArgF32(call, 3), ScriptArgText(call, 4), ScriptArgText(call, 5), ScriptArgText(call, 6),
                        wait);
}

}  // namespace

i32 CObjectsBase::pushTuto(ScriptHostCall* call) { return PushStep(this, call, 0) < 0 ? ERR_FAILED : SCRIPT_DONE; }

// The script goes on when a step ends (any step: the tutorial resumes all its waiters at once).
// With the tutorial off nothing is pushed, so nothing would end: the script goes on at once.
i32 CObjectsBase::_pushTuto(ScriptHostCall* call) {
  CTutoManager* tuto = WorldTutoManager(m_pSharedInfos);
  const bool off = tuto && tuto->m_bDisabled;
  if (PushStep(this, call, 1) < 0) return ERR_FAILED;
  if (off) return SCRIPT_DONE;
  return SuspendCall(this, call, 0, [tuto](const CommandHandle& handle) { return tuto->AddCommand(&handle); });
}

i32 CObjectsBase::popTuto(ScriptHostCall* call) {
  CTutoManager* tuto = WorldTutoManager(m_pSharedInfos);
  if (!tuto) return ERR_FAILED;
  return tuto->PopTuto(m_nIndex, ScriptArgText(call, 0)) < 0 ? ERR_FAILED : SCRIPT_DONE;
}

namespace {

// The key of an objective or sub-objective named by a script: OBJECTIVE_NO_TEXT for an empty
// name, else the number of that text among the extra texts. false for a name that is not one of
// them (or a world without extra texts).
bool ObjectiveKey(CSharedInfos* shared, const char* name, u32* key) {
  if (name[0] == 0) {
    *key = OBJECTIVE_NO_TEXT;
    return true;
  }
  CExtraTextManager* texts = WorldExtraTextManager(shared);
  const i32 number = texts ? texts->FindText(name) : -1;
  if (number < 0) return false;
  *key = static_cast<u32>(number);
  return true;
}

// Runs one objective operation with the keys of the call's first argCount names: done when the
// manager takes it, ERR_FAILED without a manager, with an unknown name or when it refuses.
template <class Operation>
i32 ForwardObjective(CSharedInfos* shared, ScriptHostCall* call, u32 argCount, Operation operation) {
  CObjectiveManager* objectives = WorldObjectiveManager(shared);
  u32 keys[2] = {OBJECTIVE_NO_TEXT, OBJECTIVE_NO_TEXT};
  if (!objectives) return ERR_FAILED;
  for (u32 i = 0; i < argCount; ++i) {
    if (!ObjectiveKey(shared, ScriptArgText(call, i), &keys[i])) return ERR_FAILED;
  }
  return operation(*objectives, keys[0], keys[1]) < 0 ? ERR_FAILED : SCRIPT_DONE;
}

}  // namespace

i32 CObjectsBase::startObjective(ScriptHostCall* call) {
  return ForwardObjective(m_pSharedInfos, call, 1, [](CObjectiveManager& o, u32 key, u32) { return o.StartObjective(key); });
}

i32 CObjectsBase::stopObjective(ScriptHostCall* call) {
  return ForwardObjective(m_pSharedInfos, call, 1, [](CObjectiveManager& o, u32 key, u32) { return o.StopObjective(key); });
}

i32 CObjectsBase::putObjectiveToTop(ScriptHostCall* call) {
  return ForwardObjective(m_pSharedInfos, call, 1,
                          [](CObjectiveManager& o, u32 key, u32) { return o.PutObjectiveToTop(key); });
}

i32 CObjectsBase::startSubObjective(ScriptHostCall* call) {
  return ForwardObjective(m_pSharedInfos, call, 2,
                          [](CObjectiveManager& o, u32 key, u32 sub) { return o.StartSubObjective(key, sub); });
}

i32 CObjectsBase::stopSubObjective(ScriptHostCall* call) {
  return ForwardObjective(m_pSharedInfos, call, 2,
                          [](CObjectiveManager& o, u32 key, u32 sub) { return o.StopSubObjective(key, sub); });
}

i32 CObjectsBase::putSubObjectiveToTop(ScriptHostCall* call) {
  return ForwardObjective(m_pSharedInfos, call, 2,
                          [](CObjectiveManager& o, u32 key, u32 sub) { return o.PutSubObjectiveToTop(key, sub); });
}

// The current objective's text opens as a popup text and the call waits until it closes. With
// no objective open there is nothing to show, and a refused popup (a narrator line) has nothing
// to wait for: both go on at once.
i32 CObjectsBase::_showCurrentObjective(ScriptHostCall* call) {
  CObjectiveManager* objectives = WorldObjectiveManager(m_pSharedInfos);
  auto* game = dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld);
  auto* popups = game ? dynamic_cast<CPopupManager*>(game->m_pPopupManager) : nullptr;
  if (!objectives || !popups) return ERR_FAILED;
  const u32 key = objectives->GetCurrentObjective();
  if (key == OBJECTIVE_NO_TEXT || popups->ShowPopupText(key) < 0) return SCRIPT_DONE;
  return SuspendCall(this, call, 0, [popups](const CommandHandle& handle) { return popups->AddCommand(&handle); });
}

namespace {
// A full-screen picture named by the script's first argument ("*" first: cropped, else whole),
// shown by the splash manager; the call waits in world state `state` until it ends. A picture
// that cannot be shown answers `refused`.
i32 WaitForPicture(CObjectsBase* caller, ScriptHostCall* call, u32 state, i32 refused) {
  auto* game = dynamic_cast<CSeekwellWorld*>(caller->m_pSharedInfos->m_pWorld);
  CSplashscreens* splash = game ? game->m_pSplashscreens : nullptr;
  const char* text = ScriptArgText(call, 0);
  if (!splash || !text) return ERR_FAILED;
  const u8 whole = text[0] == '*' ? 0 : 1;
  if (!whole) ++text;
  // Widened byte by byte; a longer name is no picture's.
  wchar name[260];
  u32 n = 0;
  for (; text[n] && n < 259; ++n) name[n] = static_cast<u8>(text[n]);
  if (text[n]) return refused;
  name[n] = 0;
  const i32 shown = state == WORLD_STATE_VIDEO ? splash->ShowVideo(name, whole) : splash->ShowImage(name, whole);
  if (shown < 0) return refused;
  game->SetWorldState(state, TRANSITION_FADE, 0);
  return SuspendCall(caller, call, 0, [splash](const CommandHandle& handle) { return splash->AddCommand(&handle); });
}
}  // namespace

// A video that cannot be played is skipped: the script goes on at once.
i32 CObjectsBase::_waitForVideo(ScriptHostCall* call) { return WaitForPicture(this, call, WORLD_STATE_VIDEO, SCRIPT_DONE); }

// An image that cannot be shown fails the call.
i32 CObjectsBase::_waitForImage(ScriptHostCall* call) { return WaitForPicture(this, call, WORLD_STATE_IMAGE, ERR_FAILED); }

// The named monitor (type 261, its model loaded), or null.
static CObjectsInterfaceMonitor* FindMonitor(CSharedInfos* sharedInfos, const char* name) {
  CObjectsManager* objects = WorldObjectsManager(sharedInfos);
  const i32 found = objects ? objects->FindObjectByTypeAndName(name, 261) : -1;
  CObjectsBase* object = found < 0 ? nullptr : objects->GetObject(static_cast<u32>(found));
  return object && object->m_bModelLoaded ? dynamic_cast<CObjectsInterfaceMonitor*>(object) : nullptr;
}

// (monitor name, command, value): configures this scene's record in the named monitor.
i32 CObjectsBase::setMonitorParameters(ScriptHostCall* call) {
  CObjectsInterfaceMonitor* monitor = FindMonitor(m_pSharedInfos, ScriptArgText(call, 0));
  if (!monitor) return ERR_FAILED;
  return monitor->SetMonitorParameters(m_nIndex, ScriptArgText(call, 1), ScriptArgText(call, 2)) < 0 ? ERR_FAILED
                                                                                                      : SCRIPT_DONE;
}

// (monitor name, command, float value): sets or adds to this scene's score in the named monitor.
i32 CObjectsBase::onMonitorUpdate(ScriptHostCall* call) {
  CObjectsInterfaceMonitor* monitor = FindMonitor(m_pSharedInfos, ScriptArgText(call, 0));
  if (!monitor) return ERR_FAILED;
  return monitor->OnMonitorUpdate(m_nIndex, ScriptArgText(call, 1), ScriptArgF32(call, 2)) < 0 ? ERR_FAILED
                                                                                               : SCRIPT_DONE;
}

namespace {

// The first items-list toolbar of the construction, when it is loaded; null otherwise.
CObjectsInterfaceToolbarItemsList* LoadedItemsList(CSharedInfos* sharedInfos) {
  CObjectsManager* objects = WorldObjectsManager(sharedInfos);
  for (u32 i = 0; objects && i < objects->m_nObjectCount; ++i) {
    CObjectsBase* object = objects->m_ppObjects[i];
    if (!object || object->m_nType != ITEMS_LIST_TYPE) continue;
    auto* list = dynamic_cast<CObjectsInterfaceToolbarItemsList*>(object);
    return list && list->m_bModelLoaded && list->m_pElements ? list : nullptr;
  }
  return nullptr;
}

}  // namespace

// (items, extra items, options): this object's list in the items-list toolbar, then the call
// waits until every item is found. Hidden items are left out; an item of another object fails
// the call. A list that ends up without an entry has nothing to wait for: the call is done.
i32 CObjectsBase::_onToolbarList(ScriptHostCall* call) {
  CObjectsInterfaceToolbarItemsList* list = LoadedItemsList(m_pSharedInfos);
  if (!list || list->SetListOptions(m_nIndex, ScriptArgText(call, 2)) < 0) return ERR_FAILED;
  auto add = [&](const char* items, bool extra) {
    return WalkItemList(this, items, [&](const ListedItem& listed) {
      if (listed.object != this) return ERR_FAILED;
      if (listed.item->m_bHidden || (listed.item->m_nState & ITEM_HIDDEN)) return 0;
      const i32 added = extra ? list->AddListItemEx(m_nIndex, listed.element) : list->AddListItem(m_nIndex, listed.element);
      return added < 0 ? ERR_FAILED : 0;
    });
  };
  if (add(ScriptArgText(call, 0), false) < 0 || add(ScriptArgText(call, 1), true) < 0) return ERR_FAILED;
  const ToolbarItemsListRecord* record = list->GetRecord(m_nIndex);
  if (!record || record->m_entries.empty()) return SCRIPT_DONE;
  return list->StartList(m_nIndex, call ? call->callRecord : 0) < 0 ? ERR_FAILED : SCRIPT_SUSPEND;
}

namespace {

// The first inventory toolbar of the construction, when it is loaded; null otherwise.
CObjectsInterfaceToolbarInventory* LoadedInventory(CSharedInfos* sharedInfos) {
  CObjectsManager* objects = WorldObjectsManager(sharedInfos);
  for (u32 i = 0; objects && i < objects->m_nObjectCount; ++i) {
    CObjectsBase* object = objects->m_ppObjects[i];
    if (!object || object->m_nType != INVENTORY_TYPE) continue;
    auto* inventory = dynamic_cast<CObjectsInterfaceToolbarInventory*>(object);
    return inventory && inventory->m_bModelLoaded && inventory->m_pElements ? inventory : nullptr;
  }
  return nullptr;
}

// Visits the shown items of the list, resolved against the inventory: an item of another
// object, or a refused item, stops the walk with ERR_FAILED (those done before stay done).
i32 WalkInventoryItems(CObjectsInterfaceToolbarInventory* inventory, const char* list,
                       const std::function<i32(u32)>& visit) {
  const i32 result = WalkItemList(inventory, list, [&](const ListedItem& listed) {
    if (listed.object != inventory) return ERR_FAILED;
    if (listed.item->m_bHidden) return 0;
    return visit(listed.element) < 0 ? ERR_FAILED : 0;
  });
  return result < 0 ? ERR_FAILED : SCRIPT_DONE;
}

i32 AddToInventory(CSharedInfos* sharedInfos, ScriptHostCall* call) {
  CObjectsInterfaceToolbarInventory* inventory = LoadedInventory(sharedInfos);
  if (!inventory) return ERR_FAILED;
  const u32 count = ScriptArgU32(call, 1);
  if (count == 0) return ERR_FAILED;
  return WalkInventoryItems(inventory, ScriptArgText(call, 0),
                            [&](u32 item) { return inventory->AddInventoryItems(item, count); });
}

i32 RemoveFromInventory(CSharedInfos* sharedInfos, ScriptHostCall* call) {
  CObjectsInterfaceToolbarInventory* inventory = LoadedInventory(sharedInfos);
  if (!inventory) return ERR_FAILED;
  return WalkInventoryItems(inventory, ScriptArgText(call, 0),
                            [&](u32 item) { return inventory->RemoveInventoryItem(item); });
}

}  // namespace

i32 CObjectsBase::onAddInventoryItems(ScriptHostCall* call) { return AddToInventory(m_pSharedInfos, call); }

i32 CObjectsBase::_onAddInventoryItems(ScriptHostCall* call) {
  if (AddToInventory(m_pSharedInfos, call) != SCRIPT_DONE) return ERR_FAILED;
  return WaitForFades(this, call);
}

i32 CObjectsBase::onRemoveInventoryItems(ScriptHostCall* call) { return RemoveFromInventory(m_pSharedInfos, call); }

i32 CObjectsBase::_onRemoveInventoryItems(ScriptHostCall* call) {
  if (RemoveFromInventory(m_pSharedInfos, call) != SCRIPT_DONE) return ERR_FAILED;
  return WaitForFades(this, call);
}

// Opens the named popup text and waits until it closes; a text that is not opened (an unknown
// name, a narrator line) lets the script go on at once.
i32 CObjectsBase::_waitForPopupText(ScriptHostCall* call) {
  CPopupManager* popups = WorldPopupManager(m_pSharedInfos);
  if (!popups) return ERR_FAILED;
  if (popups->ShowPopupTextByName(ScriptArgText(call, 0)) < 0) return SCRIPT_DONE;
  return SuspendCall(this, call, 0, [popups](const CommandHandle& handle) { return popups->AddCommand(&handle); });
}

// Opens a message popup of this object in the named popups interface object (text, item) and
// waits until it closes. A text name that is not an extra text is refused before anything
// happens: the interface object gets no "OnFocus" and "OnShow" for a popup that cannot open.
// Otherwise it gets both before the open; an open refused after them (a failed layout) gives it
// "OnHide" and the objects manager its previous popups object back. A refusal lets the script
// go on at once.
i32 CObjectsBase::_waitForPopupMessage(ScriptHostCall* call) {
  CPopupManager* popups = WorldPopupManager(m_pSharedInfos);
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  if (!popups || !objects) return ERR_FAILED;
  const i32 found = objects->FindObjectByTypeAndName(ScriptArgText(call, 0), 259);
  CObjectsBase* object = found < 0 ? nullptr : objects->GetObject(static_cast<u32>(found));
  if (!object || !object->m_bModelLoaded) return ERR_FAILED;
  auto* world = dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld);
  auto* texts = world ? dynamic_cast<CExtraTextManager*>(world->m_pExtraTextManager) : nullptr;
  if (!texts || texts->FindText(ScriptArgText(call, 1)) < 0) return SCRIPT_DONE;
  const u32 previous = objects->m_nPopupsObject;
  objects->m_nPopupsObject = static_cast<u32>(found);
  CGameServices* services = m_pSharedInfos->m_pSharedInfosEx ? m_pSharedInfos->m_pSharedInfosEx->m_pGameServices : nullptr;
  const u32 chapter = services ? services->GetCurrentChapter() : 0;
  if (objects->LoadObject(static_cast<u32>(found), chapter) < 0) {
    objects->m_nPopupsObject = previous;
    return ERR_FAILED;
  }
  object->RunScriptEvent(SCRIPT_EVENT_FOCUS);
  object->RunScriptEvent(SCRIPT_EVENT_SHOW);
  if (popups->ShowPopupMessage(m_nIndex, ScriptArgText(call, 1), ScriptArgText(call, 2)) < 0) {
    object->RunScriptEvent(SCRIPT_EVENT_HIDE);
    objects->m_nPopupsObject = previous;
    return SCRIPT_DONE;
  }
  return SuspendCall(this, call, 0, [popups](const CommandHandle& handle) { return popups->AddCommand(&handle); });
}

// (toolbox object): the named toolbox window (type 260, its model loaded) becomes the objects
// manager's toolbox window, is loaded for the current chapter, hears "OnFocus" and "OnShow" and
// opens over this object; the call resumes when it closes. A toolbox that refuses to open lets
// the script go on at once, after "OnHide" and with the previous window recorded again.
i32 CObjectsBase::_waitForToolbox(ScriptHostCall* call) {
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  CToolboxManager* toolboxes = WorldToolboxManager(m_pSharedInfos);
  if (!objects || !toolboxes) return ERR_FAILED;
  const i32 found = objects->FindObjectByTypeAndName(ScriptArgText(call, 0), 260);
  CObjectsBase* toolbox = found < 0 ? nullptr : objects->GetObject(static_cast<u32>(found));
  // A window cannot reload its own script from inside one of its calls.
  if (!toolbox || !toolbox->m_bModelLoaded || toolbox == this) return ERR_FAILED;

  const u32 previous = objects->m_nToolboxObject;
  objects->m_nToolboxObject = static_cast<u32>(found);
  CGameServices* services = m_pSharedInfos->m_pSharedInfosEx ? m_pSharedInfos->m_pSharedInfosEx->m_pGameServices : nullptr;
  if (objects->LoadObject(objects->m_nToolboxObject, services ? services->GetCurrentChapter() : 0) < 0) {
    objects->m_nToolboxObject = previous;
    return ERR_FAILED;
  }
  toolbox->RunScriptEvent(SCRIPT_EVENT_FOCUS);
  toolbox->RunScriptEvent(SCRIPT_EVENT_SHOW);
  if (toolboxes->Start(m_nIndex, 0) < 0) {
    toolbox->RunScriptEvent(SCRIPT_EVENT_HIDE);
    objects->m_nToolboxObject = previous;
    return SCRIPT_DONE;
  }
  return SuspendCall(this, call, 0, [toolboxes](const CommandHandle& handle) { return toolboxes->AddCommand(&handle); });
}

// ---- Sounds, music, timers, mouse and particles ----

// Music plays through the music manager; with no audio engine or no music manager the call
// is accepted and changes nothing. An empty name stops the music and forgets it.
i32 CObjectsBase::setMusic(ScriptHostCall* call) {
  CMusicManager* music = WorldMusicManager(m_pSharedInfos);
  if (!music) return SCRIPT_DONE;
  const char* name = ScriptArgText(call, 0);
  if (!name[0]) {
    music->ForgetMusic();
    return SCRIPT_DONE;
  }
  // Widened byte by byte: music names are plain ASCII file names.
  wchar wide[MUSIC_NAME_CHARS];
  const size_t length = std::strlen(name);
  if (length >= MUSIC_NAME_CHARS) return ERR_FAILED;
  for (size_t i = 0; i <= length; ++i) wide[i] = static_cast<wchar>(static_cast<u8>(name[i]));
  music->PlayMusic(wide, 0, 1);
  music->SetVolume(-1.0f, 1);
  return SCRIPT_DONE;
}

// The click sounds of the whole game; the surround manager's answer does not stop the script
// (a sound that fails to load just stays silent).
i32 CObjectsBase::setNullClickSound(ScriptHostCall* call) {
  if (CSurroundManager* sounds = ScriptSounds(m_pSharedInfos)) sounds->SetNullClickSound(ScriptArgText(call, 0));
  return SCRIPT_DONE;
}

i32 CObjectsBase::setDefaultClickSound(ScriptHostCall* call) {
  if (CSurroundManager* sounds = ScriptSounds(m_pSharedInfos)) sounds->SetDefaultClickSound(ScriptArgText(call, 0));
  return SCRIPT_DONE;
}

i32 CObjectsBase::setNegativeClickSound(ScriptHostCall* call) {
  if (CSurroundManager* sounds = ScriptSounds(m_pSharedInfos)) sounds->SetNegativeClickSound(ScriptArgText(call, 0));
  return SCRIPT_DONE;
}

// (items, sound): each listed item of this object keeps the sound's position in this object's
// sound list. An item of another object fails the call; the items before it keep the sound.
i32 CObjectsBase::setItemsClickSound(ScriptHostCall* call) {
  CSurroundManager* sounds = ScriptSounds(m_pSharedInfos);
  if (!sounds) return SCRIPT_DONE;
  const i32 position = sounds->SetItemsClickSound(m_nIndex, ScriptArgText(call, 1));
  const u32 stored = position > 0 ? static_cast<u32>(position) : 0;
  const i32 result = WalkItemList(this, ScriptArgText(call, 0), [this, stored](const ListedItem& listed) {
    if (listed.object != this) return ERR_FAILED;
    listed.item->m_nClickSound = stored;
    return 0;
  });
  return result < 0 ? ERR_FAILED : SCRIPT_DONE;
}

// (name, options, loop, min seconds, max seconds): an ambient sound of this object.
i32 CObjectsBase::setSurroundSound(ScriptHostCall* call) {
  if (CSurroundManager* sounds = ScriptSounds(m_pSharedInfos)) {
    sounds->SetSurroundSound(m_nIndex, ScriptArgText(call, 0), ScriptArgText(call, 1),
                             static_cast<i32>(ScriptArgU32(call, 2)), ScriptArgF32(call, 3), ScriptArgF32(call, 4));
  }
  return SCRIPT_DONE;
}

i32 CObjectsBase::playSound(ScriptHostCall* call) {
  if (CSurroundManager* sounds = ScriptSounds(m_pSharedInfos)) sounds->PlaySound(m_nIndex, ScriptArgText(call, 0));
  return SCRIPT_DONE;
}

// Accepted for the scripts that call it; changes nothing.
i32 CObjectsBase::setCursor(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

// "free" lets the wheel zoom and drags pan the object's scene, "lock" holds the camera; any
// other word fails and changes nothing.
i32 CObjectsBase::setMouseConfig(ScriptHostCall* call) {
  const char* word = ScriptArgText(call, 0);
  if (std::strcmp(word, "free") == 0) {
    m_nMouseMode = 0;
  } else if (std::strcmp(word, "lock") == 0) {
    m_nMouseMode = 1;
  } else {
    return ERR_FAILED;
  }
  return SCRIPT_DONE;
}

// The named function of this object runs, with the parameter, when the time is over.
i32 CObjectsBase::onTimerFunction(ScriptHostCall* call) {
  CTimerManager* timers = WorldTimerManager(m_pSharedInfos);
  if (!timers) return ERR_FAILED;
  const u32 mode = CTimerManager::GetTimerMode(ScriptArgText(call, 2));
  if (timers->AddTimer(ScriptArgText(call, 0), ScriptArgText(call, 1), mode, TIMER_FUNCTION_CONTEXT,
                       ScriptArgF32(call, 3), m_nIndex, call->callRecord) < 0)
    return ERR_FAILED;
  return SCRIPT_DONE;
}

// Accepted for the scripts that call it; changes nothing.
i32 CObjectsBase::onItemsClickParticules(ScriptHostCall* call) {
  (void)call;
  return SCRIPT_DONE;
}

namespace {
// The options of "addParticulesOnItems" ("size=", "texture=", "quarter=", "seconds=",
// "color="); an option the text does not give keeps its default.
struct ParticuleOptions {
  u32 size = 16;
  u32 texture = 1;
  u32 quarter = 0;
  f32 seconds = 1.0f;
  u32 color = 0xFFFFFFFF;
};

void ParseParticuleOptions(const char* text, bool withSize, ParticuleOptions* o) {
  ListToken token;
  const char* cursor = text;
  while (ItemListNextToken(&cursor, &token)) {
    const std::string word(token.m_pText, token.m_nLength);
    auto value = [&word](const char* key) -> const char* {
      const size_t n = std::strlen(key);
      return word.compare(0, n, key) == 0 ? word.c_str() + n : nullptr;
    };
    if (const char* v = value("size=")) {
      if (!withSize) continue;
      const long n = std::strtol(v, nullptr, 10);
      o->size = n == 1 ? 4 : n == 2 ? 8 : n == 3 ? 12 : 16;
    } else if (const char* v = value("texture=")) {
      static const char* const kNames[] = {"firework", "star", "pulse", "extra"};
      for (u32 i = 0; i < 4; ++i)
        if (std::strcmp(v, kNames[i]) == 0) o->texture = i;
    } else if (const char* v = value("quarter=")) {
      const long n = std::strtol(v, nullptr, 10);
      o->quarter = n > 0 ? static_cast<u32>(std::min(n - 1, 3L)) : 0;
    } else if (const char* v = value("seconds=")) {
      const f32 seconds = static_cast<f32>(std::strtod(v, nullptr));
      if (std::isfinite(seconds)) o->seconds = seconds;
    } else if (const char* v = value("color=")) {
      o->color = CObjectsLevel::ParseHexColor(v, 0xFFFFFFFF);
    }
  }
}

// The item's place on the screen: the origin of its final matrix through the screen view and
// projection, in virtual pixels (y down). Without the world's math object: the matrix's origin.
vec3 ItemScreenPosition(CSharedInfos* s, const ElementInfo* item) {
  const f32* m = item->m_mFinal;
  if (!s->m_p3DMath) return vec3{m[12], m[13], m[14]};
  const vec3 origin = {0.0f, 0.0f, 0.0f};
  vec3 at;
  s->m_p3DMath->Project(&at, s->m_nVirtualWidth, s->m_nVirtualHeight, s->m_matViewScreen, s->m_matProjectionScreen,
                        &origin, m);
  return at;
}

// A decimal text truncated to an integer; out of the integer range or not a number: 0.
i32 ParticuleTextValue(const char* text) {
  const f64 value = std::strtod(text, nullptr);
  if (!std::isfinite(value) || value < -2147483648.0 || value >= 2147483648.0) return 0;
  return static_cast<i32>(value);
}
}  // namespace

// A particle effect over each listed item; an unknown effect name does nothing.
i32 CObjectsBase::addParticulesOnItems(ScriptHostCall* call) {
  static const char* const kEffects[] = {"add_particule_text", "add_particule_star", "add_particule_pulse",
                                         "add_particule_explosion_up", "add_particule_explosion_around"};
  const char* effect = ScriptArgText(call, 1);
  u32 kind = 0;
  while (kind < 5 && std::strcmp(effect, kEffects[kind]) != 0) ++kind;
  CParticules* particles = WorldParticules(m_pSharedInfos);
  if (kind == 5 || !particles) return SCRIPT_DONE;
  const char* options = ScriptArgText(call, 2);
  ParticuleOptions o;
  if (kind != 0) ParseParticuleOptions(options, kind <= 2, &o);
  const i32 value = kind == 0 ? ParticuleTextValue(options) : 0;
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  const f32 textSize[2] = {ex ? ex->m_fTextScale * ex->m_fonts.monitorSize.fWidth : 0.0f,
                           ex ? ex->m_fTextScale * ex->m_fonts.monitorSize.fHeight : 0.0f};
  WalkItemList(this, ScriptArgText(call, 0), [&](const ListedItem& listed) {
    const vec3 at = ItemScreenPosition(m_pSharedInfos, listed.item);
    switch (kind) {
      case 0: particles->AddParticuleText(&at, value, textSize, 1.0f); break;
      case 1: particles->AddParticuleStar(&at, o.texture, o.size + o.quarter, 3, o.seconds, o.color, nullptr); break;
      case 2:
        particles->AddParticulePulse(&at, o.texture, o.size + o.quarter, 3, o.seconds, 0, o.color, nullptr);
        break;
      case 3: particles->AddParticuleExplosionUp(&at, o.texture, o.quarter + 4, 3, o.seconds, o.color, nullptr); break;
      default:
        particles->AddParticuleExplosionAround(&at, o.texture, o.quarter + 4, 3, o.seconds, o.color, nullptr);
        break;
    }
    return 0;
  });
  return SCRIPT_DONE;
}

// The call waits; the timer manager resumes it when the time is over.
i32 CObjectsBase::_waitSeconds(ScriptHostCall* call) {
  CTimerManager* timers = WorldTimerManager(m_pSharedInfos);
  if (!timers || !m_pScript) return ERR_FAILED;
  if (timers->AddTimer(nullptr, nullptr, TIMER_SINGLE_RESUME, m_pScript->m_nCallContext, ScriptArgF32(call, 0), m_nIndex,
                       call->callRecord) < 0)
    return ERR_FAILED;
  return SCRIPT_SUSPEND;
}
