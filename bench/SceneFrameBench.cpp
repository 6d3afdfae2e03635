// The time of a frame (update and draw) in every scene of the sample game, started as the program
// starts it (built-in parameters, the sample data set of this build, the title screen walked as a
// player walks it). The scenes are the construction's objects that can be the current level,
// read from the objects manager once the game runs: every object of level type and the start
// level (the main menu). The game shows each in turn (the menu first, the others by a level
// change request, as a door asks for one), lets it settle past its transition, then measures.
//
// Two runs, one row per scene each, named after the object:
// - SceneFrame/Headless/NAME: the headless renderer on the scripted platform back end, whose
//   clock advances by the frame timer's interval at each frame (60 frames a second of game time);
//   each iteration is one frame, timed by the main thread's CPU clock from the end of the previous
//   frame to the end of this one (messages, the world's update, its draw).
// - SceneFrame/DefaultRenderer/NAME: the default renderer on a real window, paced by the game's
//   own frame timer, as `./dev play` runs: a first start, so fullscreen over the whole display (run
//   it under xvfb-run with the screen playtest uses: xvfb-run -a -s "-screen 0 1280x1024x24");
//   each iteration is one frame's wall time, and the counter fps is the frames shown per second
//   of that scene.
// The counters of both: cpu_ms, the main thread's CPU time of a frame, its median and its worst;
// all_threads_cpu_ms, every thread's (with the default renderer the software rasteriser's threads
// draw the frame); draws, the draws of the last frame (headless).
// A scene that cannot be entered gives its row as an error; a run that ends early gives the
// scenes it did not reach as errors.
//
// Two more runs show the study alone (the first scene) on the scripted platform back end, and
// split its frames by what changed: SceneFrame/StudyNull/{unchanged,flame_moves} through the
// headless renderer, and SceneFrame/StudyRecording/{unchanged,flame_moves} through the default
// renderer on the device layer's recording back end. A frame is "flame_moves" when the candle's
// flame (a texture animation: a new picture every tenth of a second, so one frame in six) shows
// another picture at its end than at the end of the frame before, "unchanged" otherwise. Their
// counters: allocs_per_frame, the main thread's allocations (malloc, calloc, realloc and every
// operator new, counted by this program's own allocator hooks) from the end of one frame to the
// end of the next, and allocating_frames, the frames that allocated at all; with the recording
// renderer, device_calls_per_frame, the lines of the device's call log a frame adds,
// calls_unlike_before_per_frame, those of its lines that the frame before did not make,
// state_blocks_per_frame, the state blocks it records, and vertex_uploads_per_frame and
// index_uploads_per_frame, the objects' vertex buffers and index buffers it closed after writing
// (each read anew by the device at its next draw; counted over every frame). The log's own lines
// cost allocations: the recording run counts device calls over the first half of its frames and
// allocations, with the log off, over the second half; its times are those of the second half.
//
// One more run goes through every scene on the recording renderer (its call log off) and counts
// what a frame that shows nothing new costs: SceneFrame/RoomsRecording/NAME, over the frames
// that show what the frame before showed: no animation of an item (its picture or its moving
// vertices) moved on, and no popup revealed a letter. Its counters, per such frame:
// allocs_per_unchanged_frame, vertex_uploads_per_unchanged_frame and
// index_uploads_per_unchanged_frame (zero when nothing is laid out or sent again), with
// unchanged_frames and allocating_unchanged_frames; and the same counters of the changed frames,
// the others. A scene where something moves on every frame (the cellar's water) has no unchanged
// frame: its row times its changed frames, and says so.
// A filter naming runs (Headless, DefaultRenderer, StudyNull, StudyRecording, RoomsRecording)
// starts only those.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "Managers/EffectManager.h"
#include "Managers/EffectScroll.h"
#include "Managers/Particules.h"
#include "Managers/PopupManager.h"
#include "Objects/ExtraDimTextNumber.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DObjectModifier.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_DX90/3DDevice_DX90.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneAudio/RegisterModuleAudioDX81.h"
#include "OrvaneNetwork/RegisterModuleNetworkOS.h"
#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/D3D9.h"
#include "OrvaneUtils/ObjectTypes.h"
#include "OrvaneUtils/RegisterModules.h"
#include "Seekwell/SampleMenu.h"
#include "WinMain.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

// ---- Allocation count ---------------------------------------------------------------------
// Every allocation of the main thread goes through these (the C++ library's operator new calls
// malloc); the other threads (audio, the rasteriser's) are not counted.

