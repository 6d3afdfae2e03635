// The sample game started as the program starts it (built-in parameters, the sample data set of
// the build), until its first scene runs: once headless, where the draws of each frame can be
// read, and once through the default renderer on a real window, whose first scene is kept as a
// picture: build-test/artifacts/first_scene.png (the tests run in build-test/tests). And the
// study's puzzle played headless from the window's own mouse events, frame by frame: the drawer,
// the key dropped on the wrong item and then on the door, and the blinking lamp. And the rooms
// after the study, entered one after the other as a door would open them, each kept as a
// picture too: build-test/artifacts/room_<name>.png. Each run starts on the title screen and
// goes into the game as a player does (Play, a name typed for a new player, or the row of the
// player whose game goes on); the frames on the menu are not frames of play. And the game played
// from end to end through the real window, by injected pointer and key input alone, quit and
// resumed (the suite EndToEnd). And the study at rest through the default renderer on the device
// layer's recording back end, whose call log tells what each frame made again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceEffects.h"
#include "Interfaces/ObjectsInterfaceHint.h"
#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Interfaces/ObjectsInterfaceMonitor.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Interfaces/ObjectsInterfaceToolbarInventory.h"
#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"
#include "MiniGames/ObjectsLevelLabyrinthe.h"
#include "MiniGames/ObjectsLevelMatch3.h"
#include "MiniGames/ObjectsLevelWheelStack.h"
#include "Managers/EffectManager.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/ChaptersManager.h"
#include "Managers/PopupManager.h"
#include "Managers/TutoManager.h"
#include "MiniGames/ObjectsLevelPuzzle.h"
#include "MiniGames/ObjectsLevelWheels.h"
#include "Orvane3D/Random.h"
#include "Orvane3D_ToolBox/MusicManager.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D/AudioObject.h"
#include "Objects/ExtraDimTextNumber.h"
#include "Objects/ExtraDimTextString.h"
#include "Profiles/ProfileManager.h"
#include "Objects/Cursors.h"
#include "Objects/Flashlight.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Objects/TouchScreen.h"
#include "World/OptionsFile.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "Orvane3D_DX90/PresentedFrame.h"
#include "Orvane3D_GL/3DEngine_GL.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_NULL/3DObjectNULL.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_GL/GlFixture.h"
#include "OrvaneAudio/RegisterModuleAudioDX81.h"
#include "OrvaneNetwork/RegisterModuleNetworkOS.h"
#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/D3D9.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "SeekData/ImageWriter.h"
#include "SeekData/ScenePainter.h"
#include "Script/ScriptBaseKest.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "World/Transitions.h"
#include "Orvane3D_ToolBox/Screenshot.h"
#include "WinMain.h"
#include "Seekwell/SampleMenu.h"
#include "Seekwell/SamplePlay.h"
#include "tools/SeekdataRun.h"
#include "tools/TestFolder.h"
#include "OrvanePlatform/SdlWindow.h"
#include "OrvanePlatform/VirtualDisplay.h"
#include "OrvanePlatform/TestDisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kHeadlessSceneFrames = 24;

// The default renderer as the program makes it, reading each scene frame back from the device
// layer's retained frame once it is presented.
class PictureProbe : public C3DEngineDX90 {
 public:
  using C3DEngineDX90::C3DEngineDX90;
  i32 Load(HWND__* window) override {
    g_run.window = window;
    return C3DEngineDX90::Load(window);
  }
  i32 EndScene() override {
    const i32 presented = C3DEngineDX90::EndScene();
    // A display-mode change makes the window anew.
    if (m_pSharedInfos->m_hWnd) g_run.window = m_pSharedInfos->m_hWnd;
    AfterFrame(g_run.window, [&] {
      if (g_run.readPictures) g_run.picture = PresentedFrame(m_device.m_pDevice);
      if (g_run.play) g_run.play(WorldOf(g_run.window), g_run.sceneFrames);
    });
    return presented;
  }
};

// What the default renderer asked of the device in each scene frame, on the device layer's
// recording back end: the state blocks it recorded, the vertex and index buffers it wrote (the
// device reads them anew), and the flame's picture (the left edge of its texture frame) at the
// frame's end.
struct RecordedFrames {
  std::map<int, size_t> stateBlocks;  // by scene frame
  std::map<int, u64> vertexBufferWrites, indexBufferWrites;
  std::map<int, f32> flame;
  u64 vertexBufferMark = 0, indexBufferMark = 0;  // the renderer's counts after the frame before
};
RecordedFrames g_recorded;

// The default renderer on the recording back end (a test selects it with D3D9UseRecordingBackEnd):
// each frame's call log is read, then emptied.
class RecordingProbe : public C3DEngineDX90 {
 public:
  using C3DEngineDX90::C3DEngineDX90;
  i32 Load(HWND__* window) override {
    g_run.window = window;
    return C3DEngineDX90::Load(window);
  }
  i32 EndScene() override {
    const i32 presented = C3DEngineDX90::EndScene();
    IDirect3DDevice9* device = m_device.m_pDevice;
    const u64 vertexBufferWrites = m_device.m_nVertexBufferWrites - g_recorded.vertexBufferMark;
    const u64 indexBufferWrites = m_device.m_nIndexBufferWrites - g_recorded.indexBufferMark;
    g_recorded.vertexBufferMark = m_device.m_nVertexBufferWrites;
    g_recorded.indexBufferMark = m_device.m_nIndexBufferWrites;
    AfterFrame(g_run.window, [&] {
      g_recorded.vertexBufferWrites[g_run.sceneFrames] = vertexBufferWrites;
      g_recorded.indexBufferWrites[g_run.sceneFrames] = indexBufferWrites;
      const std::vector<std::string>& calls = D3D9RecordedCalls(device);
      g_recorded.stateBlocks[g_run.sceneFrames] = static_cast<size_t>(std::count_if(
          calls.begin(), calls.end(), [](const std::string& call) { return call.starts_with("BeginStateBlock"); }));
      CSeekwellWorld* world = WorldOf(g_run.window);
      CObjectsBase* study = world->m_pObjectsManager ? world->m_pObjectsManager->GetObject(0) : nullptr;
      vec2 uv{};
      if (study && study->m_pMesh && study->m_pMesh->GetVertexUV(&uv, kFlameCorner)) g_recorded.flame[g_run.sceneFrames] = uv.x;
      if (g_run.play) g_run.play(world, g_run.sceneFrames);
    });
    if (device) D3D9ClearRecordedCalls(device);
    return presented;
  }
};

// The OpenGL renderer as the program makes it, reading each scene frame back before it is
// presented.
class PictureProbeGL : public C3DEngine_GL {
 public:
  using C3DEngine_GL::C3DEngine_GL;
  i32 Load(HWND__* window) override {
    g_run.window = window;
    return C3DEngine_GL::Load(window);
  }
  i32 EndScene() override {
    AfterFrame(g_run.window, [&] {
      g_run.picture = ReadFrame();
      if (g_run.play) g_run.play(WorldOf(g_run.window), g_run.sceneFrames);
    });
    return C3DEngine_GL::EndScene();
  }

 private:
  DrawnImage ReadFrame() const {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    DrawnImage picture;
    picture.width = static_cast<u32>(viewport[2]);
    picture.height = static_cast<u32>(viewport[3]);
    picture.channels = 3;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGB, GL_UNSIGNED_BYTE, picture.pixels.data());
    for (u32 y = 0; y < picture.height / 2; ++y)  // OpenGL's rows run bottom-up
      std::swap_ranges(picture.At(0, y), picture.At(0, y + 1), picture.At(0, picture.height - 1 - y));
    return picture;
  }
};

// The default renderer, as the program registers it.
i32 RegisterPictureProbe(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[RENDERER_DX9],
                         [](CSharedInfos* s) -> CModuleObject* { return new PictureProbe(s); });
}
constexpr ModuleRegistrar kPictureModules[] = {RegisterPictureProbe, RegisterModuleAudioDX81, RegisterModuleNetworkOS};
// The default renderer, recording.
i32 RegisterRecordingProbe(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[RENDERER_DX9],
                         [](CSharedInfos* s) -> CModuleObject* { return new RecordingProbe(s); });
}
constexpr ModuleRegistrar kRecording[] = {RegisterRecordingProbe, RegisterModuleAudioDX81, RegisterModuleNetworkOS};
// The OpenGL renderer, as "GL" selects it.
i32 RegisterPictureProbeGL(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[RENDERER_GL],
                         [](CSharedInfos* s) -> CModuleObject* { return new PictureProbeGL(s); });
}
constexpr ModuleRegistrar kPictureGL[] = {RegisterPictureProbeGL, RegisterModuleAudioDX81, RegisterModuleNetworkOS};

// {===================================================================================
// The study's puzzle, played through the window's mouse events

struct StudyPlay {
  std::map<std::string, Moment> moments;  // by the name of the moment
  std::map<int, TutoView> tuto;           // the tutorial by scene frame
  int lampChanges = 0;                    // times the lamp's light went on or off
  bool lampLit = false;
  bool objectFound = false;
  std::pair<int, int> dragFrom, dragTo;   // window points of the drag under way
};
StudyPlay g_play;

// Entering the study opens its welcome popup, which takes every click until it closes: each
// play of the study closes it with Escape first, at the end of this scene frame (it is gone
// from the next frame on). Through the back end in use, so that the runs through a real
// renderer press it as well.
constexpr int kCloseWelcome = 2;

void CloseTheWelcome(int frame) {
  if (frame == kCloseWelcome) PressEscape();
}

// Scene frames of the play (60 a second of the fake clock): the drawer is clicked, then the key
// is dragged in kDragSteps frames onto the watch (refused) and later onto the door.
constexpr int kClickDrawer = 5;
constexpr int kDragToWatch = 110;
constexpr int kDragToDoor = 160;
constexpr int kPlayFrames = 240;

// Drags from g_play.dragFrom to g_play.dragTo in kDragSteps moves, one a frame, starting at
// frame start: press at start, release after the last move.
void DragBetween(int frame, int start) {
  HWND window = g_run.window;
  const std::pair<int, int>* from = &g_play.dragFrom;
  const std::pair<int, int>* to = &g_play.dragTo;
  if (frame == start) {
    PlatformFake::MouseMove(window, from->first, from->second);
    PlatformFake::MouseButton(window, 1, true, from->first, from->second);
  } else if (frame > start && frame <= start + kDragSteps) {
    const int k = frame - start;
    PlatformFake::MouseMove(window, from->first + (to->first - from->first) * k / kDragSteps,
                            from->second + (to->second - from->second) * k / kDragSteps);
  } else if (frame == start + kDragSteps + 1) {
    PlatformFake::MouseButton(window, 1, false, to->first, to->second);
  }
}

// The key dragged from where it lies onto the target item.
void DragKey(CSeekwellWorld* world, CObjectsBase* study, int frame, int start, const char* target) {
  if (frame == start) {
    g_play.dragFrom = WindowPoint(world, StudyItem(study, "key"));
    g_play.dragTo = WindowPoint(world, StudyItem(study, target));
  }
  DragBetween(frame, start);
}

// The study's tutorial, followed: the click on the drawer ends its first note (below); the
// second, on the inventory, is clicked once it has faded in, on its paper beside the writing (a
// click on the writing itself only turns its lines), and fades out.
constexpr int kCloseInventoryNote = 62;

void PlayStudy(CSeekwellWorld* world, int frame) {
  CObjectsBase* study = world->m_pObjectsManager ? world->m_pObjectsManager->GetObject(0) : nullptr;
  if (!study || !StudyItem(study, "drawer")) return;
  CloseTheWelcome(frame);
  if (frame == kCloseInventoryNote) ClickAt(BesideTheNotesWriting(world));
  g_play.objectFound = true;
  const ElementInfo* light = StudyItem(study, "lamp_light");
  const bool lit = !(light->m_nState & ITEM_HIDDEN);
  if (frame > 1 && lit != g_play.lampLit) ++g_play.lampChanges;
  g_play.lampLit = lit;

  if (frame == kClickDrawer - 1) g_play.moments["at rest"] = Look(study);
  if (frame == kClickDrawer) {
    const auto [x, y] = WindowPoint(world, StudyItem(study, "drawer"));
    PlatformFake::MouseMove(g_run.window, x, y);
    PlatformFake::MouseButton(g_run.window, 1, true, x, y);
    PlatformFake::MouseButton(g_run.window, 1, false, x, y);
  }
  if (frame == kClickDrawer + 12) g_play.moments["drawer sliding"] = Look(study);
  if (frame == kDragToWatch - 1) g_play.moments["drawer open"] = Look(study);
  DragKey(world, study, frame, kDragToWatch, "watch");
  if (frame == kDragToWatch + kDragSteps + 1) g_play.moments["key over the watch"] = Look(study);
  if (frame == kDragToWatch + kDragSteps + 5) g_play.moments["key sliding back"] = Look(study);
  if (frame == kDragToDoor - 1) g_play.moments["key back"] = Look(study);
  DragKey(world, study, frame, kDragToDoor, "door");
  if (frame == kPlayFrames) g_play.moments["door open"] = Look(study);
  if (world->m_pChaptersManager && world->m_pChaptersManager->m_nCurrentChapter == 0)
    g_play.tuto[frame] = LookAtTheTutorial(world);
}

// {===================================================================================
// The click-abuse penalty, brought by clicks on nothing in the study

struct PenaltyPlay {
  int started = -1;        // first scene frame with the penalty under way
  int ended = -1;          // first frame without it after it started
  bool blockedClick = false;  // the drawer stayed shut after its click under the penalty
  Moment afterBlockedClick, afterLaterClick;
};
PenaltyPlay g_penalty;

constexpr int kNothingClicks[] = {5, 7, 9};  // on the empty floor
constexpr int kBlockedDrawerClick = 60;
constexpr int kPenaltyFrames = 400;

void PlayPenalty(CSeekwellWorld* world, int frame) {
  CObjectsBase* study = world->m_pObjectsManager ? world->m_pObjectsManager->GetObject(0) : nullptr;
  if (!study || !StudyItem(study, "drawer")) return;
  CloseTheWelcome(frame);
  const bool active = world->IsAbuseActive();
  if (active && g_penalty.started < 0) g_penalty.started = frame;
  if (!active && g_penalty.started >= 0 && g_penalty.ended < 0) g_penalty.ended = frame;
  // The floor in front of the door, where no item lies.
  const std::pair<int, int> floor = SceneWindowPoint(world, 200.0f, 650.0f);
  for (int click : kNothingClicks)
    if (frame == click) ClickAt(floor);
  if (frame == kBlockedDrawerClick) ClickAt(WindowPoint(world, StudyItem(study, "drawer")));
  if (frame == kBlockedDrawerClick + 12) g_penalty.afterBlockedClick = Look(study);
  if (g_penalty.ended >= 0 && frame == g_penalty.ended + 5) ClickAt(WindowPoint(world, StudyItem(study, "drawer")));
  if (g_penalty.ended >= 0 && frame == g_penalty.ended + 17) g_penalty.afterLaterClick = Look(study);
}

// }===================================================================================

// {===================================================================================
// The words in the study: the book's caption and the watch's counter, each drawn by its own thing
// and apart from the other, so that they read as two; the tutorial's notes, by the height their
// characters are drawn at.

// An item's box on the virtual screen, {left, top, right, bottom}, from its final matrix.
std::array<f32, 4> ScreenBox(const ElementInfo* e) {
  const f32 hw = std::abs(e->m_mFinal[0]) * e->m_fWidth * 0.5f, hh = std::abs(e->m_mFinal[5]) * e->m_fHeight * 0.5f;
  return {e->m_mFinal[12] - hw, e->m_mFinal[13] - hh, e->m_mFinal[12] + hw, e->m_mFinal[13] + hh};
}

// The box a text's current line is drawn in on the virtual screen, {left, top, right, bottom}:
// from where it is drawn, as its font measures it at the size it is drawn.
std::array<f32, 4> DrawnTextBox(CSeekwellWorld* world, const CExtraDimTextBase* text) {
  const ExtraDimTextLine* line = text ? text->GetLine(text->m_nCurrent) : nullptr;
  if (!line || !text->m_pFont) return {};
  const f32 scale = world->SharedEx()->m_fTextScale * line->m_fFactor;
  vec3 size{};
  text->m_pFont->MeasureText(&size, line->m_szText, scale * line->m_vSize[0], scale * line->m_vSize[1]);
  const f32 x = line->m_vPosition[0], y = line->m_vPosition[1];
  return {x, y, x + std::abs(size.x), y + std::abs(size.y)};
}

// The height a tutorial note's characters are drawn at, 0 without a note.
f32 NoteCharacterHeight(CSeekwellWorld* world) {
  const CTutoManager* tuto = WorldTutoManager(world->m_pSharedInfos);
  const ExtraDimTextLine* line = tuto && tuto->m_pStepText ? tuto->m_pStepText->GetLine(0) : nullptr;
  return line ? world->SharedEx()->m_fTextScale * line->m_fFactor * line->m_vSize[1] : 0.0f;
}

struct StudyWords {
  std::array<f32, 4> caption{}, counter{}, book{}, watch{};
  bool read = false;
};
StudyWords g_words;

// The counter starts once the welcome is closed.
constexpr int kReadTheWords = kCloseWelcome + 10;

void ReadTheStudysWords(CSeekwellWorld* world, int frame) {
  CloseTheWelcome(frame);
  CObjectsBase* study = Study(world);
  if (frame != kReadTheWords || !study) return;
  const ElementInfo* book = StudyItem(study, "book");
  const ElementInfo* watch = StudyItem(study, "watch");
  if (!book || !watch) return;
  g_words = {DrawnTextBox(world, book->m_pText), DrawnTextBox(world, watch->m_pNumber), ScreenBox(book), ScreenBox(watch),
             true};
}

// }===================================================================================

// {===================================================================================
// The study's tutorial: its first note holds every click but the drawer's; the second, on the
// inventory, offers to skip the tutorial, and the player does.

struct TutorialPlay {
  bool toolboxAfterRefusedClick = true;  // the chest's click, refused, opened the toolbox
  f32 drawerNote = 0.0f, inventoryNote = 0.0f;  // the height their characters are drawn at
  TutoView beforeDrawer, afterDrawer, question, skipped;
  bool asked = false;                    // the question showed
  u8 disabled = 0;                       // the tutorial is off once skipped
  u32 profileFlags = 0;
};
TutorialPlay g_tutorial;

constexpr int kClickChest = 4;
constexpr int kTutorialDrawer = 8;
constexpr int kClickSkip = 70;
constexpr int kClickYes = 74;
constexpr int kTutorialFrames = 90;

// The window point over the middle of line `line` of one of the tutorial's texts.
std::pair<int, int> TutoTextPoint(CSeekwellWorld* world, const CExtraDimTextBase* text, u32 line) {
  CObjectsBase* bubble = world->m_pObjectsManager->GetObject(world->m_pObjectsManager->m_nTutoObject);
  const ExtraDimTextLine* l = text ? text->GetLine(line) : nullptr;
  if (!bubble || !l) return {-1, -1};
  vec3 p;
  world->m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&p, (l->m_rcRect[0] + l->m_rcRect[2]) * 0.5f,
                                                       (l->m_rcRect[1] + l->m_rcRect[3]) * 0.5f, 0.0f,
                                                       bubble->GetObjectViewMatrix());
  const CSharedInfos* s = world->m_pSharedInfos;
  return {s->m_nPictureLeft + static_cast<int>(std::lround(p.x * s->m_fFactorX)),
          s->m_nPictureTop + static_cast<int>(std::lround(p.y * s->m_fFactorY))};
}

