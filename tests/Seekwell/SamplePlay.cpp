// The sample game run in-process as the program runs it, for the tests that play the whole sample.
#include "Seekwell/SamplePlay.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "Interfaces/ObjectsInterfaceMonitor.h"
#include "Interfaces/ObjectsInterfaceToolbarInventory.h"
#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"
#include "Managers/ChaptersManager.h"
#include "Managers/PopupManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Objects/TouchScreen.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_NULL/3DObjectNULL.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/Screenshot.h"
#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Profiles/ProfileManager.h"
#include "Script/ScriptBaseKest.h"
#include "World/OptionsFile.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "World/Transitions.h"

SampleRun g_run;
StepPlay g_steps;

// Ends the transition under way at once, as though its time had passed.
void EndTransition(CSeekwellWorld* world) {
  if (!world->m_pTransitions) return;
  world->m_pTransitions->m_nTransition = 0;
  if (world->m_pScreenshot) world->m_pScreenshot->m_fFade = 0.0f;
}

// Ends the touch rings at once: they follow the player's hand (the title screen's clicks), not
// the game, and fade on the real clock through a real renderer.
void EndTouchRings(CSeekwellWorld* world) {
  if (CTouchScreen* touch = WorldTouchScreen(world->m_pSharedInfos))
    for (TouchPoint& point : touch->m_aPoints) point.bActive = 0;
}

CSeekwellWorld* WorldOf(HWND window) {
  return static_cast<CSeekwellWorld*>(static_cast<CWorld*>(GetPropW(window, u"pWorld")));
}

void AfterFrame(HWND window, const std::function<void()>& readScene) {
  CSeekwellWorld* world = WorldOf(window);
  if (!world || world->SharedEx()->m_bBusy) return;  // frames drawn inside a load step
  ++g_run.frames;
  LeaveTheMenu(window, &g_run.walk);
  g_run.lastState = world->m_nWorldState;
  // The splash screens are skipped at once, as a player in a hurry does.
  if (g_run.lastState == WORLD_STATE_SPLASH) {
    ++g_run.splashFrames;
    world->Skip();
  }
  if (g_run.endFades || (g_run.endStartingFades && g_run.sceneFrames == 0)) EndTransition(world);
  if (g_run.endFades) EndTouchRings(world);
  // The play counts the frames where the player can act: none while a transition covers the
  // screen and holds the pointer, nor on the title screen.
  if (g_run.lastState == WORLD_STATE_GAME && world->IsTransitionIdle()) {
    if (ShownMenu(world)) {
      ++g_run.menuFrames;
      if (g_run.menu) g_run.menu(world, g_run.menuFrames);
      else WalkIntoTheGame(world, window, &g_run.walk);
    } else {
      ++g_run.sceneFrames;
      readScene();
    }
  }
  if (g_run.sceneFrames == g_run.sceneFramesWanted || g_run.frames == g_run.frameLimit)
    PostMessageW(window, WM_CLOSE, 0, 0);
}

std::vector<DrawnVertex> VerticesDrawn(const DrawRecordNULL& d, u32 baseVertex) {
  u8 indexBytes = 0;
  const bool indexed = d.pObject->GetIndexData(&indexBytes) != nullptr;
  std::vector<u32> drawn;
  if (d.nPrimitiveKind == PRIMITIVE_TRIANGLE_LIST) {
    for (u32 p = d.nStartIndex; p < d.nStartIndex + 3 * d.nPrimitiveCount; ++p) {
      drawn.push_back(indexed ? baseVertex + d.pObject->GetIndex(p) : p);
    }
  } else {
    for (u32 v = 0; v < d.pObject->m_nVertexCount; ++v) drawn.push_back(v);
  }
  std::vector<DrawnVertex> vertices(drawn.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    DrawnVertex& vertex = vertices[i];
    vertex.outside = drawn[i] >= d.pObject->m_nVertexCount;
    if (!vertex.outside) d.pObject->GetVertex(drawn[i], &vertex.position, &vertex.diffuse, &vertex.uv, nullptr, nullptr);
  }
  return vertices;
}