namespace {
thread_local bool t_countAllocations = false;
u64 g_allocations = 0;
inline void CountAllocation() {
  if (t_countAllocations) ++g_allocations;
}
}  // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
  CountAllocation();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  CountAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  CountAllocation();
  return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) {
  CountAllocation();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* block = memalign(alignment, size);
  if (!block) return ENOMEM;
  *out = block;
  return 0;
}
void free(void* block) { __libc_free(block); }
}

namespace {

using Clock = std::chrono::steady_clock;

// Frames a scene may take from its request to being shown at rest before it counts as not entered.
constexpr int kEnterFrames = 900;
// Frames shown at rest before the measure: the scene's own fades and first animations.
constexpr int kSettleFrames = 60;
// Headless: frames measured per scene (20 s of game time).
constexpr int kHeadlessFrames = 1200;
// Default renderer: wall seconds measured per scene, and at most that many frames.
constexpr double kShownSeconds = 3.0;
constexpr int kShownFramesLimit = 600;
// Frames a run may take in all (the title screen, loads and every scene) before it is closed.
constexpr int kRunFramesLimit = 100000;

f64 CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<f64>(t.tv_sec) + static_cast<f64>(t.tv_nsec) * 1e-9;
}
// The main thread's CPU time: the game's loop, update and draw.
f64 ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
// Every thread's: with the default renderer, the software rasteriser's threads draw the frame.
f64 ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// The call log of a frame (recording): its lines, those that the frame before did not make
// (compared as multisets: the same calls in another order count as the same), and the state
// blocks recorded; and the buffers written (with the log on or off).
struct DeviceCalls {
  u64 all = 0;
  u64 unlikeBefore = 0;
  u64 stateBlocks = 0;
  u64 vertexUploads = 0;
  u64 indexUploads = 0;
};

struct SceneFrames {
  std::string name;
  u32 index = 0;
  std::vector<f64> cpu;   // seconds of main-thread CPU per frame
  std::vector<f64> processCpu;  // seconds of CPU of every thread per frame
  std::vector<f64> wall;  // seconds between the ends of two frames
  std::vector<u64> allocations;  // main-thread allocations per frame
  std::vector<DeviceCalls> deviceCalls;  // per frame (recording; none while the log is off)
  std::vector<u8> logged;        // the call log was on for the frame (recording)
  std::vector<u8> flameMoved;    // the study's flame shows another picture than the frame before
  std::vector<u8> shownChanged;  // the frame shows something new (see ShownSignature)
  size_t draws = 0;       // draws of the last frame (headless)
  std::string error;      // why the scene was not measured (or not to its end)
};

enum class Phase { Listing, Entering, IntoGame, Settling, Measuring, Done };

// The renderers a run draws through.
enum class Renderer { Headless, Display, Recording };

// One run of the game through the scenes; the renderer probe calls Frame after each frame.
struct SceneWalk {
  bool headless = true;       // the scripted platform back end (headless or recording renderer)
  Renderer renderer = Renderer::Headless;
  std::string only;           // the one scene measured, when not empty
  IDirect3DDevice9* device = nullptr;  // the recording device
  const DeviceBlockDX90* deviceBlock = nullptr;  // the recording renderer's
  u64 allocationMark = 0;
  u64 vertexUploadMark = 0;
  u64 indexUploadMark = 0;
  u32 flameShown = 0xFFFFFFFF;  // the flame's picture at the end of the frame before
  u64 shown = 0;                // ShownSignature at the end of the frame before
  bool shownMoved = false;      // it differed from the one of the frame before that
  bool callLog = true;          // the recording device keeps its call log (a run of the study)
  HWND window = nullptr;
  MenuWalk menu;
  std::vector<SceneFrames> scenes;
  size_t next = 0;  // the scene being visited
  Phase phase = Phase::Listing;
  int phaseFrames = 0;
  int frames = 0;
  bool requested = false;
  f64 cpuMark = 0.0;
  f64 processCpuMark = 0.0;
  Clock::time_point wallMark{};
  Clock::time_point measureStart{};
};
SceneWalk g_walk;

CSeekwellWorld* WorldOf(HWND window) {
  return static_cast<CSeekwellWorld*>(static_cast<CWorld*>(GetPropW(window, u"pWorld")));
}

// The objects that can be the current level, the start level first (the game opens on it).
std::vector<SceneFrames> ListScenes(CObjectsManager* objects) {
  std::vector<SceneFrames> scenes;
  for (u32 i = 0; i < objects->m_nObjectCount; ++i) {
    const CObjectsBase* object = objects->GetObject(i);
    if (!object || !((object->m_nType & OBJECT_TYPE_LEVEL) || i == objects->m_nStartLevel)) continue;
    SceneFrames scene;
    scene.name = object->m_szName ? object->m_szName : "object_" + std::to_string(i);
    scene.index = i;
    if (!g_walk.only.empty() && scene.name != g_walk.only) continue;
    if (i == objects->m_nStartLevel) scenes.insert(scenes.begin(), scene);
    else scenes.push_back(scene);
  }
  return scenes;
}