void PlayTheTutorial(CSeekwellWorld* world, int frame) {
  CObjectsBase* study = world->m_pObjectsManager ? world->m_pObjectsManager->GetObject(0) : nullptr;
  CTutoManager* tuto = WorldTutoManager(world->m_pSharedInfos);
  if (!study || !tuto || !StudyItem(study, "drawer")) return;
  CloseTheWelcome(frame);
  if (frame == kClickChest) {
    g_tutorial.beforeDrawer = LookAtTheTutorial(world);
    g_tutorial.drawerNote = NoteCharacterHeight(world);
    ClickAt(WindowPoint(world, StudyItem(study, "chest")));
  }
  if (frame == kClickChest + 2) g_tutorial.toolboxAfterRefusedClick = world->IsToolboxOpen();
  if (frame == kTutorialDrawer) ClickAt(WindowPoint(world, StudyItem(study, "drawer")));
  if (frame == kTutorialDrawer + 2) g_tutorial.afterDrawer = LookAtTheTutorial(world);
  if (frame == kClickSkip) {
    g_tutorial.inventoryNote = NoteCharacterHeight(world);
    ClickAt(TutoTextPoint(world, tuto->m_pSkipText, 0));
  }
  if (frame == kClickYes - 1) {
    g_tutorial.asked = tuto->m_bQuestion != 0;
    g_tutorial.question = LookAtTheTutorial(world);
  }
  if (frame == kClickYes) ClickAt(TutoTextPoint(world, tuto->m_pQuestionText, 1));
  if (frame == kTutorialFrames) {
    g_tutorial.skipped = LookAtTheTutorial(world);
    g_tutorial.disabled = tuto->m_bDisabled;
    const ProfileRecord* record = world->m_pProfileManager ? world->m_pProfileManager->GetCurrentProfile() : nullptr;
    g_tutorial.profileFlags = record ? record->m_nFlags : 0;
  }
}

// }===================================================================================

// {===================================================================================
// The study on a screen smaller than its painted room: the window is fitted to the screen, the
// wheel zooms the whole room up to its painted size (the painted walls with the things on
// them) and a drag over the empty floor then pans it.

struct ZoomPlay {
  u16 virtualWidth = 0;
  f32 restScale = 0.0f;  // the painted room's scale on the screen before the wheel
  f32 zoom = 0.0f;
  f32 roomScale = 0.0f, doorScale = 0.0f;  // after the wheel
  f32 roomX = 0.0f, doorX = 0.0f;          // the screen x of their centres
  f32 panBefore = 0.0f, panAfter = 0.0f;   // across, before and after the drag
  std::pair<int, int> dragFrom;            // window point of the press
};
ZoomPlay g_zoom;

constexpr int kWheelFrame = 5;
constexpr int kWheelNotches = 10;  // one a frame: more than the room has to give
constexpr int kPanFrame = 30;
constexpr int kZoomFrames = kPanFrame + kDragSteps + 10;

void ZoomAndPan(CSeekwellWorld* world, int frame) {
  CObjectsBase* study = world->m_pObjectsManager ? world->m_pObjectsManager->GetObject(0) : nullptr;
  if (!study || !StudyItem(study, "background")) return;
  CloseTheWelcome(frame);
  const ElementInfo* room = StudyItem(study, "background");
  const ElementInfo* door = StudyItem(study, "door");
  const std::pair<int, int> floor = SceneWindowPoint(world, 300.0f, 650.0f);
  if (frame == kWheelFrame - 1) {
    g_zoom.virtualWidth = world->m_pSharedInfos->m_nVirtualWidth;
    g_zoom.restScale = room->m_mFinal[0];
    PlatformFake::MouseMove(g_run.window, floor.first, floor.second);
  }
  if (frame >= kWheelFrame && frame < kWheelFrame + kWheelNotches)
    PlatformFake::MouseWheel(g_run.window, 1, floor.first, floor.second);
  if (frame == kPanFrame) {
    g_zoom.zoom = world->m_pObjectsManager->m_fZoom;
    g_zoom.roomScale = room->m_mFinal[0];
    g_zoom.doorScale = door->m_mFinal[0];
    // Where the two centres stand against each other: the door stands 47 design units left of
    // the room's centre.
    g_zoom.roomX = room->m_mFinal[12];
    g_zoom.doorX = door->m_mFinal[12];
    g_zoom.panBefore = world->m_pObjectsManager->m_vPan[0];
    g_zoom.dragFrom = floor;
    PlatformFake::MouseButton(g_run.window, 1, true, floor.first, floor.second);
  } else if (frame > kPanFrame && frame <= kPanFrame + kDragSteps) {
    const auto [x, y] = g_zoom.dragFrom;
    PlatformFake::MouseMove(g_run.window, x - 5 * (frame - kPanFrame), y);
  } else if (frame == kPanFrame + kDragSteps + 1) {
    const auto [x, y] = g_zoom.dragFrom;
    PlatformFake::MouseButton(g_run.window, 1, false, x - 5 * kDragSteps, y);
  } else if (frame == kZoomFrames) {
    g_zoom.panAfter = world->m_pObjectsManager->m_vPan[0];
  }
}

// }===================================================================================

// {===================================================================================
// The rooms after the study, entered one after the other as a door would open them

struct Room {
  u32 index;
  u32 type;
  u32 items;  // drawn items: the background, the things lying about, the effects' and the door
  u32 list;   // draws of the list along the bottom: its bar, its buttons, two names of two sheets each
  const char* picture;     // the room's name, for its picture under artifacts/
  const char* background;  // the painted background it stands in
};
// The first chapter's puzzle rooms each stand in a painted room of their own: the background, the
// puzzle drawn piece by piece (9 and 16 cells, 64 gems on their panel with the score in two sheets
// of the charset font, 6 block tiles on their tray), the door and the plate that passes the puzzle.
constexpr Room kRooms[] = {
    {1, 519, 6, 0, "pantry", "pantry"},         {2, 518, 5, 0, "nook", "nook"},
    {3, 515, 6, 0, "attic", "attic"},           {11, 521, 12, 0, "lighthouse", "lighthouse"},
    {12, 514, 19, 0, "harbour", "harbour"},     {13, 517, 70, 0, "gemroom", "gemroom"},
    {14, 516, 10, 0, "blockroom", "blockroom"}, {4, 513, 6, 7, "cellar", "cellar"},
    // The machine rooms: the garden maze (the garden, the board, the ladybird, the crate, the
    // plate, the closed gate, four arrows and the restart button, the door, the plate that
    // passes the puzzle); the mill and the boiler room (the room, the wheel, four pieces, the
    // door and the plate).
    {21, 524, 13, 0, "mazeroom", "maze_garden"}, {22, 523, 8, 0, "mill", "mill_room"},
    {23, 525, 8, 0, "boiler", "boiler_room"},
    // The hall's puzzle rooms: the workshop (the frame and its twelve pieces; the whole picture
    // hidden until the end) and the clock room (the dial and its four rings, one mesh entry each,
    // and the score plate with its stopwatch's count, set to 0 at the deal).
    {24, 520, 16, 0, "workshop", "workshop"},   {25, 522, 10, 0, "clockroom", "clockroom"}};
// Scene frames spent in each room: it is asked for on the first, looked at on the last. The
// first room is asked for once the study has shown its first frames.
constexpr int kRoomFrames = 40;
// In the cellar a click on a barrel, once the room shows, lights it: the spot opens under the
// pointer (design point; the painted room is half the design size).
constexpr f32 kCellarSpot[2] = {420.0f, 540.0f};
constexpr int kCellarClick = 8;
constexpr int kRoomsStart = kSceneFrames + 1;
constexpr int kRoomsEnd = kRoomsStart + kRoomFrames * static_cast<int>(std::size(kRooms));

// The piece puzzle scatters its pieces and the wheels turn their rings from the clock's seed:
// once its script has dealt, each is dealt again from one seed, so that its picture is the same
// at every run.
constexpr int kRedeal = 20;
constexpr u32 kDealSeed = 20261214;
void RedealFromOneSeed(CSeekwellWorld* world, CObjectsBase* level) {
  u32 dealt = 0;
  if (!level || !level->m_pScript || level->m_pScript->GetGlobalLong("dealt", &dealt) != 0 || dealt != 1) return;
  if (auto* puzzle = dynamic_cast<CObjectsLevelPuzzle*>(level)) {
    UtilsRandomSeed(world->m_pSharedInfos, kDealSeed);
    EXPECT_EQ(puzzle->DealPieces(), 0);
  }
  if (auto* wheels = dynamic_cast<CObjectsLevelWheels*>(level)) {
    UtilsRandomSeed(world->m_pSharedInfos, kDealSeed);
    EXPECT_EQ(wheels->ResetWheels(), 0);
  }
}

// The puzzle rooms, each of which says what to do on entering: the narrator's line "<room>_help".
constexpr const char* kInstructedRooms[] = {"lighthouse", "harbour", "gemroom",  "blockroom", "mazeroom",
                                            "mill",       "boiler",  "workshop", "clockroom"};

struct RoomView {
  i32 current = -1;
  u32 type = 0;
  size_t draws = 0, texturedDraws = 0;
  std::map<std::string, u32> globals;
  u32 levelFlags = 0;
  u8 finishedWaiter = 0;
  u8 countsMisclicks = 0;
  f32 openness = 0.0f;  // the flashlight's, when the picture was taken
  i32 narrator = -1;          // the string of the narrator's line shown, -1 none
  std::u16string narration;   // that line as laid out: '\n' between its rows
  i32 instruction = -1;       // the string of the room's own instruction, -1 none
  std::map<std::string, std::array<f32, 4>> boxes;  // the cellar's finds and the list's bar; the
                                                     // match-three score's rows and the band's
  DrawnImage picture;
};
std::map<u32, RoomView> g_rooms;
DrawnImage g_firstScene;  // the study's last frame before the rooms (real renderer)

// The frames whose picture the visit keeps: the study's last before the rooms, each room's last.
bool KeptFrame(int frame) {
  return frame == kRoomsStart - 1 || (frame >= kRoomsStart && (frame - kRoomsStart) % kRoomFrames == kRoomFrames - 1);
}

void VisitRooms(CSeekwellWorld* world, int frame) {
  CObjectsManager* objects = world->m_pObjectsManager;
  // Through a real renderer only the kept frames are read back: each read takes a frame's time.
  g_run.readPictures = KeptFrame(frame + 1);
  CloseTheWelcome(frame);
  if (frame == kRoomsStart - 1) g_firstScene = g_run.picture;
  if (!objects || frame < kRoomsStart) return;
  const int step = (frame - kRoomsStart) / kRoomFrames, at = (frame - kRoomsStart) % kRoomFrames;
  if (step >= static_cast<int>(std::size(kRooms))) return;
  const Room& room = kRooms[step];
  if (at == 0) {
    objects->RequestLevelChange(static_cast<i32>(room.index), -1, 0);
    return;
  }
  if (at == kRedeal) RedealFromOneSeed(world, objects->m_pCurrentLevel);
  if (at == kCellarClick && room.type == 513) {
    // Straight to the world: the run through the real renderer has no platform fake to post
    // window events through.
    const auto [x, y] = SceneVirtualPoint(world, kCellarSpot[0], kCellarSpot[1]);
    world->OnPointerDown(x, y, 0);
    world->OnPointerUp(x, y, 0);
  }
  if (at != kRoomFrames - 1) return;
  RoomView view;
  CObjectsBase* level = objects->m_pCurrentLevel;
  view.current = level ? static_cast<i32>(level->m_nIndex) : -1;
  if (level) {
    view.type = level->m_nType;
    view.levelFlags = level->m_nLevelFlags;
    view.finishedWaiter = level->m_bFinishedWaiter;
    view.countsMisclicks = level->m_bNotInterface;
    if (const CFlashlight* flashlight = WorldFlashlight(world->m_pSharedInfos)) view.openness = flashlight->m_fOpenness;
    if (const CPopupManager* popups = WorldPopupManager(world->m_pSharedInfos)) {
      view.narrator = popups->m_nNarratorIndex;
      if (popups->m_szNarrator) view.narration = popups->m_szNarrator;
    }
    CExtraTextManager* texts = WorldExtraTextManager(world->m_pSharedInfos);
    const i32 instruction = texts ? texts->FindText((std::string(room.picture) + "_help").c_str()) : -1;
    if (instruction >= 0) view.instruction = static_cast<i32>(texts->GetStringIndex(static_cast<u32>(instruction)));
    if (room.type == 513) {
      for (const char* find : {"candle", "key", "watch"}) view.boxes[find] = ScreenBox(LevelItem(level, find));
      CObjectsBase* list = ItemsList(world);
      const i32 bar = list ? list->FindItemByName("bar") : -1;
      if (bar >= 0) view.boxes["bar"] = ScreenBox(list->GetElement(static_cast<u32>(bar)));
    }
    if (auto* gems = dynamic_cast<CObjectsLevelMatch3*>(level)) {
      // The score's rows as drawn (centred on its point), and the narrator's band over the room.
      const CSharedInfosEx* ex = world->m_pSharedInfos->m_pSharedInfosEx;
      const f32 half = 0.5f * ex->m_fonts.infosSize.fHeight * ex->m_fTextScale;
      f32 at[3];
      gems->ScoreTextPoint(at);
      view.boxes["score"] = {at[0], at[1] - half, at[0], at[1] + half};
      CObjectsBase* popups = objects->GetObject(objects->m_nPopupsObject);
      auto* band = dynamic_cast<CObjectsInterfacePopups*>(popups);
      if (band && band->m_nBandUp < band->m_nElementCount)
        view.boxes["band"] = ScreenBox(band->GetElement(band->m_nBandUp));
    }
    for (const char* name : {"dealt", "finished", "lit"}) {
      u32 value = 0;
      if (level->m_pScript && level->m_pScript->GetGlobalLong(name, &value) == 0) view.globals[name] = value;
    }
  }
  view.draws = g_run.sceneDraws;
  view.texturedDraws = g_run.texturedSceneDraws;
  view.picture = g_run.picture;
  g_rooms[room.index] = view;
}

// What a machine room's move changes: where the ladybird stands, or which spoke faces the row.
std::string MachineState(CObjectsBase* level) {
  if (level->m_nType == 524) {
    const CLabyrintheElement* token = static_cast<CObjectsLevelLabyrinthe*>(level)->m_pToken;
    if (!token || token->m_positions.empty()) return "none";
    return std::to_string(token->m_positions[0].column) + "," + std::to_string(token->m_positions[0].row);
  }
  return "quarter " + std::to_string(static_cast<CObjectsLevelWheelStack*>(level)->m_nQuarter);
}

// Each room's picture, kept under artifacts/: the painted room fills the frame, a point where
// no item stands showing the background (in the cellar at most as bright, the flashlight's
// darkness lying over it).
void ExpectRoomPictures(const std::string& artifacts) {
  ASSERT_EQ(g_rooms.size(), std::size(kRooms));
  for (const Room& room : kRooms) {
    SCOPED_TRACE(room.picture);
    const DrawnImage& frame = g_rooms[room.index].picture;
    ASSERT_GT(frame.width, 0u);
    Bytes png;
    ASSERT_TRUE(EncodePNG(frame, PngOptions{}, &png));
    EXPECT_TRUE(WriteFileBytes(artifacts + "/room_" + room.picture + ".png", png));
    DrawnImage painted;
    ASSERT_TRUE(PaintScenePicture(room.background, 512, 384, &painted));
    const u8* shown = frame.At(frame.width / 2, frame.height / 8);
    const u8* expected = painted.At(256, 48);
    for (u32 c = 0; c < 3; ++c) {
      if (room.type == 513) EXPECT_LE(shown[c], expected[c] + 16) << "channel " << c;
      else EXPECT_NEAR(shown[c], expected[c], 16) << "channel " << c;
    }
    if (room.type != 513) continue;
    // The spot shows the cellar as painted where the player clicked.
    const u32 x = static_cast<u32>(kCellarSpot[0] / 1024.0f * frame.width);
    const u32 y = static_cast<u32>(kCellarSpot[1] / 768.0f * frame.height);
    const u8* lit = frame.At(x, y);
    const u8* paintedLit = painted.At(static_cast<u32>(kCellarSpot[0] / 2), static_cast<u32>(kCellarSpot[1] / 2));
    ASSERT_GT(paintedLit[0] + paintedLit[1] + paintedLit[2], 150);  // a lit point worth looking at
    // How far the spot has opened depends on the game time the frames took (on a loaded
    // machine the pointer may even have rested long enough for it to close again): the
    // shutter's black lies over the spot by what is still closed.
    const f32 open = 1.0f - static_cast<f32>(static_cast<u8>((1.0f - g_rooms[room.index].openness) * 255.0f)) / 255.0f;
    for (u32 c = 0; c < 3; ++c) EXPECT_NEAR(lit[c], paintedLit[c] * open, 24) << "lit channel " << c;
  }
}

// }===================================================================================

// {===================================================================================
// The hall's puzzle rooms played as a player does: each deals at its entry, takes one real move
// (a piece turned upright and dragged home locks there; a click on a ring turns it a step; the
// ladybird sent right by its arrow button; the wheel turned a quarter by a click) and is passed
// by its Skip plate.

struct HallRoomPlay {
  u32 dealt = 0;           // the script's "dealt" once the room shows
  u32 finished = 0;        // its "finished" after the Skip plate's click
  u8 before = 0, after = 0;  // the piece placed, or the ring's angle in steps, before and after the move
  std::vector<u32> joins;    // the workshop's piece 6 may join these (1-based), as dealt
  std::array<std::string, 2> state;  // a machine room's state before and after the move
};
std::map<std::string, HallRoomPlay> g_hallRooms;

constexpr const char* kHallRooms[] = {"workshop", "clockroom", "mazeroom", "mill", "boiler"};
// A room's frames: after the Skip plate its script shows the solved puzzle for a moment and goes
// back to the hall, all before the next room is asked for.
constexpr int kHallRoomFrames = 240;
constexpr int kHallLook = 20;      // the room shows: dealt is read, the move starts
constexpr int kHallMoveEnd = 50;   // the move's outcome is read
constexpr int kHallSkip = 55;      // the Skip plate is clicked
constexpr int kHallFinished = 70;  // finished is read
constexpr int kHallFrames = kSceneFrames + 1 + kHallRoomFrames * static_cast<int>(std::size(kHallRooms));
// The clock room's second ring, which turns alone, right of the dial's centre (design units).
constexpr f32 kSecondRing[2] = {430.0f + 150.0f, 400.0f};

struct PieceDrag {
  u32 piece = 0;
  int turns = 0;  // clicks still to make before the drag
  std::pair<int, int> from, to;
};
PieceDrag g_drag;

// The workshop: the topmost piece (no other lies over it) is clicked upright, then dragged
// from where it lies to its home in the frame.
void PlayWorkshop(CSeekwellWorld* world, CObjectsLevelPuzzle* puzzle, int at) {
  if (at == kHallLook) {
    const std::vector<u32> top = puzzle->ByLayer(true);
    ASSERT_FALSE(top.empty());
    const PuzzlePiece& piece = puzzle->m_pieces[top[0]];
    g_drag.piece = top[0];
    g_drag.turns = (4 - piece.m_nRotation) % 4;
    g_drag.from = SceneWindowPoint(world, piece.m_vPosition[0], piece.m_vPosition[1]);
    g_drag.to = SceneWindowPoint(world, piece.m_vHome[0], piece.m_vHome[1]);
    g_hallRooms["workshop"].before = puzzle->m_pieces[top[0]].m_bPlaced;
    for (u32 j = 0; j < puzzle->m_nPieceCount; ++j)
      if (puzzle->Cell(puzzle->m_permissions, 5, j)) g_hallRooms["workshop"].joins.push_back(j + 1);
  }
  // A click every other frame turns it a quarter turn, the press taking it to the top again.
  const int turnAt = at - kHallLook - 1;
  if (turnAt >= 0 && turnAt < 2 * g_drag.turns && turnAt % 2 == 0) ClickAt(g_drag.from);
  constexpr int kDragAt = kHallLook + 8, kDragSteps = 6;
  const auto [fx, fy] = g_drag.from;
  const auto [tx, ty] = g_drag.to;
  if (at == kDragAt) PlatformFake::MouseButton(g_run.window, 1, true, fx, fy);
  if (at > kDragAt && at <= kDragAt + kDragSteps) {
    const int k = at - kDragAt;
    PlatformFake::MouseMove(g_run.window, fx + (tx - fx) * k / kDragSteps, fy + (ty - fy) * k / kDragSteps);
  }
  if (at == kDragAt + kDragSteps + 1) PlatformFake::MouseButton(g_run.window, 1, false, tx, ty);
  if (at == kHallMoveEnd) g_hallRooms["workshop"].after = puzzle->m_pieces[g_drag.piece].m_bPlaced;
}

