// A click on a scene item from the window to the waiting script: the platform's mouse events
// reach the game world through its window procedure, the world routes them to the objects
// manager, the scene object picks the item, starts its click fade and completes the script
// waiting on the item, whose call resumes at the script manager's next update. And the wheel
// and a drag of the empty scene move the camera of a level whose mouse is free.
#include <string>
#include <vector>

#include "Managers/CommandList.h"
#include "Managers/FadeManager.h"
#include "Kest/ScriptHost.h"
#include "Seekwell/ObjectsFixture.h"
#include "Objects/ObjectsManager.h"
#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "World/SeekwellWorld.h"
#include "WinMain.h"

namespace {

// "waits" suspends until its handle is completed, then reports "after".
const char kScript[] = "function waits() { _wait(); probe(\"after\"); return 1; }\n";

constexpr f32 kItemX = 300.0f, kItemY = 200.0f;

class ClickChain : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    PlatformFake::Install();
    UseDesignViews();
    s->m_fFactorX = s->m_fFactorY = 1.0f;  // window pixels are virtual units
    // The world answers the objects and the command manager: completions reach the object.
    ex->m_pGameServices = &world;
    world.m_nWorldState = WORLD_STATE_GAME;
    world.m_pObjectsManager = &manager;
    ASSERT_EQ(fades.Load(), 0);
    world.m_pFadeManager = &fades;
    BuildScene();
    OpenWindow();
  }
  void TearDown() override {
    RemovePropW(m_window, u"pWorld");
    DestroyWindow(m_window);
    PlatformFake::Uninstall();
    fades.Release();
    world.m_pFadeManager = nullptr;
    manager.m_listFocus.RemoveAll();
    manager.m_ppObjects[0] = nullptr;  // the fixture's own
    manager.Release();
    world.m_pObjectsManager = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }

  // Object 0, the current level: one clickable item of 80 x 80 at (kItemX, kItemY) that fades
  // out when clicked, its script loaded with the two test functions.
  void BuildScene() {
    ObjectDescription desc;
    desc.name = "study";
    desc.chapters = {1};
    desc.positions = {{0.0f, 0.0f, 0.0f, ""}};
    ObjectItemDesc watch;
    watch.name = "watch";
    watch.width = watch.height = 80.0f;
    watch.positions = {{kItemX, kItemY, 0.0f, ""}};
    watch.rotations = {{0.0f, ""}};
    watch.scales = {{1.0f, ""}};
    desc.items = {watch};
    UsePacker(ObjectFiles(0, desc, nullptr, {kScript}));
    m_scene = MakeObject(0);
    ASSERT_EQ(ReadElementFile(m_scene, 0), 0);
    ASSERT_EQ(m_scene->LoadReleaseModel(0), 0);
    auto probe = [](void* context, ScriptHostCall* call) -> i32 {
      const char* text = ScriptArgString(call, 0);
      static_cast<ClickChain*>(context)->m_probes.push_back(text ? text : "");
      return SCRIPT_DONE_NOVALUE;
    };
    // The script waits for a click on the watch, as the item functions make it wait.
    auto wait = [](void* context, ScriptHostCall* call) -> i32 {
      auto* self = static_cast<ClickChain*>(context);
      CommandHandle handle{};
      if (self->commands.AddCommand(0, 3, 1, call->callRecord, call->callRecord, 0, &handle) < 0) return ERR_FAILED;
      return self->m_scene->AddItemClickedWaiter(0, &handle) < 0 ? ERR_FAILED : SCRIPT_SUSPEND;
    };
    CScriptBaseKest* holder = m_scene->m_pScript;
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(scripts.RegisterObjectFunction(holder, "int probe(string)", "probe", this, probe, 0x4), 0);
    ASSERT_EQ(scripts.RegisterObjectFunction(holder, "int _wait()", "_wait", this, wait, 0), 0);
    ASSERT_EQ(m_scene->LoadReleaseParam(0, true), 0);
    ElementInfo* item = m_scene->GetElement(0);
    item->m_nState = ITEM_CLICKABLE;
    item->m_nFadeSpec = CFadeManager::GetFadeFlags("fade_hide");
    m_scene->m_bShown = m_scene->m_bScriptActive = 1;
    m_scene->m_bHidden = 0;
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(1, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_ppObjects[0] = m_scene;
    manager.m_nObjectCount = 1;
    manager.m_listFocus.AddTail(m_scene, false);
    manager.m_pCurrentLevel = m_scene;
    DrawFrame();
  }

  void OpenWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &MainWndProc;
    wc.lpszClassName = u"ClickChainWindow";
    RegisterClassW(&wc);
    m_window = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 1024, 768, GetDesktopWindow(), nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    ASSERT_TRUE(SetPropW(m_window, u"pWorld", static_cast<CWorld*>(&world)));
  }

  // The items' matrices of this frame.
  void DrawFrame() {
    engine->BeginScene();
    m_scene->Draw();
  }
  // The window procedure takes every event the platform queued.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  void Click(int x, int y) {
    PlatformFake::MouseMove(m_window, x, y);
    PlatformFake::MouseButton(m_window, 1, true, x, y);
    PlatformFake::MouseButton(m_window, 1, false, x, y);
    Pump();
  }

  CObjectsManager manager{world.m_pSharedInfos};
  CFadeManager fades{world.m_pSharedInfos};
  CObjectsBase* m_scene = nullptr;
  HWND m_window = nullptr;
  std::vector<std::string> m_probes;
};