bool ShownAtRest(CSeekwellWorld* world, u32 index) {
  CObjectsManager* objects = world->m_pObjectsManager;
  return world->m_nWorldState == WORLD_STATE_GAME && world->IsTransitionIdle() &&
         objects->m_pCurrentLevel && objects->m_pCurrentLevel == objects->GetObject(index);
}

// The picture the scene's flame shows (its texture animation's key as drawn); 0xFFFFFFFF for a
// scene without one.
u32 FlameShown(CObjectsBase* scene) {
  const i32 item = scene ? scene->FindItemByName("flame") : -1;
  if (item < 0 || !scene->m_pModifiers || static_cast<u32>(item) >= scene->m_nModifierCount) return 0xFFFFFFFF;
  const C3DObjectModifier* animation = scene->m_pModifiers[item].m_apKinds[MODIFIER_VERTEX_TEXTURE];
  if (!animation || animation->m_nKeyCount == 0) return 0xFFFFFFFF;
  const ModifierPlayState& state = *animation->m_pState;
  const u32 key = state.nCurrentKey < animation->m_nKeyCount ? state.nCurrentKey : 0;
  return state.bReverse ? animation->m_nKeyCount - 1 - key : key;
}

// What makes a frame show something new: the items' animations (their pictures and moving
// vertices), their state words (shown, hidden, found) and texts (a counter's number, a caption's
// line), the scrolling textures of the screen effects, particles in flight and the letters the
// text popup has revealed, hashed over every object. Moves, turns, scales and fades of items
// change only their matrices and colours, which a frame sends anyway: a frame that shows only
// those is unchanged. A frame whose signature differs from the frame before's shows something
// new, and so does the frame after it: a change a script makes after the frame's draw (a timer
// setting a counter) is laid out and sent by the next frame's.
u64 ShownSignature(CSeekwellWorld* world) {
  u64 hash = 0xCBF29CE484222325ull;
  auto mix = [&hash](u64 value) { hash = (hash ^ value) * 0x100000001B3ull; };
  CObjectsManager* objects = world->m_pObjectsManager;
  for (u32 i = 0; objects && i < objects->m_nObjectCount; ++i) {
    const CObjectsBase* object = objects->GetObject(i);
    if (!object) continue;
    for (u32 item = 0; item < object->m_nElementCount; ++item) {
      const ElementInfo* e = const_cast<CObjectsBase*>(object)->GetElement(item);
      mix(e->m_nState);
      mix(e->m_bHidden | e->m_bNoDraw << 1);
      // The texts on it: a counter's number (shown while it counts, its target once it stops),
      // a caption's line.
      if (e->m_pNumber) {
        mix(e->m_pNumber->m_nShown);
        mix(e->m_pNumber->m_nTarget);
      }
      if (e->m_pText) mix(e->m_pText->m_nCurrent);
    }
    for (u32 item = 0; object->m_pModifiers && item < object->m_nModifierCount; ++item) {
      for (const u32 kind : {MODIFIER_VERTEX_POSITION, MODIFIER_VERTEX_TEXTURE}) {
        const C3DObjectModifier* animation = object->m_pModifiers[item].m_apKinds[kind];
        if (!animation || !animation->m_pState) continue;
        const ModifierPlayState& state = *animation->m_pState;
        mix(state.nCurrentKey);
        mix(state.bReverse);
        // Moving vertices are placed between two keys.
        if (kind == MODIFIER_VERTEX_POSITION) mix(std::bit_cast<u32>(state.fTime));
      }
    }
    const CEffectManager* effects = object->m_pEffects;
    const u32 live = effects ? effects->GetEffectCount() : 0;
    for (u32 handle = 1, found = 0; found < live && handle <= 0x10000; ++handle) {
      const CScreenEffect* effect = effects->GetEffect(handle);
      if (!effect) continue;
      ++found;
      if (const auto* scroll = dynamic_cast<const CEffectScroll*>(effect)) {
        mix(std::bit_cast<u32>(scroll->m_vOffset[0]));
        mix(std::bit_cast<u32>(scroll->m_vOffset[1]));
      }
    }
  }
  if (world->m_pParticules && world->m_pParticules->ParticleCount() > 0) mix(static_cast<u64>(g_walk.frames));
  if (const auto* popups = dynamic_cast<const CPopupManager*>(world->m_pPopupManager)) {
    mix(reinterpret_cast<uintptr_t>(popups->m_szPage));
    mix(reinterpret_cast<uintptr_t>(popups->m_pReveal));
  }
  return hash;
}