// The clock room: a click right of the dial's centre on the second ring turns it a step on.
void PlayClockRoom(CSeekwellWorld* world, CObjectsLevelWheels* wheels, int at) {
  ASSERT_EQ(wheels->m_wheels.size(), 4u);
  if (at == kHallLook) {
    g_hallRooms["clockroom"].before = static_cast<u8>(wheels->m_wheels[1].m_fAngle);
    ClickAt(SceneWindowPoint(world, kSecondRing[0], kSecondRing[1]));
  }
  if (at == kHallMoveEnd) g_hallRooms["clockroom"].after = static_cast<u8>(wheels->m_wheels[1].m_fAngle);
}

// The maze, the mill and the boiler room: a click on the right arrow or on the wheel. The wheel's
// quarter turn takes some 21 frames of the fake clock, over before the Skip plate's click (a
// click during a turn is refused).
void PlayMachineRoom(CSeekwellWorld* world, CObjectsBase* level, HallRoomPlay* play, int at) {
  if (at == kHallLook) {
    play->state[0] = MachineState(level);
    ClickAt(WindowPoint(world, StudyItem(level, level->m_nType == 524 ? "right" : "wheel")));
  }
  if (at == kHallMoveEnd) play->state[1] = MachineState(level);
}

void PlayHallRooms(CSeekwellWorld* world, int frame) {
  CObjectsManager* objects = world->m_pObjectsManager;
  CloseTheWelcome(frame);
  if (!objects || frame <= kSceneFrames) return;
  const int step = (frame - kSceneFrames - 1) / kHallRoomFrames, at = (frame - kSceneFrames - 1) % kHallRoomFrames;
  if (step >= static_cast<int>(std::size(kHallRooms))) return;
  const char* name = kHallRooms[step];
  const i32 index = objects->FindObjectByName(name);
  ASSERT_GE(index, 0) << name;
  CObjectsBase* room = objects->GetObject(static_cast<u32>(index));
  if (at == 0) {
    objects->RequestLevelChange(index, -1, 0);
    return;
  }
  HallRoomPlay& play = g_hallRooms[name];
  // Dealt again from one seed: the same move each run, clear of the door and the plate.
  if (at == kHallLook - 1) RedealFromOneSeed(world, room);
  if (at == kHallLook) play.dealt = ScriptLong(room, "dealt");
  if (at >= kHallLook && at <= kHallMoveEnd && objects->m_pCurrentLevel == room) {
    if (auto* puzzle = dynamic_cast<CObjectsLevelPuzzle*>(room)) PlayWorkshop(world, puzzle, at);
    if (auto* wheels = dynamic_cast<CObjectsLevelWheels*>(room)) PlayClockRoom(world, wheels, at);
    if (dynamic_cast<CObjectsLevelLabyrinthe*>(room) || dynamic_cast<CObjectsLevelWheelStack*>(room))
      PlayMachineRoom(world, room, &play, at);
  }
  if (at == kHallSkip) {
    const i32 skip = room->FindItemByName("skip");
    ASSERT_GE(skip, 0);
    ClickAt(WindowPoint(world, room->GetElement(static_cast<u32>(skip))));
  }
  if (at == kHallFinished) play.finished = ScriptLong(room, "finished");
}

// }===================================================================================

// {===================================================================================
// Through the doors: the study's, once the key opened it, leads to the pantry; each room's door
// leads to the next, and the cellar's opens the second chapter on the hall, whose door to the
// study leads there.

struct DoorWalk {
  std::vector<std::pair<i32, u32>> seen;  // (current level, current chapter) before each door
  i32 hall = -1;                          // the hall's object index
};
DoorWalk g_walk;

constexpr int kFirstDoor = kPlayFrames + 5;
constexpr int kDoorFrames = 60;  // scene frames spent in each room
constexpr int kPuzzleRooms = 4;  // between the attic and the cellar
constexpr int kDoors = 5 + kPuzzleRooms + 1;
constexpr int kWalkFrames = kFirstDoor + kDoors * kDoorFrames + 2;
// The cellar is entered through the last puzzle room's door, the second chapter's hall through
// the cellar's, and the second chapter's study through the hall's.
constexpr int kCellarEntered = kFirstDoor + (3 + kPuzzleRooms) * kDoorFrames;
constexpr int kHallEntered = kCellarEntered + kDoorFrames;
constexpr int kSecondChapter = kHallEntered + kDoorFrames;

void WalkThroughDoors(CSeekwellWorld* world, int frame) {
  if (frame <= kPlayFrames) PlayStudy(world, frame);
  if (frame < kFirstDoor || frame > kWalkFrames || (frame - kFirstDoor) % kDoorFrames != 0) return;
  CObjectsBase* level = world->m_pObjectsManager ? world->m_pObjectsManager->m_pCurrentLevel : nullptr;
  if (!level || !world->m_pChaptersManager) return;
  g_walk.hall = world->m_pObjectsManager->FindObjectByName("hall");
  g_walk.seen.emplace_back(static_cast<i32>(level->m_nIndex), world->m_pChaptersManager->m_nCurrentChapter);
  if ((frame - kFirstDoor) / kDoorFrames >= kDoors) return;
  const bool hall = static_cast<i32>(level->m_nIndex) == g_walk.hall;
  const i32 door = level->FindItemByName(level->m_nIndex == 0 ? "door_open" : hall ? "study" : "door");
  if (door >= 0) ClickAt(WindowPoint(world, level->GetElement(static_cast<u32>(door))));
}

// The walk's levels and chapters: the first chapter's rooms, the second chapter's hall and study.
std::vector<std::pair<i32, u32>> TheWalk() {
  return {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {4, 0}, {g_walk.hall, 1}, {0, 1}};
}

// {===================================================================================
// Quitting in the second scene, the pantry, and starting again: the game resumes there, and the
// study keeps its drawer open, its key found and used and its door open.

struct ResumeRun {
  std::pair<i32, u32> quitIn{-1, 0};     // (current level, chapter) at the last frame of the first run
  std::pair<i32, u32> resumedIn{-1, 0};  // the same at the first frame of the second run
  Moment studyOnResume, studyRevisited;
};
ResumeRun g_resume;

constexpr int kQuitFrame = kFirstDoor + 30;
constexpr int kBackToStudy = 3;
constexpr int kResumeFrames = kBackToStudy + 40;

void PlayUntilTheSecondScene(CSeekwellWorld* world, int frame) {
  WalkThroughDoors(world, frame);
  if (frame == kQuitFrame) g_resume.quitIn = WhereAmI(world);
}

void LookAfterResuming(CSeekwellWorld* world, int frame) {
  CObjectsBase* study = world->m_pObjectsManager->GetObject(0);
  if (frame == 1) {
    g_resume.resumedIn = WhereAmI(world);
    g_resume.studyOnResume = Look(study);
  }
  if (frame == kBackToStudy) world->m_pObjectsManager->RequestLevelChange(0, -1, 0);
  if (frame == kResumeFrames) g_resume.studyRevisited = Look(study);
}

// {===================================================================================
// A crash in the study before its door: the player's folder as the kill left it (a kill runs no
// quit, whose save the first run still makes)

struct CrashRun {
  std::string save;         // the save file's path
  bool hadSave = false;     // a save was on disk at the crash
  Bytes saved;              // and its bytes
};
CrashRun g_crash;

// The first frame, and later with the drawer opened (or opening), still in the study.
constexpr int kCrashFrames[] = {1, kClickDrawer + 12};

void PlayUntilTheCrash(CSeekwellWorld* world, int frame) {
  PlayStudy(world, frame);
  if (frame != g_run.sceneFramesWanted) return;
  g_crash.hadSave = ReadFileBytes(g_crash.save, &g_crash.saved);
}

// What the study shows and does when played from its start: its script hid the drawer's
// inside, the key, the open door and the lamp's light; a click opens the drawer and the key
// shows in it; the key opens the door; the lamp blinks.
void ExpectTheStudyPlayed() {
  auto& m = g_play.moments;
  ASSERT_EQ(m.size(), 7u);
  for (const char* name : {"drawer_box", "key", "door_open"}) EXPECT_TRUE(m["at rest"][name].hidden) << name;
  EXPECT_EQ(m["drawer open"]["drawer"].row, 1u);
  EXPECT_FALSE(m["drawer open"]["key"].hidden);
  EXPECT_FALSE(m["door open"]["door_open"].hidden);
  EXPECT_GE(g_play.lampChanges, 6);
}

// }===================================================================================

// {===================================================================================
// A save taken at any frame of play resumes into a world that draws and plays on the same: the
// game is played once by pointer messages (the study's puzzle, its door and the rooms after it,
// the cellar's flashlight, the hall, in the study again a penalty), saved at the end of chosen
// frames; each save is then resumed by a fresh start of the game, given the same pointer
// messages, and its first two frames are compared with the frames after the save in the game
// never resumed.

// What one frame drew (one line per draw: its entry, states, colour, matrix, textures and the
// vertices of its object) and the game saved at its end.
struct FrameView {
  std::vector<std::string> draws;
  Bytes save;
};

std::string Hex(f32 value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%a ", static_cast<double>(value));
  return text;
}