std::map<size_t, std::vector<DrawnVertex>> g_textsDrawn;

namespace {

bool IsFontObject(const C3DObject* object) {
  const CSeekwellWorld* world = WorldOf(g_run.window);
  if (!world || !object) return false;
  for (const CLumenFont* font : {world->m_pFont, world->m_pFontExtra})
    if (font && font->m_p3DObject == object) return true;
  return false;
}

// The headless object, taking down what each text draw read.
class DrawnObjectNULL : public C3DObjectNULL {
 public:
  using C3DObjectNULL::C3DObjectNULL;
  void RenderEntryGeometry(u32 entry) override {
    const size_t records = Log().size();
    C3DObjectNULL::RenderEntryGeometry(entry);
    TakeDown(records);
  }
  void DrawEntry(u32 entry) override {
    const size_t records = Log().size();
    C3DObjectNULL::DrawEntry(entry);
    TakeDown(records);
  }
  void DrawRange(u32 entry, u32 start, u32 count, u32 kind, i32 cullMode) override {
    const size_t records = Log().size();
    C3DObjectNULL::DrawRange(entry, start, count, kind, cullMode);
    TakeDown(records);
  }

 private:
  const std::vector<DrawRecordNULL>& Log() const { return DeviceNULL(m_pSharedInfos)->drawLog; }
  // The records from `first` on, when this is a font's object.
  void TakeDown(size_t first) {
    if (!g_run.readTexts || !IsFontObject(this)) return;
    for (size_t record = first; record < Log().size(); ++record) {
      const DrawRecordNULL& d = Log()[record];
      u32 baseVertex = 0;
      GetEntryFields(d.nSourceEntry, &baseVertex, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      g_textsDrawn[record] = VerticesDrawn(d, baseVertex);
    }
  }
};

class HeadlessProbe : public C3DEngineNULL {
 public:
  using C3DEngineNULL::C3DEngineNULL;
  i32 Load(HWND__* window) override {
    g_run.window = window;
    return C3DEngineNULL::Load(window);
  }
  C3DObject* CreateObject(u32 creationFlags, u32 renderFlags) override {
    const u32 kind = ObjectKind(creationFlags);
    if (!kind) return C3DEngineNULL::CreateObject(creationFlags, renderFlags);
    auto* object = new (std::nothrow) DrawnObjectNULL(m_pSharedInfos, kind);
    return Registered<C3DObject>(object, object ? AddObject(object, creationFlags, renderFlags) : 0);
  }
  i32 BeginScene() override {
    g_textsDrawn.clear();
    return C3DEngineNULL::BeginScene();
  }
  i32 EndScene() override {
    const DeviceBlockNULL* device = DeviceNULL(m_pSharedInfos);
    AfterFrame(g_run.window, [&] {
      g_run.sceneDraws = device->drawLog.size();
      g_run.texturedSceneDraws = 0;
      for (const DrawRecordNULL& draw : device->drawLog) g_run.texturedSceneDraws += draw.apTextures[0] != nullptr;
      CSeekwellWorld* world = WorldOf(g_run.window);
      CObjectsBase* study = world->m_pObjectsManager ? world->m_pObjectsManager->GetObject(0) : nullptr;
      vec2 uv{};
      if (study && study->m_pMesh && study->m_pMesh->GetVertexUV(&uv, kFlameCorner)) g_run.flameFrames.insert(uv.x);
      if (g_run.play) g_run.play(world, g_run.sceneFrames);
    });
    return C3DEngineNULL::EndScene();
  }
};

}  // namespace

// The headless renderer under its own name, which the run selects as "NULL".
i32 RegisterHeadlessProbe(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_rendererDescriptorNULL,
                         [](CSharedInfos* s) -> CModuleObject* { return new HeadlessProbe(s); });
}