std::string WhereItIs(CSeekwellWorld* world) {
  const CObjectsBase* level = world->m_pObjectsManager->m_pCurrentLevel;
  return "world state " + std::to_string(world->m_nWorldState) + ", current level " +
         (level && level->m_szName ? level->m_szName : "none");
}

void StartPhase(Phase phase) {
  g_walk.phase = phase;
  g_walk.phaseFrames = 0;
}

void NextScene() {
  ++g_walk.next;
  g_walk.requested = false;
  StartPhase(g_walk.next < g_walk.scenes.size() ? Phase::Entering : Phase::Done);
}

// One frame of the walk, after the frame's end has been timed.
void Walk(CSeekwellWorld* world, f64 cpu, f64 processCpu, f64 wall, size_t draws, u64 allocations,
          const DeviceCalls& deviceCalls) {
  CObjectsManager* objects = world->m_pObjectsManager;
  ++g_walk.phaseFrames;
  switch (g_walk.phase) {
    case Phase::Listing:
      if (world->m_nWorldState != WORLD_STATE_GAME || !objects || !objects->m_pCurrentLevel) return;
      g_walk.scenes = ListScenes(objects);
      StartPhase(g_walk.scenes.empty() ? Phase::Done : Phase::Entering);
      return;
    case Phase::Entering: {
      SceneFrames& scene = g_walk.scenes[g_walk.next];
      const bool menuShown = ShownMenu(world) != nullptr;
      // Leaving the title screen is the player's walk into the game: the other scenes follow it.
      if (menuShown && scene.index != objects->m_nStartLevel) return StartPhase(Phase::IntoGame);
      if (ShownAtRest(world, scene.index)) return StartPhase(Phase::Settling);
      if (!g_walk.requested && world->m_nWorldState == WORLD_STATE_GAME && world->IsTransitionIdle()) {
        objects->RequestLevelChange(static_cast<i32>(scene.index), -1, 0);
        g_walk.requested = true;
      }
      if (g_walk.phaseFrames >= kEnterFrames) {
        scene.error = "not entered after " + std::to_string(kEnterFrames) + " frames (" + WhereItIs(world) + ")";
        NextScene();
      }
      return;
    }
    case Phase::IntoGame: {
      // The title screen takes the player's clicks once it has faded in.
      const bool atRest = world->m_nWorldState == WORLD_STATE_GAME && world->IsTransitionIdle();
      if (ShownMenu(world)) {
        if (atRest) WalkIntoTheGame(world, g_walk.window, &g_walk.menu);
      } else if (atRest) {
        StartPhase(Phase::Entering);
      }
      if (g_walk.phase == Phase::IntoGame && g_walk.phaseFrames >= kEnterFrames) {
        g_walk.scenes[g_walk.next].error = "the title screen led nowhere (" + WhereItIs(world) + ")";
        StartPhase(Phase::Done);
      }
      return;
    }
    case Phase::Settling:
      // A scene measured alone is seen as a player sees it: its welcome closed (Escape).
      if (!g_walk.only.empty() && g_walk.phaseFrames == 1) InjectKey(g_walk.window, VK_ESCAPE);
      g_walk.flameShown = FlameShown(objects->m_pCurrentLevel);
      {
        const u64 shown = ShownSignature(world);
        g_walk.shownMoved = shown != g_walk.shown;
        g_walk.shown = shown;
      }
      if (g_walk.phaseFrames < kSettleFrames) return;
      StartPhase(Phase::Measuring);
      g_walk.measureStart = Clock::now();
      return;
    case Phase::Measuring: {
      SceneFrames& scene = g_walk.scenes[g_walk.next];
      scene.cpu.push_back(cpu);
      scene.processCpu.push_back(processCpu);
      scene.wall.push_back(wall);
      scene.allocations.push_back(allocations);
      scene.deviceCalls.push_back(deviceCalls);
      scene.logged.push_back(g_walk.device && deviceCalls.all > 0);
      const u32 flame = FlameShown(objects->m_pCurrentLevel);
      scene.flameMoved.push_back(flame != g_walk.flameShown);
      g_walk.flameShown = flame;
      const u64 shown = ShownSignature(world);
      const bool moved = shown != g_walk.shown;
      scene.shownChanged.push_back(moved || g_walk.shownMoved);
      g_walk.shown = shown;
      g_walk.shownMoved = moved;
      // The recording run counts device calls over the first half, allocations over the second.
      if (g_walk.device && static_cast<int>(scene.cpu.size()) == kHeadlessFrames / 2)
        D3D9SetCallRecording(g_walk.device, false);
      scene.draws = draws;
      if (!ShownAtRest(world, scene.index)) {
        scene.error = "left after " + std::to_string(scene.cpu.size()) + " frames (" + WhereItIs(world) + ")";
        return NextScene();
      }
      const bool full = g_walk.headless ? static_cast<int>(scene.cpu.size()) >= kHeadlessFrames
                                        : std::chrono::duration<f64>(Clock::now() - g_walk.measureStart).count() >= kShownSeconds ||
                                              static_cast<int>(scene.cpu.size()) >= kShownFramesLimit;
      if (full) NextScene();
      return;
    }
    case Phase::Done:
      return;
  }
}