// The game's picture without the pointer's own overlays and the transition over it: the cursor
// and the touch rings follow the player's hand, not the game, a resumed game fades its scene in,
// and no save holds them.
std::vector<std::string> DrawsOf(CSeekwellWorld* world) {
  std::vector<std::string> lines;
  std::map<const C3DObject*, size_t> objects;  // by first draw: pointers differ from run to run
  const std::set<const C3DObject*> overlays = {
      world->m_pCursors ? world->m_pCursors->m_pSprite : nullptr,
      world->m_pTouchScreen ? world->m_pTouchScreen->m_pRing : nullptr,
      world->m_pScreenshot ? world->m_pScreenshot->m_pScreenObject : nullptr,
      world->m_pTransitions ? world->m_pTransitions->m_pQuad : nullptr,
      world->m_pTransitions ? world->m_pTransitions->m_pFrame : nullptr};
  const std::vector<DrawRecordNULL>& log = DeviceNULL(world->m_pSharedInfos)->drawLog;
  for (const DrawRecordNULL& d : log) {
    if (d.pObject && overlays.count(d.pObject)) continue;
    const size_t id = objects.emplace(d.pObject, objects.size()).first->second;
    std::string line = "object " + std::to_string(id) + " entry " + std::to_string(d.nEntry) + "/" +
                       std::to_string(d.nSourceEntry) + " " + std::to_string(d.nStartIndex) + "+" +
                       std::to_string(d.nPrimitiveCount) + " kind " + std::to_string(d.nPrimitiveKind) + " cull " +
                       std::to_string(d.nCullMode) + (d.bStates ? " states" : "") + (d.bScreen ? " screen" : "") +
                       " colour " + std::to_string(d.nColor) + " flags " + std::to_string(d.nRenderFlags) + " matrix ";
    for (f32 m : d.matWorld) line += Hex(m);
    for (const C3DTexture* texture : d.apTextures) {
      const wchar* name = texture && texture->m_szName ? texture->m_szName : u"";
      line += "texture " + std::string(name, name + UtilsStrLenW(name)) + " ";
    }
    if (d.pObject) {
      // The vertices of the object as the frame left them, at the draw's indexes; a text's as it
      // was drawn (a text set in a font draws only its own part of the font's shared storage).
      line += "vertices ";
      const auto text = g_textsDrawn.find(static_cast<size_t>(&d - log.data()));
      u32 baseVertex = 0;
      d.pObject->GetEntryFields(d.nSourceEntry, &baseVertex, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
      for (const DrawnVertex& v : text != g_textsDrawn.end() ? text->second : VerticesDrawn(d, baseVertex)) {
        line += v.outside ? "outside "
                          : Hex(v.position.x) + Hex(v.position.y) + Hex(v.uv.x) + Hex(v.uv.y) + std::to_string(v.diffuse) + " ";
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// The frames the game is saved at, and whether the resumed game's draws are compared besides
// its state: the first frame and the next with the welcome popup open and its text still
// appearing letter by letter, the drawer opening (an eased move) with the narrator's line and
// the message naming the key, the key fading in, the lamp's timer waiting, the message closed
// by its button, the key refused and sliding back, the toolbox window opening, open and
// closing, the door opening, the rooms behind the doors, the puzzle rooms dealt, the cellar
// with its flashlight lit, the penalty under way, the second chapter's hall; in its study the
// search: names ticked off and fading out, the next ones fading in, a group half found, the list done
// and its script resumed, the owner's last words, a coin dropped from the inventory into the
// chest. The flashlight's spot (it follows the pointer held down), the penalty's overlay and
// count and the particles (the sparkles and points of each find) are not part of a saved game:
// there only the state is compared. Nor is a press under way: no save is taken while the key or
// a coin is dragged. The resumed game's first frame shows the saved one, but in the cellar (the spot lies
// where the new run's pointer is, until the pointer moves) and for the key just refused (its
// slide-back offset, set by the drop manager's update, reaches its matrix only with the objects'
// next update).
struct SavedFrame {
  int frame;
  bool draws;  // the next frame's draws are compared
  bool first;  // and the first frame's with the saved one
};
constexpr int kPuzzlesEntered = kFirstDoor + 3 * kDoorFrames;  // the lighthouse room, the first
constexpr int kSearchSaves = kSecondChapter + 215;              // the search's start
constexpr int kClickCrystal = kFirstDoor + 7;                   // in the pantry, before its first save
constexpr SavedFrame kSavedFrames[] = {
    {1, true, true},     {2, true, true},     {6, true, true},     {12, true, true},    {17, true, true},
    {25, true, true},    {60, true, true},    {90, true, true},    {118, true, false},  {121, true, true},
    {135, true, true},   {200, true, true},   {240, true, true},   {244, true, true},   {250, true, true},
    {40, true, true},    {66, true, true},
    {295, true, true},   {310, true, true},   {370, true, true},   {101, true, true},   {127, true, true},
    // The attic's glow rising, the storm calm before its lightning. (A level opened restarts its
    // glow's hold: a game saved while the glow is held resumes with the hold started over.)
    {kFirstDoor + 2 * kDoorFrames + 8, true, true},
    {132, true, true},   {141, true, true},
    // The puzzle rooms: the switch and jigsaw grids dealt, the gems falling in and settled, the
    // blocks.
    {kPuzzlesEntered + 8, true, true}, {kPuzzlesEntered + 30, true, true},
    {kPuzzlesEntered + kDoorFrames + 8, true, true}, {kPuzzlesEntered + kDoorFrames + 30, true, true},
    {kPuzzlesEntered + 2 * kDoorFrames + 8, true, true}, {kPuzzlesEntered + 2 * kDoorFrames + 30, true, true},
    {kPuzzlesEntered + 3 * kDoorFrames + 8, true, true},
    // The cellar, the second chapter's hall, its study and its penalty.
    {kCellarEntered + 5, true, false}, {kCellarEntered + 9, false, false}, {kCellarEntered + 12, false, false},
    {kCellarEntered + 20, false, false}, {kCellarEntered + 45, false, false}, {kHallEntered + 8, true, true},
    {kHallEntered + 30, true, true}, {kSecondChapter + 6, true, true},
    {kSecondChapter + 12, false, false}, {kSecondChapter + 16, false, false}, {kSecondChapter + 18, false, false},
    {kSecondChapter + 35, false, false},
    // The search.
    {kSearchSaves + 7, false, false}, {kSearchSaves + 13, false, false}, {kSearchSaves + 30, false, false},
    {kSearchSaves + 49, false, false}, {kSearchSaves + 93, false, false}, {kSearchSaves + 111, false, false},
    {kSearchSaves + 136, false, false}, {kSearchSaves + 140, false, false}, {kSearchSaves + 185, true, true},
    {kSearchSaves + 199, true, true}, {kSearchSaves + 205, true, true},
    // The pantry's crystal dissolving, its sparkle under way (not part of a saved game).
    {kClickCrystal + 3, false, false}, {kClickCrystal + 8, false, false}};
constexpr int kCellarLight = kCellarEntered + kCellarClick;
constexpr int kFloorClicks[] = {kSecondChapter + 10, kSecondChapter + 12, kSecondChapter + 14};

// The study's words and windows, played between the puzzle's steps: the message naming the key
// is closed by its button, then the chest opens the toolbox window and its button closes it.
constexpr int kCloseMessage = 100;
constexpr int kOpenChest = 124;
constexpr int kCloseChest = 138;

void PlayTheStudysWords(CSeekwellWorld* world, int frame) {
  CObjectsManager* objects = world->m_pObjectsManager;
  if (!objects || objects->m_pCurrentLevel != objects->GetObject(0)) return;
  if (frame == kCloseMessage) ClickAt(InterfacePoint(world, objects->m_nPopupsObject, "close"));
  if (frame == kOpenChest) ClickAt(WindowPoint(world, StudyItem(objects->GetObject(0), "chest")));
  if (frame == kCloseChest) ClickAt(InterfacePoint(world, objects->m_nToolboxObject, "close"));
}

// {===================================================================================
// The study's search, played in the second chapter once the penalty is over: the welcome is
// closed, the names on the list are found one after the other (the list shows two at a time and
// brings the next in as a found one fades out), the three coins go to the inventory, the owner's
// last words are closed, and a coin is dragged from the inventory into the chest.

constexpr int kSearchStart = kSearchSaves;  // the welcome is closed and the list starts
constexpr int kSearchEvery = 6;                     // a find is tried every so many frames
constexpr int kSearchEnd = kSearchStart + 160;
constexpr int kCloseAllFound = kSearchStart + 180;
constexpr int kDragCoin = kSearchStart + 190;
constexpr int kSearchFrames = kDragCoin + kDragSteps + 20;
constexpr int kAskHint = kSearchStart + 3;  // between two finds
constexpr int kRoundTripFrames = kSearchFrames;

struct SearchPlay {
  std::vector<std::string> found;  // the finds in order, by item name
  int lastFind = 0;                // the frame of the last find's click
  std::string scoreText;        // the score plate's text at the end
  u32 coinsHeld = 0;            // the inventory's coin count, before and after the drop
  u32 coinsAfterDrop = 0;
  bool allFoundPopup = false;   // the owner's last words opened
  u32 listState = LIST_NEW;     // the study's list at the end
  std::map<int, u32> hint;      // the hint's effect state, frame by frame once asked for
  std::vector<std::string> hintedAfter;  // what the hint may still point at after the finds
};
SearchPlay g_search;

void PlayTheStudysSearch(CSeekwellWorld* world, int frame) {
  CObjectsManager* objects = world->m_pObjectsManager;
  CObjectsBase* study = objects ? objects->GetObject(0) : nullptr;
  if (!study || objects->m_pCurrentLevel != study || frame < kSearchStart) return;
  if (frame == kSearchStart) PressEscape();
  if (frame == kAskHint) ClickAt(InterfacePoint(world, objects->m_nHintObject, "button"));
  if (auto* hint = dynamic_cast<CObjectsInterfaceHint*>(objects->GetObject(objects->m_nHintObject)); hint && frame >= kAskHint)
    g_search.hint[frame] = hint->m_nEffectState;
  if (frame > kSearchStart && frame <= kSearchEnd && (frame - kSearchStart) % kSearchEvery == 0) {
    if (const ElementInfo* item = NextFind(world, study)) {
      g_search.found.emplace_back(item->m_szName);
      g_search.lastFind = frame;
      ClickAt(WindowPoint(world, item));
    }
  }
  const CPopupManager* popups = WorldPopupManager(world->m_pSharedInfos);
  if (frame > kSearchEnd && popups && popups->m_szText) g_search.allFoundPopup = true;
  if (frame == kCloseAllFound) PressEscape();
  if (frame == kDragCoin) g_search.coinsHeld = CoinsHeld(world);
  CObjectsInterfaceToolbarInventory* inventory = Inventory(world);
  const i32 coin = inventory ? inventory->FindItemByName("coin") : -1;
  if (coin >= 0 && frame == kDragCoin) {
    g_play.dragFrom = WindowPoint(world, inventory->GetElement(static_cast<u32>(coin)));
    g_play.dragTo = WindowPoint(world, StudyItem(study, "chest"));
  }
  DragBetween(frame, kDragCoin);
  if (frame == kSearchFrames - 1) {
    g_search.coinsAfterDrop = CoinsHeld(world);
    g_search.scoreText = ScoreText(world, study->m_nIndex);
    CObjectsInterfaceToolbarItemsList* list = ItemsList(world);
    const ToolbarItemsListRecord* record = list ? list->GetRecord(study->m_nIndex) : nullptr;
    g_search.listState = record ? record->m_nListState : LIST_NEW;
    std::vector<u32> candidates(study->m_nElementCount);
    candidates.resize(CObjectsInterfaceHint::ListCandidates(study, candidates.data()));
    for (u32 item : candidates) g_search.hintedAfter.emplace_back(study->GetElement(item)->m_szName);
  }
}

// }===================================================================================

// The pantry's crystal, clicked once the pantry shows: it dissolves and leaves a sparkle.
struct CrystalPlay {
  bool clicked = false;
  std::set<int> sparkling;  // frames with a click effect under way
};
CrystalPlay g_crystal;

void ClickTheCrystal(CSeekwellWorld* world, int frame) {
  CObjectsManager* objects = world->m_pObjectsManager;
  CObjectsBase* level = objects ? objects->m_pCurrentLevel : nullptr;
  if (frame == kClickCrystal && level && level->m_nIndex == 1) {
    const i32 crystal = level->FindItemByName("crystal");
    if (crystal >= 0) ClickAt(WindowPoint(world, level->GetElement(static_cast<u32>(crystal))));
    g_crystal.clicked = crystal >= 0;
  }
  const CObjectsInterfaceEffects* effects = WorldClickEffects(world->m_pSharedInfos);
  if (effects && !effects->m_effects.empty()) g_crystal.sparkling.insert(frame);
}

// The play, by scene frame.
void PlayAcrossTheGame(CSeekwellWorld* world, int frame) {
  WalkThroughDoors(world, frame);
  ClickTheCrystal(world, frame);
  PlayTheStudysWords(world, frame);
  PlayTheStudysSearch(world, frame);
  if (frame == kCellarLight) ClickAt(SceneWindowPoint(world, kCellarSpot[0], kCellarSpot[1]));
  for (int click : kFloorClicks)
    if (frame == click) ClickAt(SceneWindowPoint(world, 200.0f, 650.0f));
}

// What the popups and the toolbox window showed at a saved frame.
struct Shown {
  bool revealing = false;  // the text popup open, its text still appearing
  bool narrator = false;
  bool message = false;
  bool toolbox = false;
};

struct RoundTrip {
  std::map<int, FrameView> frames;       // the game never resumed, at the saved frames and the next
  std::map<int, Shown> shown;            // at the saved frames
  std::map<int, StudyPlay> plays;        // the play's own record before each saved frame
  std::map<int, std::pair<int, int>> pointer;  // the pointer in window pixels at each saved frame
  std::set<Bytes> onDisk;                // the game's own saves, as a crash would find them
  std::set<std::string> effects;        // the screen effects running at the saved frames
  int resumedFrom = 0;                   // the saved frame being resumed
  FrameView resumed[2];                  // its first two frames
  std::map<int, FrameView> menuFrames;   // on the title screen, at the saved menu frames and the next
  std::map<int, u32> menuStates;         // the menu's screen at the saved menu frames
  int resumedFromMenu = 0;               // the saved menu frame being resumed (0: none)
};
RoundTrip g_trip;

bool IsSavedFrame(int frame) {
  return std::any_of(std::begin(kSavedFrames), std::end(kSavedFrames),
                     [frame](const SavedFrame& f) { return f.frame == frame; });
}

void PlayAndSave(CSeekwellWorld* world, int frame) {
  if (IsSavedFrame(frame)) g_trip.plays[frame] = g_play;
  PlayAcrossTheGame(world, frame);
  if (!IsSavedFrame(frame) && !IsSavedFrame(frame - 1)) return;
  const CSharedInfos* s = world->m_pSharedInfos;
  g_trip.pointer[frame] = {static_cast<int>(std::lround(s->m_fMouseX * s->m_fFactorX)),
                           static_cast<int>(std::lround(s->m_fMouseY * s->m_fFactorY))};
  g_trip.frames[frame] = FrameView{DrawsOf(world), SaveNow(world)};
  if (const CObjectsBase* level = world->m_pObjectsManager ? world->m_pObjectsManager->m_pCurrentLevel : nullptr;
      level && level->m_pEffects && IsSavedFrame(frame)) {
    const CSharedInfosEx* ex = world->m_pSharedInfos->m_pSharedInfosEx;
    if (level->m_pEffects->GetPulseCount()) g_trip.effects.insert("pulse " + std::to_string(ex->m_pulseCycle.nPhase));
    if (level->m_pEffects->GetStormCount()) g_trip.effects.insert("storm " + std::to_string(ex->m_stormCycle.nPhase));
    for (u32 h = 1; h <= level->m_nElementCount; ++h) {
      const CScreenEffect* effect = level->m_pEffects->GetEffect(h);
      if (effect && effect->m_nType == EFFECT_TYPE_SCROLL) g_trip.effects.insert("scroll");
      if (effect && effect->m_nType == EFFECT_TYPE_FLICKER) g_trip.effects.insert("flicker");
    }
  }
  if (const CPopupManager* popups = WorldPopupManager(world->m_pSharedInfos)) {
    g_trip.shown[frame] = Shown{popups->m_szText && popups->m_pReveal, popups->m_szNarrator != nullptr,
                                popups->m_nMessageOwner != -1, world->IsToolboxOpen()};
  }
  Bytes own;
  if (ReadFileBytes(g_crash.save, &own)) g_trip.onDisk.insert(own);
}

// A game resumed from what a crash left: the level shown has started and its script runs.
struct Played {
  bool started = false, scripted = false;
};
Played g_played;

void LookAtTheLevel(CSeekwellWorld* world, int) {
  const CObjectsBase* level = world->m_pObjectsManager ? world->m_pObjectsManager->m_pCurrentLevel : nullptr;
  g_played.started = level && level->m_nRunState != 0;
  g_played.scripted = level && level->m_pScript && level->m_pScript->m_bLoaded;
}

void ResumeAndLook(CSeekwellWorld* world, int frame) {
  if (frame > 2) return;
  g_trip.resumed[frame - 1] = FrameView{DrawsOf(world), SaveNow(world)};
  if (frame != 1) return;
  // The same pointer, and the same messages as the game never resumed got after that frame.
  const auto [x, y] = g_trip.pointer[g_trip.resumedFrom];
  PlatformFake::MouseMove(g_run.window, x, y);
  g_play = g_trip.plays[g_trip.resumedFrom];
  PlayAcrossTheGame(world, g_trip.resumedFrom);
}

// The first line where two frames' draws differ, for the message.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "draw " + std::to_string(i) + ":\n  " + a[i] + "\n  " + b[i];
  return "draw counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// }===================================================================================

// {===================================================================================
// The cellar, lit by the flashlight: the first click after the penalty reaches the item under
// it, and so does the first click after the game resumed there.

struct CellarPlay {
  int penaltyStarted = -1, penaltyEnded = -1;
  u32 foundAfterPenalty = 0;  // the script's count, after the first click past the penalty
  std::pair<i32, u32> resumedIn{-1, 0}, afterDoorClick{-1, 0};
  i32 hall = -1;  // the hall's object index
};
CellarPlay g_cellar;

constexpr i32 kCellarRoom = 4;
constexpr int kCellarMisclicks[] = {20, 22};  // on the bare wall, soon after the room opened
constexpr int kCellarFrames = 320;
constexpr int kResumedFrames = 40;

void PenaltyInTheCellar(CSeekwellWorld* world, int frame) {
  CloseTheWelcome(frame);
  if (frame == 4) world->m_pObjectsManager->RequestLevelChange(kCellarRoom, -1, 0);
  CObjectsBase* level = world->m_pObjectsManager->m_pCurrentLevel;
  if (!level || static_cast<i32>(level->m_nIndex) != kCellarRoom) return;
  const bool active = world->IsAbuseActive();
  if (active && g_cellar.penaltyStarted < 0) g_cellar.penaltyStarted = frame;
  if (!active && g_cellar.penaltyStarted >= 0 && g_cellar.penaltyEnded < 0) g_cellar.penaltyEnded = frame;
  for (int click : kCellarMisclicks)
    if (frame == click) ClickAt(SceneWindowPoint(world, 200.0f, 300.0f));
  if (g_cellar.penaltyEnded >= 0 && frame == g_cellar.penaltyEnded + 1)
    ClickAt(WindowPoint(world, LevelItem(level, "candle")));
  if (g_cellar.penaltyEnded >= 0 && frame == g_cellar.penaltyEnded + 5 && level->m_pScript)
    level->m_pScript->GetGlobalLong("found", &g_cellar.foundAfterPenalty);
}

void ClickTheCellarDoorAtOnce(CSeekwellWorld* world, int frame) {
  if (frame == 1) {
    g_cellar.resumedIn = WhereAmI(world);
    CObjectsBase* level = world->m_pObjectsManager->m_pCurrentLevel;
    if (level && LevelItem(level, "door")) ClickAt(WindowPoint(world, LevelItem(level, "door")));
  }
  if (frame == kResumedFrames) g_cellar.afterDoorClick = WhereAmI(world);
  g_cellar.hall = world->m_pObjectsManager->FindObjectByName("hall");
}

// }===================================================================================

// {===================================================================================
// The hall of the second chapter, played as its hub: a puzzle solved in the first chapter counts
// for nothing there; from the hall each puzzle's door opens its room, the room's Skip plate
// passes the puzzle and the room leads back to the hall, where that door now carries its tick.
// After the last puzzle the curtain falls and the credits rise over it; a click on the curtain
// ends the game: the profile counts it completed and the title screen returns. Play there starts
// a new game, whose rooms lead on through the first chapter again, not to the hall.

// The puzzle rooms the hall waits for, in the order they are played.
constexpr const char* kHubPuzzles[] = {"lighthouse", "harbour", "gemroom", "blockroom", "mazeroom",
                                       "mill",       "boiler",  "workshop", "clockroom"};
constexpr int kHubWait = 6;        // frames in a level before the player acts there
constexpr int kCreditsFrames = 30;  // frames the credits roll before the click on the curtain

struct HubPlay {
  i32 hall = -1;
  i32 level = -1;               // the level shown, and for how many frames
  int frames = 0;
  bool solvedInTheFirstChapter = false;
  bool tickedOnArrival = true;  // the first chapter's solved puzzle ticked on the hall's first frame
  std::vector<std::string> entered;              // the rooms entered from the hall, in order
  std::vector<std::vector<std::string>> ticked;  // the ticked doors, each time back in the hall
  std::vector<std::string> plates;               // the score plate's text, each time back there
  int curtain = -1;             // the frame in the hall the curtain showed at
  std::string creditsPlate;     // the plate's text and kind while the credits rise
  u32 creditsPlateKind = MONITOR_TYPE_NONE;
  f32 creditsRose = 0.0f;       // how far the credits rose before the click
  bool menuAfterTheEnd = false;
  u32 completions = 0, playing = 1;  // the profile's, on the title screen after the end
  std::string save;                  // the save file's path, and its bytes there
  Bytes saved;
  i32 afterThePantry = -1;           // in the new game, the level the pantry's door opened
  // What the new game's study shows under its welcome of the game before: its score, and
  // whether the list holds one for it.
  std::string newStudyScore = "(not seen)";
  bool newStudyListed = true;
};
HubPlay g_hub;

bool ItemShown(CObjectsBase* level, const char* name) {
  const ElementInfo* item = LevelItem(level, name);
  return item && !(item->m_nState & ITEM_HIDDEN);
}

void ClickItem(CSeekwellWorld* world, CObjectsBase* level, const char* name) {
  if (const ElementInfo* item = LevelItem(level, name)) ClickAt(WindowPoint(world, item));
}

u32 Finished(CObjectsBase* room) {
  u32 finished = 0;
  if (room && room->m_pScript) room->m_pScript->GetGlobalLong("finished", &finished);
  return finished;
}

void PlayTheHall(CSeekwellWorld* world, int frame) {
  CloseTheWelcome(frame);
  CObjectsManager* objects = world->m_pObjectsManager;
  CObjectsBase* level = objects->m_pCurrentLevel;
  if (!level) return;
  g_hub.hall = objects->FindObjectByName("hall");
  const i32 lighthouse = objects->FindObjectByName(kHubPuzzles[0]);
  const i32 index = static_cast<i32>(level->m_nIndex);
  const bool arrived = index != g_hub.level;
  g_hub.frames = arrived ? 0 : g_hub.frames + 1;
  g_hub.level = index;
  const u32 chapter = world->m_pChaptersManager->m_nCurrentChapter;
  const i32 pantry = objects->FindObjectByName("pantry");
  if (g_hub.menuAfterTheEnd) {
    // The new game: its welcome closed, from the study to the pantry, and through its door.
    if (index == 0 && arrived) {
      g_hub.newStudyScore = ScoreText(world, level->m_nIndex);
      CObjectsInterfaceToolbarItemsList* list = ItemsList(world);
      g_hub.newStudyListed = list && list->GetRecord(level->m_nIndex);
    }
    if (index == 0 && g_hub.frames == kCloseWelcome) PressEscape();
    if (index == 0 && g_hub.frames == kHubWait) objects->RequestLevelChange(pantry, -1, 0);
    if (index == pantry && g_hub.frames == kHubWait) ClickItem(world, level, "door");
    if (arrived && index != 0 && index != pantry) {
      g_hub.afterThePantry = index;
      PostMessageW(g_run.window, WM_CLOSE, 0, 0);
    }
    return;
  }
  if (chapter == 0) {
    // The first chapter: from the study straight to the first puzzle room, solved there; the
    // room leads on to the next, and from there the second chapter opens.
    if (g_hub.frames != kHubWait) return;
    if (index == 0) objects->RequestLevelChange(lighthouse, -1, 0);
    else if (index == lighthouse) ClickItem(world, level, "skip");
    else if (Finished(objects->GetObject(static_cast<u32>(lighthouse))) == 1) {
      g_hub.solvedInTheFirstChapter = true;
      objects->RequestLevelChange(-1, 1, 0);
    }
    return;
  }
  if (index != g_hub.hall) {
    if (g_hub.frames == kHubWait) ClickItem(world, level, "skip");
    return;
  }
  if (arrived) {
    std::vector<std::string> ticked;
    for (const char* room : kHubPuzzles)
      if (ItemShown(level, ("tick_" + std::string(room)).c_str())) ticked.emplace_back(room);
    if (g_hub.ticked.empty())
      g_hub.tickedOnArrival = !ticked.empty() || Finished(objects->GetObject(static_cast<u32>(lighthouse)));
    g_hub.ticked.push_back(ticked);
    g_hub.plates.push_back(ScoreText(world, level->m_nIndex));
  }
  if (g_hub.entered.size() < std::size(kHubPuzzles)) {
    if (g_hub.frames != kHubWait) return;
    const char* room = kHubPuzzles[g_hub.entered.size()];
    g_hub.entered.emplace_back(room);
    ClickItem(world, level, room);
    return;
  }
  // Every puzzle solved: the end. Once the curtain shows, the credits rise over it until the
  // click.
  if (g_hub.curtain < 0 && ItemShown(level, "curtain")) g_hub.curtain = g_hub.frames;
  const ElementInfo* credits = LevelItem(level, "credits");
  if (!credits || g_hub.curtain < 0) return;
  const int rolling = g_hub.frames - g_hub.curtain;
  if (rolling == kHubWait) {
    g_hub.creditsRose = credits->m_mFinal[13];
    g_hub.creditsPlate = ScoreText(world, level->m_nIndex);
    if (const MonitorRecord* record = ScoreRecord(world, level->m_nIndex))
      g_hub.creditsPlateKind = record->m_nMonitorType;
  }
  if (rolling == kCreditsFrames) {
    g_hub.creditsRose = credits->m_mFinal[13] - g_hub.creditsRose;
    ClickItem(world, level, "curtain");
  }
}

// On the title screen: the way into the game at first, the end of the run once the game is over.
void BackOnTheTitleScreen(CSeekwellWorld* world, int) {
  if (g_hub.level < 0) {
    WalkIntoTheGame(world, g_run.window, &g_run.walk);
    return;
  }
  if (!g_hub.menuAfterTheEnd) {
    g_hub.menuAfterTheEnd = true;
    if (const ProfileRecord* profile = world->m_pProfileManager->GetCurrentProfile()) {
      g_hub.completions = profile->m_nCompletions;
      g_hub.playing = profile->m_bPlaying;
    }
    ReadFileBytes(g_hub.save, &g_hub.saved);
    g_run.walk = MenuWalk{};
  }
  WalkIntoTheGame(world, g_run.window, &g_run.walk);
}

// }===================================================================================

// {===================================================================================
// The popups' texts keep to the paper of their panels: the corners of each text box (the owner's
// portrait's on the text popup's panel, the message's on the message panel) lie on the paper of
// the panel's picture as the build paints it. In design units: the popups lay their texts out in
// these boxes and bring boxes and panels to the screen alike, so what holds here holds on every
// window.

// The panels' picture and the size the build paints it at.
constexpr char kPanelPicture[] = "popup_panel";
constexpr u32 kPanelPictureWidth = 720, kPanelPictureHeight = 440;
// A pixel of the paper is light; the frame's oak is dark.
constexpr u8 kPaperRedAtLeast = 150;

struct PaperPlay {
  bool looked = false;
  std::vector<std::string> offThePaper;  // "box corner (x, y)" for each corner off its panel's paper
};
PaperPlay g_paper;

// Whether a design point lies on the paper of a panel item: the panel's picture read under it.
bool OnThePaper(CObjectsBase* popups, const char* panelName, const DrawnImage& picture, f32 x, f32 y) {
  const i32 item = popups->FindItemByName(panelName);
  if (item < 0) return false;
  const ElementInfo* panel = popups->GetElement(static_cast<u32>(item));
  vec3 at;
  popups->GetElementWorldPosition(&at, static_cast<u32>(item));
  const f32 left = at.x + panel->m_rcDesign[0], top = at.y + panel->m_rcDesign[1];
  const f32 u = (x - left) / (panel->m_rcDesign[2] - panel->m_rcDesign[0]);
  const f32 v = (y - top) / (panel->m_rcDesign[3] - panel->m_rcDesign[1]);
  if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) return false;
  const u8* pixel = picture.At(static_cast<u32>(u * static_cast<f32>(picture.width)),
                               static_cast<u32>(v * static_cast<f32>(picture.height)));
  return pixel[0] >= kPaperRedAtLeast;
}

void LookAtThePopupBoxes(CSeekwellWorld* world, int) {
  if (g_paper.looked) return;
  g_paper.looked = true;
  DrawnImage picture;
  ASSERT_TRUE(PaintScenePicture(kPanelPicture, kPanelPictureWidth, kPanelPictureHeight, &picture));
  CObjectsManager* objects = world->m_pObjectsManager;
  CObjectsBase* labels = objects->GetObject(objects->m_nLabelsObject);
  CObjectsBase* popups = objects->GetObject(objects->m_nPopupsObject);
  ASSERT_TRUE(labels && popups);
  const struct {
    CObjectsBase* object;
    const char* box;
    const char* panel;
  } boxes[] = {{labels, "portrait", "panel"}, {popups, "message_ref", "message_panel"}};
  for (const auto& b : boxes) {
    const ElementInfo* e = LevelItem(b.object, b.box);
    ASSERT_TRUE(e && e->m_nTextBox >= 0 && static_cast<u32>(e->m_nTextBox) < b.object->m_nRectCount) << b.box;
    const HitRect& r = b.object->m_pRects[e->m_nTextBox];
    for (const auto& [x, y] : {std::pair{r.m_fLeft, r.m_fTop}, {r.m_fRight, r.m_fTop}, {r.m_fLeft, r.m_fBottom},
                               {r.m_fRight, r.m_fBottom}}) {
      if (!OnThePaper(popups, b.panel, picture, x, y))
        g_paper.offThePaper.push_back(UtilsFormatA("%s corner (%g, %g)", b.box, x, y));
    }
  }
}

// }===================================================================================

// The sample starts on its splash screens (two cards and a video); a skip goes on to the
// loading screen and the first scene.
class SampleGameWithSplash : public SampleGame {
 protected:
  SampleGameWithSplash() { m_bSplash = true; }
};

TEST_F(SampleGameWithSplash, StartsOnItsSplashScreens) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  EXPECT_EQ(Run(kHeadless), 0);
  PlatformFake::Uninstall();
  EXPECT_EQ(g_run.splashFrames, 1);
  EXPECT_EQ(g_run.lastState, WORLD_STATE_GAME) << "after " << g_run.frames << " frames";
}

TEST_F(SampleGame, BootsHeadlessIntoItsFirstScene) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_run.sceneFramesWanted = kHeadlessSceneFrames;
  EXPECT_EQ(Run(kHeadless), 0);
  EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
  PlatformFake::Uninstall();
  EXPECT_EQ(g_run.lastState, WORLD_STATE_GAME) << "after " << g_run.frames << " frames";
  EXPECT_EQ(g_run.sceneFrames, kHeadlessSceneFrames);
  // Quitting saved the options as they were: still a window.
  StoredOptions saved;
  EXPECT_EQ(ReadOptionsFile(m_folder.WidePath(kOptionsFile).c_str(), &saved), 0);
  EXPECT_EQ(saved.bFullscreen, 0);
  // The study's eighteen items, each with its picture, but for the three its script hides at the
  // start (the drawer's inside, the key and the open door; the lamp's light has come on with its
  // first blink, half a second in, while the scene faded in): fifteen; the book's caption, one
  // draw per sheet of the charset font (two); the welcome popup, still open: its panel, its
  // lower band, the portrait beside it, its next button and its text (two draws again); the
  // list's bar and buttons (its names come once the welcome is closed), the score plate (empty
  // as yet), the inventory's bar and buttons and the hint button (its glow hidden); over it all
  // the bars beside the scene (no picture) and the cursor.
  EXPECT_EQ(g_run.sceneDraws, 33u);
  EXPECT_EQ(g_run.texturedSceneDraws, 32u);
  // The candle burns: its animation, started with the model, steps through the flame's frames.
  EXPECT_GE(g_run.flameFrames.size(), 3u);
}

// The study at rest through the default renderer: once its welcome is closed, a frame that
// draws the same scene again makes no state block, whether the flame's picture moved (its new
// texture coordinates are written, the object's states stay) or not (nothing is written). It
// writes no buffer either (the texts are drawn from the quads kept since), but for the study's
// vertices when the flame moved: its indexes are only read.
TEST_F(SampleGame, TheStudyAtRestRecordsNoStateBlockAndWritesOnlyTheFlameThroughTheDefaultRenderer) {
  PlatformFake::Install();
  D3D9UseRecordingBackEnd(true);
  g_recorded = RecordedFrames{};
  constexpr int kSettled = 10;  // scene frames for the welcome to close
  g_run.sceneFramesWanted = kSettled + 60;
  g_run.play = [](CSeekwellWorld*, int frame) { CloseTheWelcome(frame); };
  EXPECT_EQ(Run(kRecording), 0);
  D3D9UseRecordingBackEnd(false);
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kSettled + 60);
  std::set<f32> pictures;
  int moves = 0;
  for (int frame = kSettled + 1; frame <= kSettled + 60; ++frame) {
    EXPECT_EQ(g_recorded.stateBlocks[frame], 0u) << "scene frame " << frame;
    pictures.insert(g_recorded.flame[frame]);
    const bool moved = g_recorded.flame[frame] != g_recorded.flame[frame - 1];
    moves += moved;
    EXPECT_EQ(g_recorded.vertexBufferWrites[frame], moved ? 1u : 0u) << "scene frame " << frame;
    EXPECT_EQ(g_recorded.indexBufferWrites[frame], 0u) << "scene frame " << frame;
  }
  // A second of play: the flame went through its eight pictures and took each step.
  EXPECT_EQ(pictures.size(), 8u);
  EXPECT_EQ(moves, 10);
}

// {===================================================================================
// The ".MD" asset quality: a 512 x 384 screen picks it; its packer holds the scene's pictures at
// half their sides, and the game shrinks them no further.

struct QualityPlay {
  u32 assetQuality = 0;
  u32 screenShift = 0xFF;
  u16 virtualWidth = 0;
  u32 roomWidth = 0, roomHeight = 0;
};
QualityPlay g_quality;

void ReadTheQuality(CSeekwellWorld* world, int frame) {
  if (frame != 1) return;
  const CSharedInfosEx* ex = world->SharedEx();
  g_quality.assetQuality = ex->m_nAssetQuality;
  g_quality.screenShift = ex->m_nScreenTextureShift;
  g_quality.virtualWidth = world->m_pSharedInfos->m_nVirtualWidth;
  CObjectsBase* study = world->m_pObjectsManager ? world->m_pObjectsManager->GetObject(0) : nullptr;
  if (C3DTexture* room = study && study->m_pMesh ? study->m_pMesh->GetEntryTexture(0, 0) : nullptr) {
    g_quality.roomWidth = room->m_nWidth;
    g_quality.roomHeight = room->m_nHeight;
  }
}

TEST_F(SampleGame, OnAHalfSizeScreenTheMDPackerShowsTheFirstScene) {
  PlatformFake::Install();
  PlatformFake::SetScreenSize(512, 384);
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_quality = QualityPlay{};
  g_run.sceneFramesWanted = kHeadlessSceneFrames;
  g_run.play = ReadTheQuality;
  EXPECT_EQ(Run(kHeadless), 0);
  EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kHeadlessSceneFrames) << "after " << g_run.frames << " frames";
  EXPECT_EQ(g_quality.assetQuality, 2u) << "the \".MD\" row";
  EXPECT_LT(g_quality.virtualWidth, 512u);
  // The screen needs one halving, which the packer's pictures already have.
  EXPECT_EQ(g_quality.screenShift, 0u);
  EXPECT_EQ(g_quality.roomWidth, 512u) << "the study's room, painted 1024 x 768";
  EXPECT_EQ(g_quality.roomHeight, 384u);
  // The same scene as on a large screen (BootsHeadlessIntoItsFirstScene says what is drawn).
  EXPECT_EQ(g_run.sceneDraws, 33u);
  EXPECT_EQ(g_run.texturedSceneDraws, 32u);
}

