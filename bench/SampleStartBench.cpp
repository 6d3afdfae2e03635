// The time from the program's start to the first drawn frame of the sample game's first scene:
// built-in parameters, the sample data set of this build, the world's whole load sequence, the
// main script and the study's files, then the first frame drawn in the scene. The goal is under
// 0.5 s through the default renderer on the machine's software OpenGL (run under xvfb-run when
// there is no display); the headless renderer's row shows what the drawing itself costs.
//
// Each iteration is one run of the program's start in this process; the time is taken from the
// start to the end of that first scene frame, so closing the window is not counted.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Orvane3D/3DWorld.h"
#include "Orvane3D_GL/3DEngine_GL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneAudio/RegisterModuleAudioDX81.h"
#include "OrvaneNetwork/RegisterModuleNetworkOS.h"
#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/RegisterModules.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "WinMain.h"

namespace {

using Clock = std::chrono::steady_clock;

struct StartRun {
  HWND window = nullptr;
  Clock::time_point firstSceneFrame{};
  bool reached = false;
  int frames = 0;
};
StartRun g_start;

// After a presented frame: the first one in the running scene ends the measure and closes the
// window; a run that never gets there is closed after many frames.
void AfterFrame() {
  auto* world = static_cast<CSeekwellWorld*>(static_cast<CWorld*>(GetPropW(g_start.window, u"pWorld")));
  if (!world || world->SharedEx()->m_bBusy || g_start.reached) return;
  if (world->m_nWorldState == WORLD_STATE_GAME) {
    g_start.firstSceneFrame = Clock::now();
    g_start.reached = true;
  }
  if (g_start.reached || ++g_start.frames == 2000) PostMessageW(g_start.window, WM_CLOSE, 0, 0);
}

template <class Engine>
class StartProbe : public Engine {
 public:
  using Engine::Engine;
  i32 Load(HWND__* window) override {
    g_start.window = window;
    return Engine::Load(window);
  }
  i32 EndScene() override {
    const i32 result = Engine::EndScene();
    AfterFrame();
    return result;
  }
};

template <class Engine>
i32 RegisterProbe(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[RENDERER_DX9],
                         [](CSharedInfos* s) -> CModuleObject* { return new StartProbe<Engine>(s); });
}

template <class Engine>
void StartToFirstSceneFrame(benchmark::State& state) {
  static constexpr ModuleRegistrar kRegistrars[] = {RegisterProbe<Engine>, RegisterModuleAudioDX81,
                                                    RegisterModuleNetworkOS};
  // The data folder of the build; the player's files go to a folder of their own.
  const std::string previous = std::filesystem::current_path().string();
  const std::filesystem::path user = std::filesystem::temp_directory_path() / "seekwell-start-bench";
  setenv("APPDATA", user.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SEEKWELL_NO_GAMMA", "1", 1);
  if (chdir(std::filesystem::path(SEEKWELL_SAMPLE_DATA).parent_path().c_str()) != 0) {
    state.SkipWithError("the sample data set is not built");
    return;
  }
  for (auto _ : state) {
    // Each run starts on a fresh platform back end, as a new process would.
    PlatformSetBackend(nullptr);
    g_start = StartRun{};
    StartupData startup = BuiltinStartupData();
    startup.registrars = kRegistrars;
    std::u16string commandLine = u"bench";
    const Clock::time_point start = Clock::now();
    const int result = RunGame(startup, reinterpret_cast<HINSTANCE>(1), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    if (result != 0 || !g_start.reached) {
      state.SkipWithError(result != 0 ? "the sample game failed to start (see the log beside the data folder)"
                                      : "the sample game did not reach its first scene");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(g_start.firstSceneFrame - start).count());
  }
  if (chdir(previous.c_str()) != 0) std::perror("chdir");
  std::filesystem::remove_all(user);
}

BENCHMARK_TEMPLATE(StartToFirstSceneFrame, C3DEngine_GL)
    ->Name("StartToFirstSceneFrame/DefaultRenderer")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_TEMPLATE(StartToFirstSceneFrame, C3DEngineNULL)
    ->Name("StartToFirstSceneFrame/Headless")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