// The window point over an item's centre this frame (its final matrix is in pointer units).
std::pair<int, int> WindowPoint(CSeekwellWorld* world, const ElementInfo* e) {
  const CSharedInfos* s = world->m_pSharedInfos;
  return {s->m_nPictureLeft + static_cast<int>(std::lround(e->m_mFinal[12] * s->m_fFactorX)),
          s->m_nPictureTop + static_cast<int>(std::lround(e->m_mFinal[13] * s->m_fFactorY))};
}

// The window point over an element of an interface object (drawn this frame).
std::pair<int, int> InterfacePoint(CSeekwellWorld* world, u32 object, const char* name) {
  CObjectsBase* interface = world->m_pObjectsManager->GetObject(object);
  const i32 element = interface ? interface->FindItemByName(name) : -1;
  if (element < 0) return {-1, -1};
  return WindowPoint(world, interface->GetElement(static_cast<u32>(element)));
}

// A design point of the scene through the scene's view: the virtual screen point.
std::pair<f32, f32> SceneVirtualPoint(CSeekwellWorld* world, f32 x, f32 y) {
  const f32* view = world->SharedEx()->m_mSceneView;
  return {x * view[0] + y * view[4] + view[12], x * view[1] + y * view[5] + view[13]};
}

// The same in window pixels.
std::pair<int, int> SceneWindowPoint(CSeekwellWorld* world, f32 x, f32 y) {
  const auto [vx, vy] = SceneVirtualPoint(world, x, y);
  const CSharedInfos* s = world->m_pSharedInfos;
  return {static_cast<int>(std::lround(vx * s->m_fFactorX)), static_cast<int>(std::lround(vy * s->m_fFactorY))};
}

void PressEscape() { InjectKey(g_run.window, VK_ESCAPE); }

// A press and release at a window point.
void ClickAt(std::pair<int, int> point) {
  PlatformFake::MouseMove(g_run.window, point.first, point.second);
  PlatformFake::MouseButton(g_run.window, 1, true, point.first, point.second);
  PlatformFake::MouseButton(g_run.window, 1, false, point.first, point.second);
}

ElementInfo* StudyItem(CObjectsBase* study, const char* name) {
  const i32 index = study->FindItemByName(name);
  return index >= 0 ? study->GetElement(static_cast<u32>(index)) : nullptr;
}

Moment Look(CObjectsBase* study) {
  Moment moment;
  for (const char* name : {"drawer", "drawer_box", "key", "door", "door_open", "lamp_light"}) {
    const ElementInfo* e = StudyItem(study, name);
    if (!e) continue;
    moment[name] = ItemView{(e->m_nState & ITEM_HIDDEN) != 0, e->m_fAlpha, e->m_nState, e->m_nCurrentPosition,
                            e->m_nMoveHandle != 0, e->m_vMoveOffset[1], e->m_vDragOffset[0], e->m_vDragOffset[1]};
  }
  return moment;
}

TutoView LookAtTheTutorial(CSeekwellWorld* world) {
  const CTutoManager* tuto = WorldTutoManager(world->m_pSharedInfos);
  if (!tuto) return {};
  const TutoStep& step = tuto->GetShownStep();
  const bool inHand = step.m_nTargetObject != 0xFFFFFFFFu;
  return {tuto->m_nState, inHand && step.m_szTextName ? step.m_szTextName : "",
          inHand ? static_cast<i32>(step.m_nTargetObject) : -1, inHand ? step.m_nTargetItem : -1};
}

// The window point over an item of the tutorial's bubble.
std::pair<int, int> BubblePoint(CSeekwellWorld* world, const char* name) {
  return InterfacePoint(world, world->m_pObjectsManager->m_nTutoObject, name);
}

std::pair<int, int> BesideTheNotesWriting(CSeekwellWorld* world) {
  const auto [leftX, leftY] = BubblePoint(world, "left");
  const auto [backX, backY] = BubblePoint(world, "back");
  // The paper's left margin: 20 of the 206 design units from the left edge's middle to the
  // paper's centre.
  return {leftX + (backX - leftX) * 20 / 206, backY};
}