// }===================================================================================

TEST_F(SampleGame, PlaysTheStudysPuzzleFromTheWindowsMouseEvents) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_play = StudyPlay{};
  g_run.sceneFramesWanted = kPlayFrames;
  g_run.play = PlayStudy;
  EXPECT_EQ(Run(kHeadless), 0);
  EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kPlayFrames) << "after " << g_run.frames << " frames";
  ASSERT_TRUE(g_play.objectFound);
  auto& m = g_play.moments;
  ASSERT_EQ(m.size(), 7u);

  // At rest: the drawer shut, its inside and the key out of sight, the door closed.
  EXPECT_EQ(m["at rest"]["drawer"].row, 0u);
  EXPECT_FALSE(m["at rest"]["drawer"].moving);
  for (const char* name : {"drawer_box", "key", "door_open"}) EXPECT_TRUE(m["at rest"][name].hidden) << name;
  EXPECT_FALSE(m["at rest"]["door"].hidden);

  // The click pulls the drawer out along its curve, its inside shown at once.
  const ItemView& sliding = m["drawer sliding"]["drawer"];
  EXPECT_TRUE(sliding.moving);
  EXPECT_GT(sliding.moveY, 0.0f);
  EXPECT_LT(sliding.moveY, 34.0f);
  EXPECT_FALSE(m["drawer sliding"]["drawer_box"].hidden);
  // It rests on its "open" row, and the key has faded in.
  EXPECT_EQ(m["drawer open"]["drawer"].row, 1u);
  EXPECT_FALSE(m["drawer open"]["drawer"].moving);
  EXPECT_FALSE(m["drawer open"]["key"].hidden);
  EXPECT_EQ(m["drawer open"]["key"].alpha, 1.0f);

  // Dropped on the watch, the key is refused: it slides back, locked while it goes, and rests in
  // the drawer again, still to be used; the door stays shut.
  EXPECT_GT(m["key over the watch"]["key"].dragX, 50.0f);
  const ItemView& back = m["key sliding back"]["key"];
  EXPECT_GT(back.dragX, 0.0f);
  EXPECT_LT(back.dragX, m["key over the watch"]["key"].dragX);
  EXPECT_NE(back.state & ITEM_LOCKED, 0u);
  const ItemView& rested = m["key back"]["key"];
  EXPECT_EQ(rested.dragX, 0.0f);
  EXPECT_EQ(rested.dragY, 0.0f);
  EXPECT_EQ(rested.state & (ITEM_LOCKED | ITEM_CONSUMED), 0u);
  EXPECT_FALSE(m["key back"]["door"].hidden);
  EXPECT_TRUE(m["key back"]["door_open"].hidden);

  // Dropped on the door, the key is used up and the door stands open.
  EXPECT_NE(m["door open"]["key"].state & ITEM_CONSUMED, 0u);
  EXPECT_TRUE(m["door open"]["door"].hidden);
  EXPECT_FALSE(m["door open"]["door_open"].hidden);
  EXPECT_EQ(m["door open"]["door_open"].alpha, 1.0f);

  // The lamp blinked on its timer all along: on and off every half second.
  EXPECT_GE(g_play.lampChanges, 6);

  // The tutorial, followed: the note on the drawer until its click, then the one on the
  // inventory, waiting, fading in, shown, and fading out after its click.
  EXPECT_EQ(g_play.tuto[kClickDrawer].text, "tuto_drawer");
  EXPECT_EQ(g_play.tuto[kClickDrawer + 2].text, "tuto_inventory");
  std::set<u32> states;
  for (int frame = kClickDrawer + 2; frame < kCloseInventoryNote + 40; ++frame) states.insert(g_play.tuto[frame].state);
  EXPECT_EQ(states, (std::set<u32>{TUTO_DELAY, TUTO_FADING_IN, TUTO_SHOWN, TUTO_FADING_OUT, TUTO_NONE}));
  EXPECT_EQ(g_play.tuto[kCloseInventoryNote - 1].state, TUTO_SHOWN);
  EXPECT_EQ(g_play.tuto[kCloseInventoryNote + 1].state, TUTO_FADING_OUT);
  EXPECT_EQ(g_play.tuto[kPlayFrames].state, TUTO_NONE);
}

TEST_F(SampleGame, EachRoomAfterTheStudyLoadsRunsItsScriptAndDraws) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_rooms.clear();
  g_run.sceneFramesWanted = kRoomsEnd;
  g_run.play = VisitRooms;
  EXPECT_EQ(Run(kHeadless), 0);
  EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
  PlatformFake::Uninstall();
  ASSERT_EQ(g_rooms.size(), std::size(kRooms)) << "after " << g_run.frames << " frames";
  for (const Room& room : kRooms) {
    SCOPED_TRACE(room.picture);
    const RoomView& view = g_rooms[room.index];
    EXPECT_EQ(view.current, static_cast<i32>(room.index));
    EXPECT_EQ(view.type, room.type);
    // The cellar's flashlight draws over the scene: its dark frame, its textured spot and its
    // shutter; the cellar has the hint button too. A narrator's line shown (a puzzle room's own,
    // or the last room's still going on in the cellar) is its band and its text, one draw per
    // sheet of the charset font. Over everything the bars beside the scene (no picture) and the
    // cursor.
    const bool lit = room.type == 513;
    const size_t narration = view.narrator >= 0 ? 3 : 0;
    EXPECT_EQ(view.draws, room.items + room.list + (lit ? 4 : 0) + narration + 2);
    EXPECT_EQ(view.texturedDraws, room.items + room.list + (lit ? 2 : 0) + narration + 1);
    EXPECT_EQ(view.countsMisclicks, 1);
    // A puzzle room says what to do as it opens: its own line over the narrator's band, in one row.
    if (std::count(std::begin(kInstructedRooms), std::end(kInstructedRooms), std::string_view(room.picture))) {
      EXPECT_GE(view.instruction, 0);
      EXPECT_EQ(view.narrator, view.instruction);
      EXPECT_EQ(view.narration.find(u'\n'), std::u16string::npos) << "the instruction takes more than one row";
    }
    // The narrator's band, shown as the room opens, leaves the match-three score readable.
    if (view.boxes.count("score")) {
      ASSERT_TRUE(view.boxes.count("band"));
      const auto& score = view.boxes.at("score");
      const auto& band = view.boxes.at("band");
      EXPECT_TRUE(score[3] <= band[1] || score[1] >= band[3])
          << "score rows " << score[1] << " to " << score[3] << ", band " << band[1] << " to " << band[3];
    }
    if (lit) {
      // The cellar's script switched the flashlight on.
      EXPECT_EQ(view.globals.at("lit"), 1u);
      EXPECT_NE(view.levelFlags & LevelFlagFlashlight, 0u);
      // Each thing to find lies whole above the list along the bottom of the screen.
      ASSERT_TRUE(view.boxes.count("bar"));
      for (const char* find : {"candle", "key", "watch"})
        EXPECT_LE(view.boxes.at(find)[3], view.boxes.at("bar")[1]) << find << " reaches under the list";
    } else {
      // Configured and dealt, the script waits for an end that never comes.
      EXPECT_EQ(view.globals.at("dealt"), 1u);
      EXPECT_EQ(view.globals.at("finished"), 0u);
      EXPECT_EQ(view.finishedWaiter, 1);
    }
  }
}

TEST_F(SampleGame, HallPuzzleRoomsDealTakeAMoveAndArePassedBySkip) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_hallRooms.clear();
  g_drag = PieceDrag{};
  g_run.sceneFramesWanted = kHallFrames;
  g_run.play = PlayHallRooms;
  g_run.endFades = true;
  EXPECT_EQ(Run(kHeadless), 0);
  PlatformFake::Uninstall();
  ASSERT_EQ(g_hallRooms.size(), std::size(kHallRooms)) << "after " << g_run.frames << " frames";
  for (const char* name : kHallRooms) {
    SCOPED_TRACE(name);
    EXPECT_EQ(g_hallRooms[name].dealt, 1u);
    EXPECT_EQ(g_hallRooms[name].finished, 1u);
  }
  // The piece, unplaced at the deal, locked at home; the ring one step on.
  EXPECT_EQ(g_hallRooms["workshop"].before, 0);
  EXPECT_EQ(g_hallRooms["workshop"].after, 1);
  // The pieces join their neighbours in the picture (4 x 3): piece 6 those above, beside and below.
  EXPECT_EQ(g_hallRooms["workshop"].joins, (std::vector<u32>{2, 5, 7, 10}));
  EXPECT_EQ(g_hallRooms["clockroom"].after, (g_hallRooms["clockroom"].before + 1) % 8);
  // The ladybird slid right along the top corridor; the wheels turned a quarter.
  const std::map<std::string, std::array<std::string, 2>> machines = {
      {"mazeroom", {"1,1", "4,1"}}, {"mill", {"quarter 0", "quarter 1"}}, {"boiler", {"quarter 0", "quarter 1"}}};
  for (const auto& [name, state] : machines) EXPECT_EQ(g_hallRooms[name].state, state) << name;
}

TEST_F(SampleGame, WalksThroughTheDoorsIntoTheHallOfTheSecondChapter) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_play = StudyPlay{};
  g_walk = DoorWalk{};
  g_run.sceneFramesWanted = kWalkFrames;
  g_run.play = WalkThroughDoors;
  EXPECT_EQ(Run(kHeadless), 0);
  EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kWalkFrames) << "after " << g_run.frames << " frames";
  EXPECT_FALSE(g_play.moments["door open"]["door_open"].hidden);
  ASSERT_GE(g_walk.hall, 0);
  EXPECT_EQ(g_walk.seen, TheWalk());
}

// The first run plays the study and quits in the pantry; the second starts the game again and
// looks at it. Both headless.
void PlayThenQuitInThePantry() {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_play = StudyPlay{};
  g_walk = DoorWalk{};
  g_resume = ResumeRun{};
  g_run.sceneFramesWanted = kQuitFrame;
  g_run.play = PlayUntilTheSecondScene;
  EXPECT_EQ(SampleGame::Run(kHeadless), 0);
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kQuitFrame) << "after " << g_run.frames << " frames";
  ASSERT_EQ(g_resume.quitIn, (std::pair<i32, u32>{1, 0}));
}

void StartAgainAndLook() {
  PlatformFake::Install();
  g_run = SampleRun{};
  g_run.sceneFramesWanted = kResumeFrames;
  g_run.play = LookAfterResuming;
  EXPECT_EQ(SampleGame::Run(kHeadless), 0);
  EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kResumeFrames) << "after " << g_run.frames << " frames";
}

TEST_F(SampleGame, QuitInTheSecondSceneAndResumeThere) {
  ASSERT_NO_FATAL_FAILURE(PlayThenQuitInThePantry());
  ASSERT_NO_FATAL_FAILURE(StartAgainAndLook());
  EXPECT_EQ(g_resume.resumedIn, (std::pair<i32, u32>{1, 0}));
  for (const Moment* study : {&g_resume.studyOnResume, &g_resume.studyRevisited}) {
    SCOPED_TRACE(study == &g_resume.studyOnResume ? "on resuming" : "back in the study");
    EXPECT_EQ(study->at("drawer").row, 1u);
    EXPECT_FALSE(study->at("drawer_box").hidden);
    EXPECT_NE(study->at("key").state & ITEM_CONSUMED, 0u);
    EXPECT_TRUE(study->at("door").hidden);
    EXPECT_FALSE(study->at("door_open").hidden);
  }

  // The player's folder holds the profile, which the checker reads.
  const CommandRun check = Seekdata({"check", m_folder.Path("user")});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find(": profile: profile "), std::string::npos) << check.out;
  // Saved again on quitting, back in the study.
  EXPECT_NE(check.out.find("level 0 in chapter 0 (2 chapters), playing"), std::string::npos) << check.out;
}

// A save whose header reads but whose object records are damaged cannot be resumed: the game
// starts afresh in the study, its drawer shut, instead of leaving a half-restored scene.
TEST_F(SampleGame, ADamagedSaveStartsTheGameAfresh) {
  ASSERT_NO_FATAL_FAILURE(PlayThenQuitInThePantry());
  // Every object record's first marker broken.
  const std::string save = m_folder.Path("user/Seekwell Seekwell/Seekwell.v3.profile_full_0.sav");
  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(save, &bytes));
  const u8 marker[4] = {0xED, 0xFE, 0xCE, 0xFA};
  int broken = 0;
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), marker, marker + 4)) != bytes.end(); ++broken) *at++ = 0;
  ASSERT_GT(broken, 0);
  ASSERT_TRUE(WriteFileBytes(save, bytes));

  ASSERT_NO_FATAL_FAILURE(StartAgainAndLook());
  EXPECT_EQ(g_resume.resumedIn, (std::pair<i32, u32>{0, 0}));
  EXPECT_EQ(g_resume.studyOnResume.at("drawer").row, 0u);
  EXPECT_TRUE(g_resume.studyOnResume.at("drawer_box").hidden);
  EXPECT_EQ(g_resume.studyOnResume.at("key").state & ITEM_CONSUMED, 0u);
  // The refused save was not written over: the fresh game's save took its place, and it is
  // kept beside it.
  Bytes kept;
  ASSERT_TRUE(ReadFileBytes(save + ".damaged-1", &kept));
  EXPECT_EQ(kept, bytes);
  EXPECT_EQ(Seekdata({"check", save}).status, 0);
}

// A flag byte flipped before the platform name (offset 100) makes the game refuse the save:
// the checker refuses it as well, with the game's reason, and the game keeps the file aside.
TEST_F(SampleGame, AFlippedFlagByteIsRefusedByTheCheckerAsByTheGame) {
  ASSERT_NO_FATAL_FAILURE(PlayThenQuitInThePantry());
  const std::string save = m_folder.Path("user/Seekwell Seekwell/Seekwell.v3.profile_full_0.sav");
  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(save, &bytes));
  ASSERT_GT(bytes.size(), 105u);
  ASSERT_EQ(std::string(bytes.begin() + 101, bytes.begin() + 106), "WIN32");
  bytes[100] ^= 0xFF;
  ASSERT_TRUE(WriteFileBytes(save, bytes));
  const CommandRun check = Seekdata({"check", save});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("error: refused by the game's reader: chunk 10004: damaged platform record"),
            std::string::npos)
      << check.out;

  ASSERT_NO_FATAL_FAILURE(StartAgainAndLook());
  EXPECT_EQ(g_resume.resumedIn, (std::pair<i32, u32>{0, 0}));
  Bytes kept;
  ASSERT_TRUE(ReadFileBytes(save + ".damaged-1", &kept));
  EXPECT_EQ(kept, bytes);
  EXPECT_EQ(Seekdata({"check", save}).status, 0);
}