TEST_F(ClickChain, AClickFadesTheItemAndResumesTheWaitingScriptOnTheNextFrame) {
  ASSERT_EQ(m_scene->CallScriptFunction("waits", 0x0FFFFFDF, 1, nullptr, 0), SCRIPT_SUSPEND);
  ElementInfo* watch = m_scene->GetElement(0);

  // A click beside the item is nobody's: nothing changes.
  Click(static_cast<int>(kItemX) + 60, static_cast<int>(kItemY));
  EXPECT_EQ(watch->m_nState & ITEM_CONSUMED, 0u);
  EXPECT_EQ(scripts.GetPendingCount(), 0u);

  Click(static_cast<int>(kItemX) + 10, static_cast<int>(kItemY) - 10);
  // Found: consumed, fading out, and the waiting call queued for the next update.
  EXPECT_NE(watch->m_nState & ITEM_CONSUMED, 0u);
  ASSERT_NE(watch->m_nFadeHandle, 0u);
  EXPECT_TRUE(m_probes.empty());
  EXPECT_EQ(scripts.GetPendingCount(), 1u);

  // The next frame: the script goes on, the fade runs until the item is gone.
  ASSERT_EQ(scripts.Update(), 0);
  EXPECT_EQ(m_probes, std::vector<std::string>{"after"});
  for (int frame = 0; frame < 100 && watch->m_nFadeHandle; ++frame) {
    s->m_dFrameFactor = 1.0;
    fades.Update();
  }
  EXPECT_EQ(watch->m_nFadeHandle, 0u);
  EXPECT_NE(watch->m_nState & ITEM_HIDDEN, 0u);
  EXPECT_EQ(watch->m_fAlpha, 0.0f);

  // A consumed item is not clicked again, and nothing resumes twice.
  Click(static_cast<int>(kItemX), static_cast<int>(kItemY));
  ASSERT_EQ(scripts.Update(), 0);
  EXPECT_EQ(m_probes.size(), 1u);
}

TEST_F(ClickChain, TheWheelZoomsAndADragOfTheEmptyScenePansAFreeLevel) {
  ex->m_rcVisible[0] = ex->m_rcVisible[1] = 0.0f;
  ex->m_rcVisible[2] = 2048.0f;  // twice the virtual width: the zoom may reach 2
  ex->m_rcVisible[3] = 1536.0f;
  s->m_dFrameFactor = 1.0;
  auto frame = [&] { manager.UpdateCamera(world.CameraLock()); };

  // The scene's mouse is locked until its script frees it: the camera stays at rest.
  PlatformFake::MouseWheel(m_window, 2, 500, 400);
  Pump();
  frame();
  EXPECT_EQ(manager.m_fZoom, 1.0f);

  m_scene->m_nMouseMode = 0;  // "free"
  PlatformFake::MouseWheel(m_window, 1, 500, 400);  // two notches within one frame
  PlatformFake::MouseWheel(m_window, 1, 500, 400);
  Pump();
  frame();
  EXPECT_FLOAT_EQ(manager.m_fZoom, 1.1f);

  // A drag that starts on the empty scene pans it, with the pointer.
  const f32 panX = manager.m_vPan[0], panY = manager.m_vPan[1];
  PlatformFake::MouseMove(m_window, 800, 600);
  PlatformFake::MouseButton(m_window, 1, true, 800, 600);
  PlatformFake::MouseMove(m_window, 780, 590);
  PlatformFake::MouseMove(m_window, 760, 580);
  Pump();
  frame();
  EXPECT_FLOAT_EQ(manager.m_vPan[0], panX - 40.0f / 1.1f);
  EXPECT_FLOAT_EQ(manager.m_vPan[1], panY - 20.0f / 1.1f);
  PlatformFake::MouseButton(m_window, 1, false, 760, 580);
  Pump();
  EXPECT_EQ(manager.m_pPressedObject, nullptr);
}

}  // namespace