// The frame's call log, read and emptied; the frame before's lines are kept to compare with.
DeviceCalls ReadCallLog(IDirect3DDevice9* device) {
  static std::vector<std::string> before;
  std::vector<std::string> lines = D3D9RecordedCalls(device);
  D3D9ClearRecordedCalls(device);
  std::sort(lines.begin(), lines.end());
  DeviceCalls calls;
  calls.all = lines.size();
  std::vector<std::string> unlike;
  std::set_difference(lines.begin(), lines.end(), before.begin(), before.end(), std::back_inserter(unlike));
  calls.unlikeBefore = unlike.size();
  calls.stateBlocks = static_cast<u64>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("BeginStateBlock");
  }));
  before = std::move(lines);
  return calls;
}

// After each presented frame: times it, then walks on; the run closes once every scene is done.
void Frame(size_t draws) {
  const f64 cpuEnd = ThreadCpuSeconds();
  const f64 processCpuEnd = ProcessCpuSeconds();
  const Clock::time_point wallEnd = Clock::now();
  const u64 allocations = g_allocations - g_walk.allocationMark;
  const f64 cpu = cpuEnd - g_walk.cpuMark;
  const f64 processCpu = processCpuEnd - g_walk.processCpuMark;
  const f64 wall = std::chrono::duration<f64>(wallEnd - g_walk.wallMark).count();
  g_walk.wallMark = wallEnd;
  DeviceCalls deviceCalls;
  if (g_walk.device) {
    deviceCalls = ReadCallLog(g_walk.device);
    deviceCalls.vertexUploads = g_walk.deviceBlock->m_nVertexBufferWrites - g_walk.vertexUploadMark;
    deviceCalls.indexUploads = g_walk.deviceBlock->m_nIndexBufferWrites - g_walk.indexUploadMark;
  }
  CSeekwellWorld* world = WorldOf(g_walk.window);
  // Frames drawn inside a load step are no frames of a scene.
  if (world && !world->SharedEx()->m_bBusy) {
    ++g_walk.frames;
    LeaveTheMenu(g_walk.window, &g_walk.menu);
    // The splash screens are skipped at once, as a player in a hurry does.
    if (world->m_nWorldState == WORLD_STATE_SPLASH) world->Skip();
    if (world->m_pObjectsManager) Walk(world, cpu, processCpu, wall, draws, allocations, deviceCalls);
    if (g_walk.phase == Phase::Done || g_walk.frames == kRunFramesLimit) PostMessageW(g_walk.window, WM_CLOSE, 0, 0);
  }
  // The walk's own work is no part of the next frame.
  g_walk.allocationMark = g_allocations;
  if (g_walk.deviceBlock) {
    g_walk.vertexUploadMark = g_walk.deviceBlock->m_nVertexBufferWrites;
    g_walk.indexUploadMark = g_walk.deviceBlock->m_nIndexBufferWrites;
  }
  g_walk.cpuMark = ThreadCpuSeconds();
  g_walk.processCpuMark = ProcessCpuSeconds();
}

// The renderer with the walk after each frame; the headless one counts the frame's draws first.
template <class Engine>
class WalkProbe : public Engine {
 public:
  using Engine::Engine;
  i32 Load(HWND__* window) override {
    g_walk.window = window;
    return Engine::Load(window);
  }
  i32 EndScene() override {
    size_t draws = 0;
    if constexpr (std::is_same_v<Engine, C3DEngineNULL>) draws = DeviceNULL(this->m_pSharedInfos)->drawLog.size();
    const i32 result = Engine::EndScene();
    // A display-mode change makes the window anew.
    if (this->m_pSharedInfos->m_hWnd) g_walk.window = this->m_pSharedInfos->m_hWnd;
    if constexpr (std::is_same_v<Engine, C3DEngineDX90>) {
      if (g_walk.renderer == Renderer::Recording) {
        g_walk.device = this->m_device.m_pDevice;
        g_walk.deviceBlock = &this->m_device;
        // The log's own lines would count as the frames' allocations.
        if (!g_walk.callLog) D3D9SetCallRecording(g_walk.device, false);
      }
    }
    Frame(draws);
    return result;
  }
};
using HeadlessProbe = WalkProbe<C3DEngineNULL>;
using DisplayProbe = WalkProbe<C3DEngineDX90>;