// A crash at any moment before the study's door (its first frame, the drawer opening) leaves
// the player's folder so that the next start plays the study from its start: the new game was
// saved as soon as the study came in. The save made before a level change must not run before
// the very first level has started.
TEST_F(SampleGame, ACrashBeforeTheFirstDoorStartsTheStudyAgain) {
  for (const int crashFrame : kCrashFrames) {
    SCOPED_TRACE(crashFrame);
    std::filesystem::remove(m_folder.Path(kSaveFile));
    PlatformFake::Install();
    setenv("SEEKWELL_RENDERER", "NULL", 1);
    g_run = SampleRun{};
    g_play = StudyPlay{};
    g_crash = CrashRun{};
    g_crash.save = m_folder.Path(kSaveFile);
    g_run.sceneFramesWanted = crashFrame;
    g_run.play = PlayUntilTheCrash;
    EXPECT_EQ(Run(kHeadless), 0);
    PlatformFake::Uninstall();
    ASSERT_EQ(g_run.sceneFrames, crashFrame);
    // The new player's game was saved as the study came in: the name survives the crash.
    EXPECT_TRUE(g_crash.hadSave);
    // The folder as the kill left it.
    if (g_crash.hadSave) {
      ASSERT_TRUE(WriteFileBytes(g_crash.save, g_crash.saved));
    } else {
      std::filesystem::remove(g_crash.save);
    }

    PlatformFake::Install();
    g_run = SampleRun{};
    g_play = StudyPlay{};
    g_run.sceneFramesWanted = kPlayFrames;
    g_run.play = PlayStudy;
    EXPECT_EQ(Run(kHeadless), 0);
    EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
    PlatformFake::Uninstall();
    ASSERT_EQ(g_run.sceneFrames, kPlayFrames);
    ExpectTheStudyPlayed();
  }
}

// On the way into the game the player looks at the options first: the title screen's frames
// are saved as well, on the main screen and in the options dialog. A save of a menu frame is
// resumed by a fresh start walked the same way, and compared at the same menu frame.
constexpr int kOpenOptions = 2;
constexpr int kCloseOptions = 6;
constexpr int kSavedMenuFrames[] = {1, kOpenOptions + 2, kCloseOptions - 1};

bool IsSavedMenuFrame(int frame) {
  return std::find(std::begin(kSavedMenuFrames), std::end(kSavedMenuFrames), frame) != std::end(kSavedMenuFrames);
}

void ClickElement(CSeekwellWorld* world, CObjectsBase* object, i32 element);
void ClickClose(CSeekwellWorld* world, CObjectsInterfaceMenu* menu);

void OptionsOnTheWayIn(CSeekwellWorld* world, int frame) {
  CObjectsInterfaceMenu* menu = ShownMenu(world);
  const int saved = g_trip.resumedFromMenu;
  if (saved > 0 && (frame == saved || frame == saved + 1)) {
    g_trip.resumed[frame - saved] = FrameView{DrawsOf(world), SaveNow(world)};
    if (frame == saved + 1) {
      PostMessageW(g_run.window, WM_CLOSE, 0, 0);
      return;
    }
  } else if (saved == 0 && (IsSavedMenuFrame(frame) || IsSavedMenuFrame(frame - 1))) {
    g_trip.menuFrames[frame] = FrameView{DrawsOf(world), SaveNow(world)};
    g_trip.menuStates[frame] = menu->m_nMenuState;
  }
  if (frame == kOpenOptions) ClickElement(world, menu, menu->m_nTextOptions);
  if (frame == kCloseOptions) ClickClose(world, menu);
  if (frame > kCloseOptions + 1) WalkIntoTheGame(world, g_run.window, &g_run.walk);
}

// The longest play of the sample, in a suite of its own so that it runs beside the others.
class SampleSaveAtAnyFrame : public SampleGame {};

TEST_F(SampleSaveAtAnyFrame, ASaveAtAnyFrameResumesIntoTheSameGame) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_play = StudyPlay{};
  g_walk = DoorWalk{};
  g_trip = RoundTrip{};
  g_search = SearchPlay{};
  g_crystal = CrystalPlay{};
  g_crash = CrashRun{};
  g_crash.save = m_folder.Path(kSaveFile);
  g_run.sceneFramesWanted = kRoundTripFrames;
  g_run.frameLimit = 2 * kFrameLimit;  // the whole game, with its level changes
  g_run.play = PlayAndSave;
  g_run.menu = OptionsOnTheWayIn;
  EXPECT_EQ(Run(kHeadless), 0);
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kRoundTripFrames);
  // The play went where it should: through every door, into the second chapter's hall and from
  // there into its study.
  ASSERT_GE(g_walk.hall, 0);
  ASSERT_EQ(g_walk.seen, TheWalk());
  // Saves were taken with the tutorial's note waiting, fading in, shown and fading out.
  std::set<u32> tutoSaved;
  for (const SavedFrame& saved : kSavedFrames) {
    const auto it = g_play.tuto.find(saved.frame);
    if (it != g_play.tuto.end() && it->second.state != TUTO_NONE) tutoSaved.insert(it->second.state);
  }
  EXPECT_EQ(tutoSaved, (std::set<u32>{TUTO_DELAY, TUTO_FADING_IN, TUTO_SHOWN, TUTO_FADING_OUT}));
  // And with the hint's glow fading in, shown and fading out over an item of the search.
  std::set<u32> hintSaved;
  for (const SavedFrame& saved : kSavedFrames) {
    if (const auto it = g_search.hint.find(saved.frame); it != g_search.hint.end()) hintSaved.insert(it->second);
  }
  EXPECT_EQ(hintSaved, (std::set<u32>{HINT_EFFECT_FADING_IN, HINT_EFFECT_SHOWN, HINT_EFFECT_FADING_OUT}));
  // And with the pantry's crystal dissolving under its sparkle, which is over by the next save
  // whose draws are compared.
  EXPECT_TRUE(g_crystal.clicked);
  for (int frame : {kClickCrystal + 3, kClickCrystal + 8}) EXPECT_TRUE(g_crystal.sparkling.count(frame)) << frame;
  EXPECT_FALSE(g_crystal.sparkling.count(kFirstDoor + 50));
  // And with the nook's lamp flickering, the attic's glow lit (rising or held: how far it got
  // follows the game's time), its storm calm, the cellar's water running.
  EXPECT_TRUE(g_trip.effects.count("flicker"));
  EXPECT_TRUE(g_trip.effects.count("pulse 1") || g_trip.effects.count("pulse 2"));
  EXPECT_FALSE(g_trip.effects.count("pulse 0") || g_trip.effects.count("pulse 3"));
  EXPECT_TRUE(g_trip.effects.count("storm 0"));
  EXPECT_TRUE(g_trip.effects.count("scroll"));
  // And the search in the study of the second chapter: four things and three coins found, the
  // score full, the list done and the script gone on to the owner's last words; the coins held
  // in the inventory, one of them dropped into the chest.
  EXPECT_EQ(g_search.found.size(), 7u);
  EXPECT_EQ(g_search.scoreText, "70/70");
  EXPECT_EQ(g_search.listState, LIST_RESUMED);
  EXPECT_TRUE(g_search.allFoundPopup);
  EXPECT_EQ(g_search.coinsHeld, 3u);
  EXPECT_EQ(g_search.coinsAfterDrop, 2u);
  // The hint points at nothing already found.
  for (const std::string& found : g_search.found)
    EXPECT_EQ(std::count(g_search.hintedAfter.begin(), g_search.hintedAfter.end(), found), 0) << found;
  // Saves were taken with the welcome popup appearing, the narrator speaking, the message open
  // and the toolbox window open; and the message and the toolbox closed by their buttons.
  const auto savedWith = [](bool Shown::*what) {
    std::set<int> frames;
    for (const auto& [frame, shown] : g_trip.shown)
      if (shown.*what && IsSavedFrame(frame)) frames.insert(frame);
    return frames;
  };
  // (The welcome opens again with the second chapter, and the owner's last words once its list
  // is done (after the last find) and no fade runs any more, by 140 frames into the search: the
  // coins' fading follows the game's time, which a loaded machine makes pass in fewer frames,
  // and the order the list shows its names in follows the game's random draws; the narrator and
  // the message come once the drawer is open and the key has faded in; the narrator's line goes
  // on into the rooms.)
  std::set<int> revealing = savedWith(&Shown::revealing);
  EXPECT_TRUE(revealing.count(kSearchStart + 140));
  ASSERT_GT(g_search.lastFind, kSearchStart);
  revealing.erase(revealing.lower_bound(g_search.lastFind), revealing.end());
  EXPECT_EQ(revealing, (std::set<int>{1, 2, kSecondChapter + 6}));
  EXPECT_EQ(savedWith(&Shown::message), (std::set<int>{90}));
  EXPECT_EQ(savedWith(&Shown::toolbox), (std::set<int>{127, 132, 135}));
  const std::set<int> narrated = savedWith(&Shown::narrator);
  for (int frame : {90, 101, 127, 250}) EXPECT_TRUE(narrated.count(frame)) << frame;

  for (const auto [saved, draws, first] : kSavedFrames) {
    SCOPED_TRACE("saved at frame " + std::to_string(saved));
    const FrameView& then = g_trip.frames[saved];
    const FrameView& next = g_trip.frames[saved + 1];
    ASSERT_FALSE(then.save.empty());
    ASSERT_TRUE(WriteFileBytes(g_crash.save, then.save));
    PlatformFake::Install();
    g_run = SampleRun{};
    g_trip.resumedFrom = saved;
    g_trip.resumed[0] = g_trip.resumed[1] = FrameView{};
    g_run.sceneFramesWanted = 2;
    g_run.endStartingFades = true;
    g_run.play = ResumeAndLook;
    EXPECT_EQ(Run(kHeadless), 0);
    EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
    PlatformFake::Uninstall();
    ASSERT_EQ(g_run.sceneFrames, 2);
    // The resumed game plays on as the game never resumed: the same next frame, the same state
    // of its objects, scripts and managers.
    if (first) {
      EXPECT_TRUE(g_trip.resumed[0].draws == then.draws) << FirstDifference(then.draws, g_trip.resumed[0].draws);
    }
    if (draws) {
      EXPECT_TRUE(g_trip.resumed[1].draws == next.draws) << FirstDifference(next.draws, g_trip.resumed[1].draws);
    }
    EXPECT_TRUE(g_trip.resumed[1].save == next.save) << "chunks " << DifferingChunks(next.save, g_trip.resumed[1].save);
  }

  // The title screen's frames: the main screen and the options dialog, drawn and saved the
  // same after a fresh start walked the same way.
  EXPECT_EQ(g_trip.menuStates[1], MENU_STATE_MAIN);
  EXPECT_EQ(g_trip.menuStates[kOpenOptions + 2], MENU_STATE_OPTIONS);
  EXPECT_EQ(g_trip.menuStates[kCloseOptions - 1], MENU_STATE_OPTIONS);
  for (const int saved : kSavedMenuFrames) {
    SCOPED_TRACE("saved at menu frame " + std::to_string(saved));
    const FrameView& then = g_trip.menuFrames[saved];
    const FrameView& next = g_trip.menuFrames[saved + 1];
    ASSERT_FALSE(then.save.empty());
    ASSERT_TRUE(WriteFileBytes(g_crash.save, then.save));
    PlatformFake::Install();
    g_run = SampleRun{};
    g_trip.resumedFromMenu = saved;
    g_trip.resumed[0] = g_trip.resumed[1] = FrameView{};
    g_run.menu = OptionsOnTheWayIn;
    EXPECT_EQ(Run(kHeadless), 0);
    PlatformFake::Uninstall();
    ASSERT_EQ(g_run.menuFrames, saved + 1);
    EXPECT_TRUE(g_trip.resumed[0].draws == then.draws) << FirstDifference(then.draws, g_trip.resumed[0].draws);
    EXPECT_TRUE(g_trip.resumed[1].draws == next.draws) << FirstDifference(next.draws, g_trip.resumed[1].draws);
    EXPECT_TRUE(g_trip.resumed[1].save == next.save) << "chunks " << DifferingChunks(next.save, g_trip.resumed[1].save);
  }
  g_trip.resumedFromMenu = 0;

  // And whatever the game itself had saved when a crash could have come resumes into a level
  // that plays. (Without a save the game starts afresh.)
  ASSERT_FALSE(g_trip.onDisk.empty());
  for (const Bytes& own : g_trip.onDisk) {
    ASSERT_TRUE(WriteFileBytes(g_crash.save, own));
    PlatformFake::Install();
    g_run = SampleRun{};
    g_played = Played{};
    g_run.sceneFramesWanted = 2;
    g_run.play = LookAtTheLevel;
    EXPECT_EQ(Run(kHeadless), 0);
    PlatformFake::Uninstall();
    ASSERT_EQ(g_run.sceneFrames, 2);
    EXPECT_TRUE(g_played.started);
    EXPECT_TRUE(g_played.scripted);
  }
}

// Three quick clicks on nothing in the study bring the penalty; a click on the drawer under it
// does nothing but prolong it; once it is over, the drawer opens at a click.
TEST_F(SampleGame, ClicksOnNothingBringThePenalty) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_penalty = PenaltyPlay{};
  g_run.sceneFramesWanted = kPenaltyFrames;
  g_run.play = PlayPenalty;
  EXPECT_EQ(Run(kHeadless), 0);
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kPenaltyFrames) << "after " << g_run.frames << " frames";
  // The second click, the level's window counting from its opening, starts it.
  EXPECT_EQ(g_penalty.started, kNothingClicks[1] + 1);
  const ItemView& blocked = g_penalty.afterBlockedClick["drawer"];
  EXPECT_FALSE(blocked.moving);
  EXPECT_EQ(blocked.row, 0u);
  EXPECT_TRUE(g_penalty.afterBlockedClick["drawer_box"].hidden);
  // Prolonged by that click: two seconds shown again from it (120 frames at 60 a second) and
  // the fade-out (about 27 frames).
  EXPECT_GT(g_penalty.ended, kBlockedDrawerClick + 120 + 20);
  ASSERT_LT(g_penalty.ended, kPenaltyFrames - 20);
  EXPECT_TRUE(g_penalty.afterLaterClick["drawer"].moving);
  EXPECT_FALSE(g_penalty.afterLaterClick["drawer_box"].hidden);
}

TEST_F(SampleGame, TheStudysTutorialHoldsClicksToTheDrawerAndCanBeSkipped) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_tutorial = TutorialPlay{};
  g_run.sceneFramesWanted = kTutorialFrames;
  g_run.play = PlayTheTutorial;
  EXPECT_EQ(Run(kHeadless), 0);
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kTutorialFrames);
  // The first note points at the drawer; the chest's click is refused.
  EXPECT_EQ(g_tutorial.beforeDrawer.text, "tuto_drawer");
  EXPECT_EQ(g_tutorial.beforeDrawer.targetObject, 0);
  EXPECT_GE(g_tutorial.beforeDrawer.targetItem, 0);
  EXPECT_FALSE(g_tutorial.toolboxAfterRefusedClick);
  // The drawer's click ends it; the next note is about the inventory.
  EXPECT_EQ(g_tutorial.afterDrawer.text, "tuto_inventory");
  EXPECT_EQ(g_tutorial.afterDrawer.targetObject, 10);
  // Both notes are written at the tutorial's size: the second's text fits its paper unshrunk.
  EXPECT_GT(g_tutorial.drawerNote, 0.0f);
  EXPECT_FLOAT_EQ(g_tutorial.inventoryNote, g_tutorial.drawerNote);
  // The skip link asks; "yes" ends the tutorial for this player.
  EXPECT_TRUE(g_tutorial.asked);
  EXPECT_EQ(g_tutorial.question.text, "tuto_inventory");
  EXPECT_EQ(g_tutorial.skipped.state, TUTO_NONE);
  EXPECT_EQ(g_tutorial.skipped.targetObject, -1);
  EXPECT_EQ(g_tutorial.disabled, 1);
  EXPECT_EQ(g_tutorial.profileFlags & PROFILE_FLAG_NO_TUTORIAL, PROFILE_FLAG_NO_TUTORIAL);
}

// The book's caption stands on the wall just above the book, the watch's counter just above the
// watch: each over its own thing, a row's height and more apart.
TEST_F(SampleGame, TheBooksCaptionAndTheWatchsCounterEachStandByTheirThing) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_words = StudyWords{};
  g_run.sceneFramesWanted = kReadTheWords + 1;
  g_run.play = ReadTheStudysWords;
  EXPECT_EQ(Run(kHeadless), 0);
  PlatformFake::Uninstall();
  ASSERT_TRUE(g_words.read) << "after " << g_run.frames << " frames";
  const std::array<f32, 4>&caption = g_words.caption, &counter = g_words.counter;
  const std::array<f32, 4>&book = g_words.book, &watch = g_words.watch;
  ASSERT_GT(caption[2], caption[0]);
  ASSERT_GT(counter[2], counter[0]);
  auto over = [](const std::array<f32, 4>& text, const std::array<f32, 4>& thing) {
    const f32 middle = 0.5f * (text[0] + text[2]);
    return middle > thing[0] && middle < thing[2] && text[3] <= thing[1] + 1.0f;
  };
  EXPECT_TRUE(over(caption, book)) << "caption " << caption[0] << "," << caption[1] << " " << caption[2] << ","
                                   << caption[3] << " over the book at " << book[0] << "," << book[1];
  EXPECT_TRUE(over(counter, watch)) << "counter " << counter[0] << "," << counter[1] << " " << counter[2] << ","
                                    << counter[3] << " over the watch at " << watch[0] << "," << watch[1];
  constexpr f32 kRow = 24.0f;
  const bool apart = caption[3] + kRow <= counter[1] || counter[3] + kRow <= caption[1] ||
                     caption[2] + kRow <= counter[0] || counter[2] + kRow <= caption[0];
  EXPECT_TRUE(apart) << "the caption and the counter read as one label";
}

// On an 800 x 600 screen the window is fitted into it (about 720 x 540), smaller than the room is
// painted (1024 x 768): the wheel zooms the whole room, its painted walls with the door in
// them, until a design pixel fills a screen pixel, and a drag over the floor pans it.
TEST_F(SampleGame, OnASmallScreenTheWheelZoomsTheStudyAndADragPansIt) {
  PlatformFake::Install();
  PlatformFake::SetScreenSize(800, 600);
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_zoom = ZoomPlay{};
  g_run.sceneFramesWanted = kZoomFrames;
  g_run.play = ZoomAndPan;
  EXPECT_EQ(Run(kHeadless), 0);
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kZoomFrames) << "after " << g_run.frames << " frames";
  const f32 width = g_zoom.virtualWidth;  // 718: nine tenths of the screen, rounded down
  ASSERT_LT(width, 1024.0f);
  EXPECT_FLOAT_EQ(g_zoom.restScale, width / 1024.0f);
  EXPECT_FLOAT_EQ(g_zoom.zoom, 1024.0f / width);
  EXPECT_FLOAT_EQ(g_zoom.doorScale, 1.0f);
  EXPECT_FLOAT_EQ(g_zoom.roomScale, g_zoom.doorScale) << "the painted room zooms with its door";
  EXPECT_NEAR(g_zoom.roomX - g_zoom.doorX, 47.0f, 0.01f) << "the door stays in its painted frame";
  // Thirty window pixels to the left, at the zoom: the room follows the pointer.
  EXPECT_NEAR(g_zoom.panAfter - g_zoom.panBefore, -30.0f / g_zoom.zoom, 0.01f);
}