CObjectsBase* NamedObject(CSeekwellWorld* world, const char* name) {
  CObjectsManager* objects = world->m_pObjectsManager;
  const i32 index = objects ? objects->FindObjectByName(name) : -1;
  return index >= 0 ? objects->GetObject(static_cast<u32>(index)) : nullptr;
}

// A global of an object's script, kUnread when it has none by that name.
u32 ScriptLong(CObjectsBase* object, const char* name) {
  u32 value = 0;
  return object && object->m_pScript && object->m_pScript->GetGlobalLong(name, &value) == 0 ? value : kUnread;
}

ElementInfo* LevelItem(CObjectsBase* level, const char* name) {
  const i32 index = level->FindItemByName(name);
  return index >= 0 ? level->GetElement(static_cast<u32>(index)) : nullptr;
}

std::pair<i32, u32> WhereAmI(CSeekwellWorld* world) {
  const CObjectsBase* level = world->m_pObjectsManager ? world->m_pObjectsManager->m_pCurrentLevel : nullptr;
  return {level ? static_cast<i32>(level->m_nIndex) : -1, world->m_pChaptersManager->m_nCurrentChapter};
}

CObjectsInterfaceToolbarItemsList* ItemsList(CSeekwellWorld* world) {
  CObjectsManager* objects = world->m_pObjectsManager;
  for (u32 i = 0; objects && i < objects->m_nObjectCount; ++i) {
    if (auto* list = dynamic_cast<CObjectsInterfaceToolbarItemsList*>(objects->m_ppObjects[i])) return list;
  }
  return nullptr;
}

CObjectsInterfaceToolbarInventory* Inventory(CSeekwellWorld* world) {
  CObjectsManager* objects = world->m_pObjectsManager;
  for (u32 i = 0; objects && i < objects->m_nObjectCount; ++i) {
    if (auto* inventory = dynamic_cast<CObjectsInterfaceToolbarInventory*>(objects->m_ppObjects[i])) return inventory;
  }
  return nullptr;
}

// The item of the study a player would click next: an element of a name shown on the list's
// page that is still to be found.
const ElementInfo* NextFind(CSeekwellWorld* world, CObjectsBase* level) {
  CObjectsInterfaceToolbarItemsList* list = ItemsList(world);
  ToolbarItemsListRecord* record = list ? list->GetRecord(level->m_nIndex) : nullptr;
  if (!record || record->m_pages.empty() || record->m_nListState != LIST_STARTED) return nullptr;
  const ToolbarItemsPage& page = record->m_pages[record->m_nCurrentPage];
  for (u32 p = 0; p < page.m_positions.size(); ++p) {
    const ToolbarItemEntry& entry = record->m_entries[record->m_order[page.m_nFirst + p]];
    if (entry.m_nState != ENTRY_APPEARING && entry.m_nState != ENTRY_SHOWN) continue;
    std::vector<u32> elements{entry.m_nItem};
    for (const ToolbarSubItem& member : entry.m_subItems) elements.push_back(member.m_nElement);
    for (u32 element : elements) {
      const ElementInfo* item = level->GetElement(element);
      if (item->m_nState & ITEM_IN_TOOLBAR) return item;
    }
  }
  return nullptr;
}

u32 CoinsHeld(CSeekwellWorld* world) {
  CObjectsInterfaceToolbarInventory* inventory = Inventory(world);
  const i32 coin = inventory ? inventory->FindItemByName("coin") : -1;
  const i32 slot = coin >= 0 ? inventory->FindSlot(static_cast<u32>(coin)) : -1;
  return slot >= 0 ? inventory->m_pSlots[slot].m_nCount : 0;
}

const MonitorRecord* ScoreRecord(CSeekwellWorld* world, u32 level) {
  auto* monitor = dynamic_cast<CObjectsInterfaceMonitor*>(NamedObject(world, "score"));
  return monitor ? monitor->GetRecord(level) : nullptr;
}