// The headless renderer under its own name ("NULL"), the default one as the program registers it.
i32 RegisterHeadless(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_rendererDescriptorNULL,
                         [](CSharedInfos* s) -> CModuleObject* { return new HeadlessProbe(s); });
}
i32 RegisterDisplay(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[RENDERER_DX9],
                         [](CSharedInfos* s) -> CModuleObject* { return new DisplayProbe(s); });
}
constexpr ModuleRegistrar kHeadless[] = {RegisterHeadless, RegisterModuleAudioDX81, RegisterModuleNetworkOS};
constexpr ModuleRegistrar kDisplay[] = {RegisterDisplay, RegisterModuleAudioDX81, RegisterModuleNetworkOS};

// One run of the game from its first start (no player, no options: a fresh user folder) through
// every scene, or only the scene named `only`. The error is empty when the game ran and closed
// normally.
std::vector<SceneFrames> RunThroughScenes(Renderer renderer, const std::string& only, std::string* error,
                                          bool callLog = true) {
  const bool headless = renderer != Renderer::Display;
  const std::filesystem::path user = std::filesystem::temp_directory_path() / "seekwell-scene-bench";
  std::filesystem::remove_all(user);
  setenv("APPDATA", user.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SEEKWELL_NO_GAMMA", "1", 1);
  if (renderer == Renderer::Headless) setenv("SEEKWELL_RENDERER", "NULL", 1);
  else unsetenv("SEEKWELL_RENDERER");
  const std::string previous = std::filesystem::current_path().string();
  if (chdir(std::filesystem::path(SEEKWELL_SAMPLE_DATA).parent_path().c_str()) != 0) {
    *error = "the sample data set is not built";
    return {};
  }
  if (headless) PlatformFake::Install();
  else PlatformSetBackend(nullptr);
  D3D9UseRecordingBackEnd(renderer == Renderer::Recording);
  g_walk = SceneWalk{};
  g_walk.headless = headless;
  g_walk.renderer = renderer;
  g_walk.only = only;
  g_walk.callLog = callLog;
  g_walk.allocationMark = g_allocations;
  g_walk.cpuMark = ThreadCpuSeconds();
  g_walk.processCpuMark = ProcessCpuSeconds();
  g_walk.wallMark = Clock::now();
  StartupData startup = BuiltinStartupData();
  startup.registrars = renderer == Renderer::Headless ? std::span<const ModuleRegistrar>(kHeadless)
                                                       : std::span<const ModuleRegistrar>(kDisplay);
  std::u16string commandLine = u"bench";  // not empty: no single-instance check
  const int result = RunGame(startup, reinterpret_cast<HINSTANCE>(1), nullptr, commandLine.data(), SW_SHOWDEFAULT);
  g_walk.device = nullptr;
  g_walk.deviceBlock = nullptr;
  D3D9UseRecordingBackEnd(false);
  if (headless) PlatformFake::Uninstall();
  if (chdir(previous.c_str()) != 0) std::perror("chdir");
  std::filesystem::remove_all(user);
  if (result != 0) *error = "the game ended on a failure (see Seekwell.log beside the data folder)";
  else if (g_walk.scenes.empty()) *error = "the game never showed a scene";
  // The scenes the run did not get to.
  for (size_t i = g_walk.next; i < g_walk.scenes.size(); ++i)
    if (g_walk.scenes[i].error.empty() && g_walk.scenes[i].cpu.empty())
      g_walk.scenes[i].error = "not reached: the run ended after " + std::to_string(g_walk.frames) + " frames";
  return g_walk.scenes;
}

// A run that ended before any scene: one row that says why. True when it did.
bool RegisterFailedRun(const std::string& run, const std::vector<SceneFrames>& scenes, const std::string& error) {
  if (error.empty() || !scenes.empty()) return false;
  benchmark::RegisterBenchmark(("SceneFrame/" + run).c_str(), [error](benchmark::State& state) {
    for (auto _ : state) state.SkipWithError(error.c_str());
  })->Iterations(1);
  return true;
}

// One row per scene; each iteration is one frame measured in the run.
void RegisterRows(const std::string& run, bool headless, const std::vector<SceneFrames>& scenes,
                  const std::string& error) {
  if (RegisterFailedRun(run, scenes, error)) return;
  for (const SceneFrames& scene : scenes) {
    auto row = [scene, headless](benchmark::State& state) {
      size_t frame = 0;
      for (auto _ : state) {
        if (scene.cpu.empty()) {
          state.SkipWithError(scene.error.c_str());
          break;
        }
        state.SetIterationTime(headless ? scene.cpu[frame] : scene.wall[frame]);
        ++frame;
      }
      if (scene.cpu.empty()) return;
      f64 cpu = 0.0, processCpu = 0.0, wall = 0.0, worst = 0.0;
      for (size_t i = 0; i < scene.cpu.size(); ++i) {
        cpu += scene.cpu[i];
        processCpu += scene.processCpu[i];
        wall += scene.wall[i];
        worst = std::max(worst, scene.cpu[i]);
      }
      const f64 frames = static_cast<f64>(scene.cpu.size());
      state.counters["cpu_ms"] = 1e3 * cpu / frames;
      state.counters["all_threads_cpu_ms"] = 1e3 * processCpu / frames;
      std::vector<f64> sorted = scene.cpu;
      std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
      state.counters["median_cpu_ms"] = 1e3 * sorted[sorted.size() / 2];
      state.counters["worst_cpu_ms"] = 1e3 * worst;
      if (headless) state.counters["draws"] = static_cast<f64>(scene.draws);
      else state.counters["fps"] = static_cast<f64>(scene.wall.size()) / wall;
      if (!scene.error.empty()) state.SetLabel(scene.error);
    };
    const int frames = scene.cpu.empty() ? 1 : static_cast<int>(scene.cpu.size());
    benchmark::RegisterBenchmark(("SceneFrame/" + run + "/" + scene.name).c_str(), row)
        ->UseManualTime()
        ->Iterations(frames)
        ->Unit(headless ? benchmark::kMicrosecond : benchmark::kMillisecond);
  }
}

// Gives the frames' times as the row's iterations; with none, the row is skipped with why.
// Whether there were frames.
bool ReplayFrames(benchmark::State& state, const std::vector<f64>& cpu, const std::string& why) {
  size_t frame = 0;
  for (auto _ : state) {
    if (cpu.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
    state.SetIterationTime(cpu[frame++]);
  }
  return !cpu.empty();
}

// A row whose iterations are the times of `frames` frames (one, skipped, without any).
template <class Row>
void RegisterFrameRow(const std::string& name, size_t frames, Row row) {
  benchmark::RegisterBenchmark(name.c_str(), row)
      ->UseManualTime()
      ->Iterations(frames == 0 ? 1 : static_cast<int>(frames))
      ->Unit(benchmark::kMicrosecond);
}

// The study's frames of one kind (the flame moved or not): their times, allocations and
// device calls. The recording run takes times and allocations from the frames without the call
// log, device calls from those with it.
void RegisterStudyRows(const std::string& run, bool recording, const std::vector<SceneFrames>& scenes,
                       const std::string& error) {
  const SceneFrames* study = scenes.empty() ? nullptr : &scenes.front();
  for (const bool moved : {false, true}) {
    const std::string name = "SceneFrame/" + run + (moved ? "/flame_moves" : "/unchanged");
    std::vector<f64> cpu;
    f64 allocations = 0.0, calls = 0.0, unlike = 0.0, blocks = 0.0, logged = 0.0;
    f64 vertexUploads = 0.0, indexUploads = 0.0, frames = 0.0;
    u64 allocating = 0;
    for (size_t i = 0; study && i < study->cpu.size(); ++i) {
      if ((study->flameMoved[i] != 0) != moved) continue;
      vertexUploads += static_cast<f64>(study->deviceCalls[i].vertexUploads);
      indexUploads += static_cast<f64>(study->deviceCalls[i].indexUploads);
      ++frames;
      if (recording && study->logged[i]) {
        calls += static_cast<f64>(study->deviceCalls[i].all);
        unlike += static_cast<f64>(study->deviceCalls[i].unlikeBefore);
        blocks += static_cast<f64>(study->deviceCalls[i].stateBlocks);
        ++logged;
        continue;
      }
      cpu.push_back(study->cpu[i]);
      allocations += static_cast<f64>(study->allocations[i]);
      allocating += study->allocations[i] > 0;
    }
    std::string why = !error.empty() ? error : !study ? "the study was not found" : study->error;
    if (cpu.empty() && why.empty()) why = "no such frame";
    auto row = [=](benchmark::State& state) {
      if (!ReplayFrames(state, cpu, why)) return;
      state.counters["frames"] = static_cast<f64>(cpu.size());
      state.counters["allocs_per_frame"] = allocations / static_cast<f64>(cpu.size());
      state.counters["allocating_frames"] = static_cast<f64>(allocating);
      if (recording && logged > 0.0) {
        state.counters["device_calls_per_frame"] = calls / logged;
        state.counters["calls_unlike_before_per_frame"] = unlike / logged;
        state.counters["state_blocks_per_frame"] = blocks / logged;
      }
      if (recording) {
        state.counters["vertex_uploads_per_frame"] = vertexUploads / frames;
        state.counters["index_uploads_per_frame"] = indexUploads / frames;
      }
      if (!why.empty()) state.SetLabel(why);
    };
    RegisterFrameRow(name, cpu.size(), row);
  }
}

// One row per scene: what its frames that show nothing new cost (see ShownSignature).
void RegisterUnchangedRows(const std::string& run, const std::vector<SceneFrames>& scenes, const std::string& error) {
  if (RegisterFailedRun(run, scenes, error)) return;
  // What the frames of one kind (unchanged, changed) cost together.
  struct Kind {
    std::vector<f64> cpu;
    f64 allocations = 0.0, vertexUploads = 0.0, indexUploads = 0.0;
    u64 allocating = 0;
  };
  for (const SceneFrames& scene : scenes) {
    Kind kinds[2];  // unchanged, changed
    for (size_t i = 0; i < scene.cpu.size(); ++i) {
      Kind& kind = kinds[scene.shownChanged[i] ? 1 : 0];
      kind.cpu.push_back(scene.cpu[i]);
      kind.allocations += static_cast<f64>(scene.allocations[i]);
      kind.allocating += scene.allocations[i] > 0;
      kind.vertexUploads += static_cast<f64>(scene.deviceCalls[i].vertexUploads);
      kind.indexUploads += static_cast<f64>(scene.deviceCalls[i].indexUploads);
    }
    // A scene where something moves on every frame (water scrolling) has no unchanged frame:
    // its row replays its changed frames and says so.
    const bool allChanged = kinds[0].cpu.empty() && !kinds[1].cpu.empty();
    const Kind& timed = kinds[allChanged ? 1 : 0];
    std::string why = scene.error;
    if (timed.cpu.empty() && why.empty()) why = "no frame was measured";
    if (allChanged && why.empty()) why = "every frame shows something new";
    auto row = [=](benchmark::State& state) {
      if (!ReplayFrames(state, timed.cpu, why)) return;
      state.counters["unchanged_frames"] = static_cast<f64>(kinds[0].cpu.size());
      state.counters["changed_frames"] = static_cast<f64>(kinds[1].cpu.size());
      const char* const names[2] = {"unchanged", "changed"};
      for (int k = 0; k < 2; ++k) {
        const f64 frames = static_cast<f64>(kinds[k].cpu.size());
        if (frames == 0.0) continue;
        const std::string per = std::string("_per_") + names[k] + "_frame";
        state.counters["allocs" + per] = kinds[k].allocations / frames;
        state.counters["allocating_" + std::string(names[k]) + "_frames"] = static_cast<f64>(kinds[k].allocating);
        state.counters["vertex_uploads" + per] = kinds[k].vertexUploads / frames;
        state.counters["index_uploads" + per] = kinds[k].indexUploads / frames;
      }
      if (!why.empty()) state.SetLabel(why);
    };
    RegisterFrameRow("SceneFrame/" + run + "/" + scene.name, timed.cpu.size(), row);
  }
}

}  // namespace

int main(int argc, char** argv) {
  t_countAllocations = true;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::string filter = benchmark::GetBenchmarkFilter();
  const std::initializer_list<const char*> runs = {"Headless", "DefaultRenderer", "StudyNull", "StudyRecording",
                                                   "RoomsRecording"};
  // A run is started unless the filter names only others.
  auto wanted = [&](const char* run) {
    if (filter.find(run) != std::string::npos) return true;
    for (const char* other : runs)
      if (filter.find(other) != std::string::npos) return false;
    return true;
  };
  if (wanted("Headless")) {
    std::string error;
    const std::vector<SceneFrames> scenes = RunThroughScenes(Renderer::Headless, "", &error);
    RegisterRows("Headless", true, scenes, error);
  }
  if (wanted("DefaultRenderer")) {
    std::string error;
    std::vector<SceneFrames> scenes;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) error = "no display: run under xvfb-run";
    else scenes = RunThroughScenes(Renderer::Display, "", &error);
    RegisterRows("DefaultRenderer", false, scenes, error);
  }
  if (wanted("StudyNull")) {
    std::string error;
    const std::vector<SceneFrames> scenes = RunThroughScenes(Renderer::Headless, "study", &error);
    RegisterStudyRows("StudyNull", false, scenes, error);
  }
  if (wanted("StudyRecording")) {
    std::string error;
    const std::vector<SceneFrames> scenes = RunThroughScenes(Renderer::Recording, "study", &error);
    RegisterStudyRows("StudyRecording", true, scenes, error);
  }
  if (wanted("RoomsRecording")) {
    std::string error;
    const std::vector<SceneFrames> scenes = RunThroughScenes(Renderer::Recording, "", &error, false);
    RegisterUnchangedRows("RoomsRecording", scenes, error);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