// In the dark cellar the flashlight sees each press first and lets it go on: the first click
// once the penalty is over finds the candle, and the first click after the game resumed in the
// cellar opens its door (on the hall, in the second chapter).
TEST_F(SampleGame, InTheCellarTheFirstClickAfterThePenaltyOrAfterResumingReachesTheRoom) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_cellar = CellarPlay{};
  g_run.sceneFramesWanted = kCellarFrames;
  g_run.play = PenaltyInTheCellar;
  EXPECT_EQ(Run(kHeadless), 0);
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kCellarFrames) << "after " << g_run.frames << " frames";
  ASSERT_EQ(g_cellar.penaltyStarted, kCellarMisclicks[1] + 1);
  ASSERT_GT(g_cellar.penaltyEnded, 0);
  ASSERT_LT(g_cellar.penaltyEnded, kCellarFrames - 5);
  EXPECT_EQ(g_cellar.foundAfterPenalty, 1u);

  PlatformFake::Install();
  g_run = SampleRun{};
  g_run.sceneFramesWanted = kResumedFrames;
  g_run.play = ClickTheCellarDoorAtOnce;
  EXPECT_EQ(Run(kHeadless), 0);
  PlatformFake::Uninstall();
  ASSERT_EQ(g_run.sceneFrames, kResumedFrames) << "after " << g_run.frames << " frames";
  EXPECT_EQ(g_cellar.resumedIn, (std::pair<i32, u32>{kCellarRoom, 0}));
  EXPECT_EQ(g_cellar.afterDoorClick, (std::pair<i32, u32>{g_cellar.hall, 1}));
}

TEST_F(SampleGame, ThePopupsTextBoxesLieOnTheirPanelsPaper) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_paper = PaperPlay{};
  g_run.sceneFramesWanted = 1;
  g_run.play = LookAtThePopupBoxes;
  EXPECT_EQ(Run(kHeadless), 0);
  PlatformFake::Uninstall();
  EXPECT_TRUE(g_paper.looked);
  EXPECT_EQ(g_paper.offThePaper, std::vector<std::string>{});
}

TEST_F(SampleGame, TheHallTicksOffEachSolvedPuzzleAndTheLastEndsTheGame) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_hub = HubPlay{};
  g_hub.save = m_folder.Path(kSaveFile);
  g_run.sceneFramesWanted = 600;  // a bound: the run ends in the new game's nook
  g_run.endFades = true;
  g_run.play = PlayTheHall;
  g_run.menu = BackOnTheTitleScreen;
  EXPECT_EQ(Run(kHeadless), 0);
  EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
  PlatformFake::Uninstall();
  ASSERT_TRUE(g_hub.solvedInTheFirstChapter);
  EXPECT_FALSE(g_hub.tickedOnArrival);
  EXPECT_EQ(g_hub.entered, std::vector<std::string>(std::begin(kHubPuzzles), std::end(kHubPuzzles)));
  // Back in the hall after each puzzle, one more door ticked.
  ASSERT_EQ(g_hub.ticked.size(), std::size(kHubPuzzles) + 1);
  for (size_t i = 0; i < g_hub.ticked.size(); ++i)
    EXPECT_EQ(g_hub.ticked[i], std::vector<std::string>(std::begin(kHubPuzzles), std::begin(kHubPuzzles) + i));
  // The score plate in the corner counts them.
  ASSERT_EQ(g_hub.plates.size(), std::size(kHubPuzzles) + 1);
  for (size_t i = 0; i < g_hub.plates.size(); ++i) EXPECT_EQ(g_hub.plates[i], std::to_string(i) + "/9");
  EXPECT_GE(g_hub.curtain, 0);
  // While the credits rise the plate counts their time down: a timer kind writes no figure of
  // its own, the full tally stays.
  EXPECT_EQ(g_hub.creditsPlateKind, MONITOR_TYPE_TIMER_COUNTDOWN);
  EXPECT_EQ(g_hub.creditsPlate, "9/9");
  EXPECT_NE(g_hub.creditsRose, 0.0f);
  ASSERT_TRUE(g_hub.menuAfterTheEnd);
  EXPECT_EQ(g_hub.completions, 1u);
  EXPECT_EQ(g_hub.playing, 0u);
  // The completed game is saved with the profile (the file as it was on the title screen).
  const std::string completed = m_folder.Path("completed/Seekwell.v3.profile_full_0.sav");
  std::filesystem::create_directories(m_folder.Path("completed"));
  ASSERT_TRUE(WriteFileBytes(completed, g_hub.saved));
  const CommandRun check = Seekdata({"check", completed});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("level 0 in chapter 0 (2 chapters), not playing, 1 completed"), std::string::npos)
      << check.out;
  // The next Play starts a new game: the pantry's door leads on to the games nook. Its study
  // shows neither the score nor the list of the game before while its welcome is open.
  EXPECT_EQ(g_hub.afterThePantry, 2);
  EXPECT_EQ(g_hub.newStudyScore, "");
  EXPECT_FALSE(g_hub.newStudyListed);
}

// {===================================================================================
// The title screen walked as a player walks it: Play asks a new player's name, typed, and the
// study opens; back on the title screen (the world's return to its start level) the options:
// the music switched off, French chosen among the languages, the credits rising and closed;
// Quit answered No; Play again lists the players, and the first one's game goes on.

// One step of the walk: on the screen `state`, once it has shown for two frames, act.
struct MenuStep {
  u32 state;
  std::function<void(CSeekwellWorld*, CObjectsInterfaceMenu*)> act;
};

struct TitleWalk {
  std::vector<MenuStep> steps;
  size_t next = 0;
  u32 shownState = 0xFFFFFFFFu;
  int steady = 0;
  std::vector<u32> states;  // the menu's screens in the order they showed
  // What was seen on the way.
  bool keysSet = false;  // the menu and its dialog frame pass their parameter checks
  bool playShownFirst = false, continueHiddenFirst = false;
  u32 profileRows = 0;
  std::u16string typedName;
  u32 levelAfterName = 0xFFFFFFFFu;
  bool playShownAgain = false, continueHiddenAgain = false;
  u8 musicOffFlag = 0;
  f32 musicVolume = -1.0f;
  bool musicStopped = false;
  u32 language = 0;
  std::u16string musicText;           // the music option's text in the new language
  std::u16string playPicture;         // the play word's picture after the change
  f32 creditsScrollFirst = 0.0f, creditsScrollLater = 0.0f;
  bool creditsReleased = false;
  u8 exitRequested = 1;
  std::pair<i32, i32> resumed{-1, -1};  // level and profile once the game goes on
  int backToMenu = 0;                    // scene frames played before going back
};
TitleWalk g_title;

// The window point over a menu list item: a line's text (drawn from its top), or a button
// (centred on its position).
std::pair<int, int> ListItemPoint(CSeekwellWorld* world, const MenuItem& item) {
  if (item.nKind == MENU_ITEM_TEXT) return MenuItemWindowPoint(world, item);
  return VirtualWindowPoint(world, item.fX, item.fY);
}

const MenuItem* FindItem(const CMenuItemList& list, u32 textId) {
  for (u32 i = 0; i < list.m_nCount; ++i)
    if (list.m_pItems[i].nTextId == textId) return &list.m_pItems[i];
  return nullptr;
}

void ClickItem(CSeekwellWorld* world, const CMenuItemList& list, u32 textId) {
  if (const MenuItem* item = FindItem(list, textId)) InjectClick(g_run.window, ListItemPoint(world, *item));
}

void ClickElement(CSeekwellWorld* world, CObjectsBase* object, i32 element) {
  InjectClick(g_run.window, ElementWindowPoint(world, object, element));
}

void ClickClose(CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
  CObjectsInterfacePopups* popup = menu->Popup();
  ClickElement(world, popup, popup ? static_cast<i32>(popup->m_nCloseButton) : -1);
}

bool Drawn(CObjectsInterfaceMenu* menu, i32 element) {
  return element >= 0 && !menu->GetElement(static_cast<u32>(element))->m_bNoDraw;
}

std::u16string TextureOf(CObjectsBase* object, i32 element) {
  const C3DTexture* texture = element >= 0 && object->m_pMesh ? object->m_pMesh->GetEntryTexture(static_cast<u32>(element), 0) : nullptr;
  return texture && texture->m_szName ? std::u16string(texture->m_szName) : u"";
}

std::vector<MenuStep> TitleSteps() {
  std::vector<MenuStep> steps;
  // The first visit: Play, then the name.
  steps.push_back({MENU_STATE_MAIN, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     CObjectsInterfacePopups* frame = menu->Popup();
                     g_title.keysSet = menu->CheckParameters() == 0 && frame && frame->CheckParameters() == 0;
                     g_title.playShownFirst = Drawn(menu, menu->m_nTextPlay);
                     g_title.continueHiddenFirst = !Drawn(menu, menu->m_nTextContinue);
                     ClickElement(world, menu, menu->m_nTextPlay);
                   }});
  steps.push_back({MENU_STATE_NEW_PROFILE, [](CSeekwellWorld*, CObjectsInterfaceMenu* menu) {
                     g_title.profileRows = menu->m_ProfileItems.m_nCount;
                     InjectText(g_run.window, std::u16string(kSamplePlayerName) + u"\r");
                   }});
  // The second visit: the options.
  steps.push_back({MENU_STATE_MAIN, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     g_title.playShownAgain = Drawn(menu, menu->m_nTextPlay);
                     g_title.continueHiddenAgain = !Drawn(menu, menu->m_nTextContinue);
                     ClickElement(world, menu, menu->m_nTextOptions);
                   }});
  steps.push_back({MENU_STATE_OPTIONS, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     ClickItem(world, menu->m_OptionItems, MENU_TEXT_MUSIC);
                   }});
  steps.push_back({MENU_STATE_OPTIONS, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     if (const MenuItem* music = FindItem(menu->m_OptionItems, MENU_TEXT_MUSIC)) g_title.musicOffFlag = music->bAlternate;
                     g_title.musicVolume = world->SharedEx()->m_fMusicsVolume;
                     const CMusicManager* music = world->m_pMusicManager;
                     g_title.musicStopped = music && music->m_pAudio && !music->m_pAudio->IsPlaying();
                     ClickItem(world, menu->m_OptionItems, MENU_TEXT_LANGUAGES);
                   }});
  steps.push_back({MENU_STATE_LANGUAGES, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     ClickItem(world, menu->m_LanguageItems, MENU_TEXT_LANGUAGE + 1);
                   }});
  // Back on the options in French, once the strings are reloaded.
  steps.push_back({MENU_STATE_OPTIONS, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     g_title.language = world->m_pStringsManager->m_nLanguage;
                     if (const MenuItem* music = FindItem(menu->m_OptionItems, MENU_TEXT_MUSIC))
                       g_title.musicText = MenuItemText(*music);
                     g_title.playPicture = TextureOf(menu, menu->m_nTextPlay);
                     ClickItem(world, menu->m_OptionItems, MENU_TEXT_CREDITS);
                   }});
  steps.push_back({MENU_STATE_CREDITS, [](CSeekwellWorld*, CObjectsInterfaceMenu* menu) {
                     g_title.creditsScrollFirst = menu->m_fCreditsScroll;
                   }});
  steps.push_back({MENU_STATE_CREDITS, nullptr});  // a frame more of the credits
  steps.push_back({MENU_STATE_CREDITS, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     g_title.creditsScrollLater = menu->m_fCreditsScroll;
                     ClickClose(world, menu);
                   }});
  steps.push_back({MENU_STATE_OPTIONS, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     g_title.creditsReleased = menu->m_pCreditsText == nullptr;
                     ClickClose(world, menu);
                   }});
  steps.push_back({MENU_STATE_MAIN, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     ClickElement(world, menu, menu->m_nTextExit);
                   }});
  steps.push_back({MENU_STATE_EXIT, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     ClickItem(world, menu->m_ConfirmItems, MENU_TEXT_NO);
                   }});
  // Play again: the list of players, the first one's row.
  steps.push_back({MENU_STATE_MAIN, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     g_title.exitRequested = world->SharedEx()->m_bExitRequested;
                     ClickElement(world, menu, menu->m_nTextPlay);
                   }});
  steps.push_back({MENU_STATE_PROFILES, [](CSeekwellWorld* world, CObjectsInterfaceMenu* menu) {
                     if (menu->m_ProfileItems.m_nCount) InjectClick(g_run.window, MenuItemWindowPoint(world, menu->m_ProfileItems.m_pItems[0]));
                   }});
  return steps;
}

// Each menu frame: the next step when its screen has shown for two frames (a step without an
// action only lets a frame pass).
void WalkTheTitleScreen(CSeekwellWorld* world, int) {
  CObjectsInterfaceMenu* menu = ShownMenu(world);
  if (g_title.states.empty() || g_title.states.back() != menu->m_nMenuState) g_title.states.push_back(menu->m_nMenuState);
  if (menu->m_nMenuState != g_title.shownState) {
    g_title.shownState = menu->m_nMenuState;
    g_title.steady = 0;
  }
  ++g_title.steady;
  if (g_title.next >= g_title.steps.size() || g_title.steady < 2) return;
  const MenuStep& step = g_title.steps[g_title.next];
  if (step.state != menu->m_nMenuState) return;
  ++g_title.next;
  g_title.steady = 0;
  if (step.act) step.act(world, menu);
}

// In the study: after its first visit the player goes back to the title screen; after the
// second the game has gone on.
constexpr int kTitleSceneFrames = 5;
void PlayBetweenTheMenus(CSeekwellWorld* world, int frame) {
  const CObjectsBase* level = world->m_pObjectsManager->m_pCurrentLevel;
  if (frame == 1 && g_title.backToMenu == 0) {
    CProfileManager* profiles = world->m_pProfileManager;
    const ProfileRecord* record = profiles->GetCurrentProfile();
    if (record && record->m_szName) g_title.typedName = record->m_szName;
    g_title.levelAfterName = level ? level->m_nIndex : 0xFFFFFFFFu;
  }
  if (frame == kTitleSceneFrames && g_title.backToMenu == 0) {
    g_title.backToMenu = frame;
    // As the world returns to its start level (after a language change or a game's end).
    CObjectsManager* objects = world->m_pObjectsManager;
    objects->RequestLevelChange(static_cast<i32>(objects->m_nStartLevel), -1, 1);
  }
  if (frame > kTitleSceneFrames && g_title.resumed.first < 0) {
    g_title.resumed = {level ? static_cast<i32>(level->m_nIndex) : -1, world->m_pProfileManager->m_nCurrent};
    g_run.sceneFramesWanted = frame + 2;
  }
}

TEST_F(SampleGame, APlayerWalksTheTitleScreen) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_title = TitleWalk{};
  g_title.steps = TitleSteps();
  g_run.sceneFramesWanted = kFrameLimit;
  g_run.menu = WalkTheTitleScreen;
  g_run.play = PlayBetweenTheMenus;
  EXPECT_EQ(Run(kHeadless), 0);
  EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
  PlatformFake::Uninstall();
  EXPECT_EQ(g_title.next, g_title.steps.size()) << "the walk stopped before step " << g_title.next;
  // The title screen's keys are all set by its scripts. Play on a fresh folder asks the name of
  // the first of three players; typed, it names the player and the study opens.
  EXPECT_TRUE(g_title.keysSet);
  EXPECT_TRUE(g_title.playShownFirst);
  EXPECT_TRUE(g_title.continueHiddenFirst);
  EXPECT_EQ(g_title.profileRows, 3u);
  EXPECT_EQ(g_title.typedName, kSamplePlayerName);
  EXPECT_EQ(g_title.levelAfterName, 0u);
  // With three players the title screen offers Play again, never Continue.
  EXPECT_TRUE(g_title.playShownAgain);
  EXPECT_TRUE(g_title.continueHiddenAgain);
  // The music switched off: its box unticked, its volume 0, the tune stopped.
  EXPECT_EQ(g_title.musicOffFlag, 1);
  EXPECT_EQ(g_title.musicVolume, 0.0f);
  EXPECT_TRUE(g_title.musicStopped);
  // French: the lists and the main screen's words in French.
  EXPECT_EQ(g_title.language, 1u);
  EXPECT_EQ(g_title.musicText, u"Musique");
  EXPECT_TRUE(g_title.playPicture.ends_with(u"menu_play.fr.png")) << std::string(g_title.playPicture.begin(), g_title.playPicture.end());
  // The credits rose and were released on closing.
  EXPECT_LT(g_title.creditsScrollLater, g_title.creditsScrollFirst);
  EXPECT_TRUE(g_title.creditsReleased);
  // No to the question: the game goes on, and the first player's game resumes in the study.
  EXPECT_EQ(g_title.exitRequested, 0);
  EXPECT_EQ(g_title.resumed, (std::pair<i32, i32>{0, 0}));
  const std::vector<u32> screens = {MENU_STATE_MAIN,      MENU_STATE_NEW_PROFILE, MENU_STATE_MAIN,
                                    MENU_STATE_OPTIONS,   MENU_STATE_LANGUAGES,   MENU_STATE_OPTIONS,
                                    MENU_STATE_CREDITS,   MENU_STATE_OPTIONS,     MENU_STATE_MAIN,
                                    MENU_STATE_EXIT,      MENU_STATE_MAIN,        MENU_STATE_PROFILES};
  EXPECT_EQ(g_title.states, screens);
}

// }===================================================================================

// The real window system of the X display the tests run under, and the default renderer.
void UseTheDisplay() {
  unsetenv("SEEKWELL_RENDERER");
  UseTestDisplay();
}

TEST_F(SampleGame, FirstSceneThroughTheDefaultRenderer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  UseTheDisplay();
  // After the study's first frames the run goes on through the rooms, each kept as a picture.
  g_rooms.clear();
  g_firstScene = DrawnImage{};
  g_run.sceneFramesWanted = kRoomsEnd;
  g_run.play = VisitRooms;
  g_run.readPictures = KeptFrame(1);
  g_run.endFades = true;
  EXPECT_EQ(Run(kPictureModules), 0);
  PinOpenGLDriver();
  ASSERT_EQ(g_run.lastState, WORLD_STATE_GAME) << "after " << g_run.frames << " frames";
  ASSERT_GT(g_firstScene.width, 0u);
  const std::string artifacts = m_previousDirectory + "/../artifacts";
  std::filesystem::create_directories(artifacts);
  Bytes png;
  ASSERT_TRUE(EncodePNG(g_firstScene, PngOptions{}, &png));
  EXPECT_TRUE(WriteFileBytes(artifacts + "/first_scene.png", png));
  ExpectRoomPictures(artifacts);
  // The room fills the frame the right way up: where no item stands it shows the painted room
  // (the window's sky, the wallpaper, the panelling, the floor), and the watch lies on the table.
  const DrawnImage& frame = g_firstScene;
  DrawnImage room;
  ASSERT_TRUE(PaintScenePicture("room", frame.width, frame.height, &room));
  auto at = [&](const DrawnImage& image, f32 x, f32 y) {
    return image.At(static_cast<u32>(x * static_cast<f32>(image.width) / 1024.0f),
                    static_cast<u32>(y * static_cast<f32>(image.height) / 768.0f));
  };
  for (const auto& [x, y] : {std::pair{200.0f, 150.0f}, {900.0f, 120.0f}, {300.0f, 450.0f}, {512.0f, 650.0f}}) {
    for (u32 c = 0; c < 3; ++c) EXPECT_NEAR(at(frame, x, y)[c], at(room, x, y)[c], 12) << x << ", " << y << " channel " << c;
  }
  const u8* dial = at(frame, 789.0f, 440.0f);
  EXPECT_GT(std::min({dial[0], dial[1], dial[2]}), 170) << "the watch's white dial";
}

// The study's first frames drawn by the Direct3D 9 renderer (the default) and by the OpenGL
// one, kept side by side (build-test/artifacts/first_scene_dx9.png and first_scene_gl.png):
// the same picture but for a few pixels of the candle's flame, which burns on the real clock.
TEST_F(SampleGame, FirstSceneLooksTheSameThroughBothRenderers) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  UseTheDisplay();
  DrawnImage pictures[2];
  for (int gl = 0; gl < 2; ++gl) {
    g_run = SampleRun{};
    // What the first run left in the thread's queue (its quit message) must not end the second.
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
    }
    if (gl) setenv("SEEKWELL_RENDERER", "GL", 1);
    EXPECT_EQ(Run(gl ? kPictureGL : kPictureModules), 0);
    ASSERT_EQ(g_run.lastState, WORLD_STATE_GAME) << (gl ? "OpenGL" : "Direct3D 9") << ", after " << g_run.frames << " frames";
    pictures[gl] = g_run.picture;
  }
  PinOpenGLDriver();
  const std::string artifacts = m_previousDirectory + "/../artifacts";
  std::filesystem::create_directories(artifacts);
  for (int gl = 0; gl < 2; ++gl) {
    Bytes png;
    ASSERT_TRUE(EncodePNG(pictures[gl], PngOptions{}, &png));
    EXPECT_TRUE(WriteFileBytes(artifacts + (gl ? "/first_scene_gl.png" : "/first_scene_dx9.png"), png));
  }
  const DrawnImage& dx9 = pictures[0];
  const DrawnImage& gl = pictures[1];
  ASSERT_GT(dx9.width, 0u);
  ASSERT_EQ(dx9.width, gl.width);
  ASSERT_EQ(dx9.height, gl.height);
  size_t differing = 0;
  for (u32 y = 0; y < dx9.height; ++y) {
    for (u32 x = 0; x < dx9.width; ++x) {
      for (u32 c = 0; c < 3; ++c) {
        if (std::abs(dx9.At(x, y)[c] - gl.At(x, y)[c]) > 8) {
          ++differing;
          break;
        }
      }
    }
  }
  EXPECT_LE(differing, static_cast<size_t>(dx9.width) * dx9.height / 100) << differing << " pixels differ";
}