std::string ScoreText(CSeekwellWorld* world, u32 level) {
  std::string text;
  if (const MonitorRecord* record = ScoreRecord(world, level))
    for (const wchar* c = record->m_szText; *c; ++c) text.push_back(static_cast<char>(*c));
  return text;
}

// The current profile's game saved now, as a save file would hold it (the game's own save file
// is left alone).
Bytes SaveNow(CSeekwellWorld* world) {
  CProfileManager* profiles = world->m_pProfileManager;
  Bytes bytes;
  if (!profiles || !profiles->GetCurrentProfile()) return bytes;
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  stream.Open();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  if (profiles->WriteChunks(profiles->GetCurrentProfile(), &tree) == 0 && tree.Write())
    bytes.assign(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
  tree.Close();
  stream.Close();
  return bytes;
}

// The ids of the top-level chunks whose bytes differ between two saves.
std::string DifferingChunks(const Bytes& a, const Bytes& b) {
  std::string ids;
  size_t at = 0;
  while (at + 20 <= a.size() && at + 20 <= b.size()) {
    const u32 id = UtilsReadU32(a.data() + at + 8), size = UtilsReadU32(a.data() + at + 12);
    const u32 sizeB = UtilsReadU32(b.data() + at + 12);
    if (size != sizeB || at + size > a.size() || at + size > b.size() ||
        !std::equal(a.begin() + at, a.begin() + at + size, b.begin() + at)) {
      ids += std::to_string(id) + " ";
      if (size != sizeB) break;
    }
    at += size ? size : a.size();
  }
  return ids;
}

CObjectsBase* Study(CSeekwellWorld* world) { return NamedObject(world, "study"); }

// The named room is the level shown and has started.
bool Shows(CSeekwellWorld* world, const char* name) {
  const CObjectsBase* level = world->m_pObjectsManager ? world->m_pObjectsManager->m_pCurrentLevel : nullptr;
  return level && level == NamedObject(world, name) && level->m_nRunState != 0;
}

std::pair<int, int> ItemPoint(CSeekwellWorld* world, CObjectsBase* object, const char* name) {
  return ElementWindowPoint(world, object, object ? object->FindItemByName(name) : -1);
}

// Whether an item shows at rest, fully faded in, no move under way, and takes a press: a drag
// (draggable) or a click (clickable).
bool Takes(const ElementInfo* e, u32 flag) {
  return e && (e->m_nState & flag) && !(e->m_nState & (ITEM_HIDDEN | ITEM_LOCKED | ITEM_CONSUMED)) &&
         e->m_fAlpha == 1.0f && !e->m_nMoveHandle;
}

// Clicks the item once it takes a click; true once clicked.
bool ClickOnceClickable(CSeekwellWorld* world, CObjectsBase* object, const char* item) {
  if (!g_steps.acted && object && Takes(LevelItem(object, item), ITEM_CLICKABLE)) {
    InjectClick(g_run.window, ItemPoint(world, object, item));
    g_steps.acted = true;
  }
  return g_steps.acted;
}

// The item of one object dragged onto the target item of another once it rests, one event a
// frame: pressed, moved in kDragSteps, released. True once released.
bool DragOnto(CSeekwellWorld* world, int at, CObjectsBase* object, const char* item, CObjectsBase* targetObject,
              const char* target) {
  if (!g_steps.acted) {
    if (!object || !Takes(LevelItem(object, item), ITEM_DRAGGABLE)) return false;
    g_steps.acted = true;
    g_steps.dragStart = at;
    g_steps.dragFrom = ItemPoint(world, object, item);
    g_steps.dragTo = ItemPoint(world, targetObject, target);
  }
  at -= g_steps.dragStart;
  const auto [fromX, fromY] = g_steps.dragFrom;
  const auto [toX, toY] = g_steps.dragTo;
  if (at == 0) {
    InjectMove(g_run.window, g_steps.dragFrom);
    InjectButton(g_run.window, g_steps.dragFrom, true);
  } else if (at <= kDragSteps) {
    InjectMove(g_run.window, {fromX + (toX - fromX) * at / kDragSteps, fromY + (toY - fromY) * at / kDragSteps});
  } else if (at == kDragSteps + 1) {
    InjectButton(g_run.window, g_steps.dragTo, false);
  }
  return at > kDragSteps + 1;
}

// Clicks the door of the level shown once it takes the click; true once the next room shows.
bool ThroughTheDoor(CSeekwellWorld* world, const char* door, const char* next) {
  return ClickOnceClickable(world, world->m_pObjectsManager->m_pCurrentLevel, door) && Shows(world, next);
}

bool WalkIntoTheStudy(CSeekwellWorld* world, int) {
  WalkIntoTheGame(world, g_run.window, &g_run.walk);
  return Shows(world, "study");
}

// The window's close, as its frame's close button asks it; false when it cannot be given.
bool CloseTheWindow() {
  PlatformEvent close;
  close.kind = PlatformEvent::Kind::Close;
  close.hwnd = g_run.window;
  return PlatformInjectEvent(close);
}

bool CloseTheWelcomeWithEscape(CSeekwellWorld* world, int at) {
  if (at == 0) InjectKey(g_run.window, VK_ESCAPE);
  return !world->IsTextPopupOpen();
}

bool TheNoteOnTheDrawer(CSeekwellWorld* world, int) {
  const TutoView tuto = LookAtTheTutorial(world);
  return tuto.state == TUTO_SHOWN && tuto.text == "tuto_drawer";
}

bool OpenTheDrawer(CSeekwellWorld* world, int) {
  CObjectsBase* study = Study(world);
  if (!ClickOnceClickable(world, study, "drawer")) return false;
  const Moment m = Look(study);
  return m.at("drawer").row == 1 && !m.at("drawer").moving && !m.at("key").hidden && world->IsMessagePopupOpen() &&
         LookAtTheTutorial(world).text == "tuto_inventory";
}

bool ClickTheNoteOnTheInventory(CSeekwellWorld* world, int) {
  const TutoView tuto = LookAtTheTutorial(world);
  if (!g_steps.acted && tuto.state == TUTO_SHOWN && tuto.text == "tuto_inventory") {
    InjectClick(g_run.window, BesideTheNotesWriting(world));
    g_steps.acted = true;
  }
  return g_steps.acted && tuto.state == TUTO_NONE;
}

bool CloseTheMessage(CSeekwellWorld* world, int) {
  const CPopupManager* popups = WorldPopupManager(world->m_pSharedInfos);
  if (!g_steps.acted && popups && popups->m_nMessageState == POPUP_FADE_SHOWN) {
    InjectClick(g_run.window, InterfacePoint(world, world->m_pObjectsManager->m_nPopupsObject, "close"));
    g_steps.acted = true;
  }
  return g_steps.acted && !world->IsMessagePopupOpen();
}

bool DragTheKeyOntoTheDoor(CSeekwellWorld* world, int at) {
  CObjectsBase* study = Study(world);
  if (!DragOnto(world, at, study, "key", study, "door")) return false;
  const Moment m = Look(study);
  return (m.at("key").state & ITEM_CONSUMED) && m.at("door").hidden && !m.at("door_open").hidden;
}

// The study's list entries found (or fading out, found), -1 without the study's list.
int ListEntriesFound(CSeekwellWorld* world, size_t* entries) {
  CObjectsInterfaceToolbarItemsList* list = ItemsList(world);
  const ToolbarItemsListRecord* record = list ? list->GetRecord(Study(world)->m_nIndex) : nullptr;
  if (!record) return -1;
  if (entries) *entries = record->m_entries.size();
  return static_cast<int>(std::count_if(record->m_entries.begin(), record->m_entries.end(),
                                       [](const ToolbarItemEntry& e) {
                                         return e.m_nState == ENTRY_VANISHING || e.m_nState == ENTRY_FOUND;
                                       }));
}

// A click on the next item the list names, once the item clicked last is no longer one to find.
bool FindUntilTheCoinsAreHeld(CSeekwellWorld* world, int) {
  const ElementInfo* item = NextFind(world, Study(world));
  if (item && item != g_steps.clicked) {
    InjectClick(g_run.window, WindowPoint(world, item));
    g_steps.clicked = item;
  }
  return CoinsHeld(world) == 3;
}

// With every name found the owner speaks again: Escape closes it.
bool CloseTheLastWordsIfAllFound(CSeekwellWorld* world, int) {
  size_t entries = 0;
  if (ListEntriesFound(world, &entries) < static_cast<int>(entries)) return true;
  if (!g_steps.acted && world->IsTextPopupOpen()) {
    InjectKey(g_run.window, VK_ESCAPE);
    g_steps.acted = true;
  }
  return g_steps.acted && !world->IsTextPopupOpen();
}

bool DragACoinOntoTheChest(CSeekwellWorld* world, int at) {
  return DragOnto(world, at, Inventory(world), "coin", Study(world), "chest") && CoinsHeld(world) == 2;
}

// Plays the steps, one after the other; a step that does not happen within its bound ends the
// run with the step named.
void PlaySteps(std::span<const PlayStep> steps, CSeekwellWorld* world) {
  if (g_steps.step >= steps.size() || !g_steps.failure.empty()) return;
  const PlayStep& step = steps[g_steps.step];
  if (step.play(world, g_steps.at++)) {
    ++g_steps.step;
    g_steps.at = 0;
    g_steps.acted = false;
  } else if (g_steps.at > step.limit) {
    g_steps.failure = "step " + std::to_string(g_steps.step + 1) + ", " + step.what + ": not within " +
                    std::to_string(step.limit) + " frames";
    CloseTheWindow();
  }
}

void RunStepsHeadless(void (*play)(CSeekwellWorld*, int), int screenWidth, int screenHeight, bool readTexts) {
  PlatformFake::Install();
  if (screenWidth > 0 && screenHeight > 0) PlatformFake::SetScreenSize(screenWidth, screenHeight);
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_run.menu = play;
  g_run.play = play;
  g_run.sceneFramesWanted = kFrameLimit * 10;
  g_run.frameLimit = kFrameLimit * 10;
  g_run.readPictures = false;
  g_run.readTexts = readTexts;
  g_run.endFades = true;
  EXPECT_EQ(SampleGame::Run(kHeadless), 0);
  PlatformFake::Uninstall();
}

void SampleGame::SetUp() {
  g_run = SampleRun{};
  g_steps = StepPlay{};
  ASSERT_TRUE(m_folder.IsValid());
  // The data folder of the build, entry by entry, so that the log and the player's files land
  // in the test's own folder.
  const std::filesystem::path data = m_folder.Path("Data_full_Win32");
  std::filesystem::create_directories(data);
  // The start-up splash screens are left out but where a test asks for them: the runs start
  // straight on the loading screen, as a player who skips them.
  for (const auto& entry : std::filesystem::directory_iterator(SEEKWELL_SAMPLE_DATA)) {
    const std::string name = entry.path().filename().string();
    if (!m_bSplash && (name.starts_with("splashscreen_") || name == "videos")) continue;
    std::filesystem::create_symlink(entry.path(), data / entry.path().filename());
  }
  setenv("APPDATA", m_folder.Path("user").c_str(), 1);
  // The player chose a window: the game keeps to it (without the file it starts fullscreen).
  const std::string options = FormatOptions(OptionsLines{0, 17, 0, 100, 100});
  m_folder.Write(kOptionsFile, Bytes(options.begin(), options.end()));
  m_previousDirectory = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(m_folder.Path("").c_str()), 0);
}

void SampleGame::TearDown() {
  EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
  unsetenv("APPDATA");
  unsetenv("SEEKWELL_RENDERER");
}

int SampleGame::Run(std::span<const ModuleRegistrar> registrars) {
  StartupData startup = BuiltinStartupData();
  startup.registrars = registrars;
  std::u16string commandLine = u"sample";  // not empty: no single-instance check
  return RunGame(startup, reinterpret_cast<HINSTANCE>(1), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