// {===================================================================================
// The study on a 1280 x 1024 screen of its own, without a window manager: in fullscreen (the
// first start, without an options file), after Alt+Enter, and in a window the window system
// gave another shape; each time the drawer is clicked where it shows on the screen and opens.
// The screen is kept as a picture: build-test/artifacts/study_<mode>.png.

enum class ScreenMode { Fullscreen, AfterAltEnter, Resized };

// What the screen showed once the drawer had opened, and where the game's window was.
struct ScreenPlay {
  ScreenMode mode = ScreenMode::Fullscreen;
  int step = 0;            // 0 waiting for the window's mode, 1 clicked, 2 done
  int changedAt = -1;      // scene frame of the mode change asked for
  bool drawerOpened = false;
  int x = 0, y = 0, width = 0, height = 0;  // the window's client area on the screen
  DrawnImage screen;
};
ScreenPlay g_screen;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
constexpr int kResizedWidth = 1200, kResizedHeight = 600;

// The client area of the game's window as the display has it (not as SDL believes it is).
bool WindowOnScreen(HWND window, int* x, int* y, int* width, int* height) {
  SDL_Window* sdl = PlatformGetSdlWindow(window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  Window root, child;
  int gx = 0, gy = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!XGetGeometry(display, info.info.x11.window, &root, &gx, &gy, &w, &h, &border, &depth)) return false;
  if (!XTranslateCoordinates(display, info.info.x11.window, root, 0, 0, x, y, &child)) return false;
  *width = static_cast<int>(w), *height = static_cast<int>(h);
  return true;
}

// The whole screen as the display shows it.
DrawnImage GrabScreen(HWND window) {
  DrawnImage out;
  SDL_Window* sdl = PlatformGetSdlWindow(window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return out;
  Display* display = info.info.x11.display;
  XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
  if (!image) return out;
  out.width = kScreenWidth, out.height = kScreenHeight, out.channels = 3;
  out.pixels.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      u8* at = out.At(static_cast<u32>(x), static_cast<u32>(y));
      at[0] = static_cast<u8>(pixel >> 16), at[1] = static_cast<u8>(pixel >> 8), at[2] = static_cast<u8>(pixel);
    }
  }
  XDestroyImage(image);
  return out;
}

// Where a point of the 1024 x 768 design shows in a client area of w x h: the picture keeps its
// proportions, centred, with bars on the axis left over.
std::pair<int, int> OnClient(f32 vx, f32 vy, int w, int h) {
  const f32 f = std::min(static_cast<f32>(w) / 1024.0f, static_cast<f32>(h) / 768.0f);
  const int left = (w - static_cast<int>(std::floor(1024.0f * f))) / 2;
  const int top = (h - static_cast<int>(std::floor(768.0f * f))) / 2;
  return {left + static_cast<int>(std::lround(vx * f)), top + static_cast<int>(std::lround(vy * f))};
}

void Inject(PlatformEvent e) {
  e.hwnd = g_run.window;
  PlatformInjectEvent(e);
}

void PlayOnScreen(CSeekwellWorld* world, int frame) {
  CObjectsBase* study = world->m_pObjectsManager ? world->m_pObjectsManager->GetObject(0) : nullptr;
  if (!study || !StudyItem(study, "drawer") || g_screen.step == 2) return;
  CloseTheWelcome(frame);
  ScreenPlay& p = g_screen;
  if (p.changedAt < 0 && frame >= 3) {
    p.changedAt = frame;
    if (p.mode == ScreenMode::AfterAltEnter) {
      PlatformEvent key;
      key.kind = PlatformEvent::Kind::Key;
      key.vk = VK_RETURN;
      key.alt = true;
      key.down = true;
      Inject(key);
      key.down = false;
      Inject(key);
    } else if (p.mode == ScreenMode::Resized) {
      SDL_SetWindowSize(PlatformGetSdlWindow(g_run.window), kResizedWidth, kResizedHeight);
    }
    return;
  }
  if (p.step == 0) {
    // The window has its mode once the display shows it so.
    if (!WindowOnScreen(g_run.window, &p.x, &p.y, &p.width, &p.height)) return;
    const bool ready = p.mode == ScreenMode::Fullscreen  ? p.width == kScreenWidth && p.height == kScreenHeight
                       : p.mode == ScreenMode::Resized ? p.width == kResizedWidth && p.height == kResizedHeight
                                                        : p.width == 1024 && world->m_pSharedInfos->m_bFullscreen == 0;
    if (!ready || frame < p.changedAt + 5) return;
    const ElementInfo* drawer = StudyItem(study, "drawer");
    const auto [x, y] = OnClient(drawer->m_mFinal[12], drawer->m_mFinal[13], p.width, p.height);
    PlatformEvent click;
    click.kind = PlatformEvent::Kind::MouseMove;
    click.x = x, click.y = y;
    Inject(click);
    click.kind = PlatformEvent::Kind::MouseButton;
    click.button = 1;
    click.down = true;
    Inject(click);
    click.down = false;
    Inject(click);
    p.step = 1;
    return;
  }
  const ItemView drawer = Look(study)["drawer"];
  if (drawer.row == 1 && !drawer.moving) {
    p.drawerOpened = true;
    p.screen = GrabScreen(g_run.window);
    WindowOnScreen(g_run.window, &p.x, &p.y, &p.width, &p.height);
    p.step = 2;
    g_run.sceneFramesWanted = g_run.sceneFrames + 1;
  }
}

class StudyOnAScreen : public SampleGame {
 protected:
  void PlayIn(ScreenMode mode, const char* picture) {
    VirtualDisplay display("1280x1024x24");
    ASSERT_FALSE(display.Name().empty());
    const std::string previousDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // A back end of an earlier test keeps its own display: the game's starts on this one.
    PlatformSetBackend(nullptr);
    setenv("DISPLAY", display.Name().c_str(), 1);
    UseTheDisplay();
    // Without an options file the first start is fullscreen.
    if (mode != ScreenMode::Resized) std::filesystem::remove(m_folder.Path(kOptionsFile));
    g_screen = ScreenPlay{};
    g_screen.mode = mode;
    g_run.sceneFramesWanted = kFrameLimit;
    g_run.play = PlayOnScreen;
    g_run.readPictures = false;  // the screen is grabbed from the display
    const int result = Run(kPictureModules);
    PinOpenGLDriver();
    PlatformSetBackend(nullptr);
    setenv("DISPLAY", previousDisplay.c_str(), 1);
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(g_screen.drawerOpened) << "the drawer's click, after " << g_run.sceneFrames << " scene frames";
    const std::string artifacts = m_previousDirectory + "/../artifacts";
    std::filesystem::create_directories(artifacts);
    Bytes png;
    ASSERT_TRUE(EncodePNG(g_screen.screen, PngOptions{}, &png));
    EXPECT_TRUE(WriteFileBytes(artifacts + "/" + picture, png));
  }

  // The room as painted, where no item stands, shows at its place in the window's client area.
  // The points keep clear of the tutorial's note over the window, which fades in after a time
  // that a loaded machine reaches within the frames played.
  void ExpectTheRoomInTheWindow() {
    const ScreenPlay& p = g_screen;
    DrawnImage room;
    ASSERT_TRUE(PaintScenePicture("room", 1024, 768, &room));
    for (const auto& [vx, vy] : {std::pair{150.0f, 560.0f}, {900.0f, 120.0f}, {300.0f, 450.0f}, {512.0f, 650.0f}}) {
      const auto [x, y] = OnClient(vx, vy, p.width, p.height);
      const u8* shown = p.screen.At(static_cast<u32>(p.x + x), static_cast<u32>(p.y + y));
      const u8* painted = room.At(static_cast<u32>(vx), static_cast<u32>(vy));
      for (u32 c = 0; c < 3; ++c) EXPECT_NEAR(shown[c], painted[c], 16) << vx << ", " << vy << " channel " << c;
    }
  }
  // A black pixel of the screen (a bar, or the screen outside the window).
  void ExpectBlack(int x, int y) {
    const u8* at = g_screen.screen.At(static_cast<u32>(x), static_cast<u32>(y));
    EXPECT_LT(std::max({at[0], at[1], at[2]}), 8) << x << ", " << y;
  }
};

TEST_F(StudyOnAScreen, FirstStartFillsTheScreen) {
  PlayIn(ScreenMode::Fullscreen, "study_fullscreen.png");
  if (HasFatalFailure()) return;
  EXPECT_EQ(g_screen.x, 0);
  EXPECT_EQ(g_screen.y, 0);
  EXPECT_EQ(g_screen.width, kScreenWidth);
  EXPECT_EQ(g_screen.height, kScreenHeight);
  ExpectTheRoomInTheWindow();
  ExpectBlack(640, 10);  // the bars above and below the 1280 x 960 picture
  ExpectBlack(640, 1015);
}

TEST_F(StudyOnAScreen, AltEnterGoesBackToAWindow) {
  PlayIn(ScreenMode::AfterAltEnter, "study_after_alt_enter.png");
  if (HasFatalFailure()) return;
  EXPECT_EQ(g_screen.width, 1024);
  EXPECT_EQ(g_screen.height, 768);
  ExpectTheRoomInTheWindow();
}

TEST_F(StudyOnAScreen, AWindowOfAnotherShapeKeepsThePicturesProportions) {
  PlayIn(ScreenMode::Resized, "study_resized.png");
  if (HasFatalFailure()) return;
  EXPECT_EQ(g_screen.width, kResizedWidth);
  EXPECT_EQ(g_screen.height, kResizedHeight);
  ExpectTheRoomInTheWindow();
  ExpectBlack(g_screen.x + 100, g_screen.y + 300);  // the bars beside the 800 x 600 picture
  ExpectBlack(g_screen.x + 1100, g_screen.y + 300);
}

// {===================================================================================
// The game from end to end, played as a player plays it: started as the program starts it on a
// fresh player folder (no options, no profile) on a display of its own, drawn by the default
// renderer, and played by pointer and key input alone, injected into the window system's event
// stream. The title screen: Play, a new player's name, Enter. The study: Escape closes the
// welcome, the tutorial's note on the drawer is followed, its note on the inventory clicked
// away, the message naming the key closed at its button, the key dragged onto the door, the
// list's names found until the three coins wait in the inventory, and a coin dragged onto the
// chest. Then the doors to the lighthouse room, whose puzzle the Skip plate passes, and on to
// the harbour room, where the player closes the window: the game saves. Started again, the
// title screen's Continue goes on in the harbour room, with the lighthouse finished and the
// study as it was left. The game runs on the real clock: each step waits for the state it acts
// on and for its effect, within a bounded number of frames; the fades between screens end at
// once (their frames would only cost time), and no scene frame is read back.

// What the play saw besides its steps (g_steps).
struct EndToEndPlay {
  bool closed = false;     // the player closed the window
  int listFound = -1;      // the study's list entries found when the window was closed
  i32 harbour = -1;        // the harbour room's object index
};
EndToEndPlay g_e2e;

// Where the game went on after the restart, and what it kept.
struct ResumedGame {
  std::pair<i32, u32> in{-1, 0};  // (current level, chapter)
  std::string player;
  u32 harbourDealt = 0;
  u32 lighthouseFinished = 0;
  int listFound = -1;
  u32 coins = 0;
  Moment study;
  bool coinsHidden = false;  // the three coins, picked up, no longer lie in the study
};
ResumedGame g_resumed;

bool IntoTheStudy(CSeekwellWorld* world, int) {
  const ProfileRecord* player = world->m_pProfileManager ? world->m_pProfileManager->GetCurrentProfile() : nullptr;
  return Shows(world, "study") && world->IsTextPopupOpen() && player && player->m_szName &&
         std::u16string(player->m_szName) == kSamplePlayerName;
}

bool StudyToPantry(CSeekwellWorld* world, int) { return ThroughTheDoor(world, "door_open", "pantry"); }
bool PantryToNook(CSeekwellWorld* world, int) { return ThroughTheDoor(world, "door", "nook"); }
bool NookToAttic(CSeekwellWorld* world, int) { return ThroughTheDoor(world, "door", "attic"); }
bool AtticToLighthouse(CSeekwellWorld* world, int) {
  return ThroughTheDoor(world, "door", "lighthouse") && ScriptLong(NamedObject(world, "lighthouse"), "dealt") == 1;
}

bool SkipTheLighthouse(CSeekwellWorld* world, int) {
  return ClickOnceClickable(world, NamedObject(world, "lighthouse"), "skip") && Shows(world, "harbour") &&
         ScriptLong(NamedObject(world, "harbour"), "dealt") == 1;
}

bool QuitInTheHarbour(CSeekwellWorld* world, int) {
  g_e2e.harbour = world->m_pObjectsManager->FindObjectByName("harbour");
  g_e2e.listFound = ListEntriesFound(world);
  g_e2e.closed = CloseTheWindow();
  return true;
}

constexpr PlayStep kFirstRun[] = {
    {"the title screen's Play and a new name lead into the study, its welcome open", kStepFrames, IntoTheStudy},
    {"Escape closes the welcome", kStepFrames, CloseTheWelcomeWithEscape},
    {"the tutorial's first note shows on the drawer", kStepFrames, TheNoteOnTheDrawer},
    {"the drawer, clicked as the note asks, opens on the key, the message names it and the next note is on the "
     "inventory",
     kStepFrames, OpenTheDrawer},
    {"the note on the inventory, clicked on its paper, goes", kStepFrames, ClickTheNoteOnTheInventory},
    {"the message naming the key closes at its close button", kStepFrames, CloseTheMessage},
    {"the key dragged onto the door opens it", kStepFrames, DragTheKeyOntoTheDoor},
    {"the list's names found one by one bring the three coins into the inventory", 4 * kStepFrames,
     FindUntilTheCoinsAreHeld},
    {"the owner's last words, with the list done, close with Escape", kStepFrames, CloseTheLastWordsIfAllFound},
    {"a coin dragged from the inventory onto the chest goes into it", kStepFrames, DragACoinOntoTheChest},
    {"the open door leads to the pantry", kStepFrames, StudyToPantry},
    {"the pantry's door leads to the nook", kStepFrames, PantryToNook},
    {"the nook's door leads to the attic", kStepFrames, NookToAttic},
    {"the attic's door leads to the lighthouse room, its puzzle dealt", kStepFrames, AtticToLighthouse},
    {"the Skip plate passes the lighthouse's puzzle and the way leads on to the harbour room", kStepFrames,
     SkipTheLighthouse},
    {"the window closed in the harbour room", kStepFrames, QuitInTheHarbour}};

bool LookAtTheResumedGame(CSeekwellWorld* world, int) {
  ResumedGame& r = g_resumed;
  r.in = WhereAmI(world);
  const ProfileRecord* player = world->m_pProfileManager ? world->m_pProfileManager->GetCurrentProfile() : nullptr;
  if (player && player->m_szName) r.player = UtilsUtf16ToUtf8(player->m_szName);
  r.harbourDealt = ScriptLong(NamedObject(world, "harbour"), "dealt");
  r.lighthouseFinished = ScriptLong(NamedObject(world, "lighthouse"), "finished");
  CObjectsBase* study = Study(world);
  r.listFound = ListEntriesFound(world);
  r.coins = CoinsHeld(world);
  r.study = Look(study);
  r.coinsHidden = true;
  for (const char* coin : {"coins", "coin_2", "coin_3"}) {
    const ElementInfo* item = StudyItem(study, coin);
    r.coinsHidden = r.coinsHidden && item && (item->m_nState & ITEM_HIDDEN);
  }
  g_e2e.closed = CloseTheWindow();
  return true;
}

constexpr PlayStep kSecondRun[] = {
    {"the title screen's Continue goes on in the game", kStepFrames, LookAtTheResumedGame}};

class EndToEnd : public SampleGame {
 protected:
  // Runs the game on the display until its window is closed, playing the steps.
  int RunOn(const std::string& display, void (*play)(CSeekwellWorld*, int)) {
    const std::string previousDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // A back end of an earlier run keeps its own display: the game's starts on this one.
    PlatformSetBackend(nullptr);
    setenv("DISPLAY", display.c_str(), 1);
    UseTheDisplay();
    g_run = SampleRun{};
    g_run.sceneFramesWanted = kFrameLimit;
    g_run.readPictures = false;
    g_run.endFades = true;
    g_run.play = play;
    g_steps.step = 0;
    g_steps.at = 0;
    g_steps.acted = false;
    g_e2e.closed = false;
    const int result = Run(kPictureModules);
    PinOpenGLDriver();
    PlatformSetBackend(nullptr);
    setenv("DISPLAY", previousDisplay.c_str(), 1);
    return result;
  }
};

TEST_F(EndToEnd, FromTheTitleScreenThroughTheStudyAndASkippedPuzzleToAResumedGame) {
  VirtualDisplay display("640x480x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb cannot be started";
  // A fresh player folder: no options (the first start is fullscreen), no profile.
  std::filesystem::remove_all(m_folder.Path("user"));
  g_e2e = EndToEndPlay{};
  g_steps = StepPlay{};
  g_resumed = ResumedGame{};

  EXPECT_EQ(RunOn(display.Name(), [](CSeekwellWorld* world, int) { PlaySteps(kFirstRun, world); }), 0);
  ASSERT_EQ(g_steps.failure, "");
  ASSERT_EQ(g_steps.step, std::size(kFirstRun))
      << "the run ended before the play did, after " << g_run.frames << " frames";
  ASSERT_TRUE(g_e2e.closed) << "the window's close could not be given";
  ASSERT_LT(g_run.frames, kFrameLimit) << "the window did not close at the player's close";
  // Closing the window saved the game in the harbour room, the first chapter.
  const CommandRun check = Seekdata({"check", m_folder.Path("user")});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("level " + std::to_string(g_e2e.harbour) + " in chapter 0 (2 chapters), playing"),
            std::string::npos)
      << check.out;
  StoredOptions saved;
  EXPECT_EQ(ReadOptionsFile(m_folder.WidePath(kOptionsFile).c_str(), &saved), 0);
  EXPECT_EQ(saved.bFullscreen, 1);

  EXPECT_EQ(RunOn(display.Name(), [](CSeekwellWorld* world, int) { PlaySteps(kSecondRun, world); }), 0);
  ASSERT_EQ(g_steps.failure, "");
  ASSERT_EQ(g_steps.step, std::size(kSecondRun)) << "the resumed game never showed, after " << g_run.frames << " frames";
  ASSERT_TRUE(g_e2e.closed) << "the window's close could not be given";
  ASSERT_LT(g_run.frames, kFrameLimit) << "the window did not close at the player's close";
  const ResumedGame& r = g_resumed;
  EXPECT_EQ(r.in, (std::pair<i32, u32>{g_e2e.harbour, 0}));
  EXPECT_EQ(r.player, "Alice");
  EXPECT_EQ(r.harbourDealt, 1u);
  EXPECT_EQ(r.lighthouseFinished, 1u);
  // The study as it was left: the drawer open, the key used on the door, the names found ticked
  // off the list, the coins picked up and two of them in the inventory.
  EXPECT_EQ(r.study.at("drawer").row, 1u);
  EXPECT_NE(r.study.at("key").state & ITEM_CONSUMED, 0u);
  EXPECT_TRUE(r.study.at("door").hidden);
  EXPECT_FALSE(r.study.at("door_open").hidden);
  EXPECT_GT(g_e2e.listFound, 0);
  EXPECT_EQ(r.listFound, g_e2e.listFound);
  EXPECT_TRUE(r.coinsHidden);
  EXPECT_EQ(r.coins, 2u);
}

// }===================================================================================

}  // namespace
