// The time from the program's start to the first drawn frame of the sample game's first scene:
// built-in parameters, the sample data set of this build, the world's whole load sequence, the
// main script and the first scene's files, then the first frame drawn in the scene. The goal is
// under 0.5 s from exec through the default renderer on the machine's software OpenGL (run
// under xvfb-run when there is no display).
//
// The runs start as a new player who skips the splash screens: the data folder is the build's,
// entry by entry, without the splash screens' files, and the player's files go to a folder of
// their own.
//
// Rows:
// - FromExec/DefaultRenderer: the built program itself (build/bin/seekwell), from the exec to
//   the line its start log writes after the first scene frame (SEEKWELL_START_LOG): the
//   dynamic loading and the platform's start count too;
// - DefaultRenderer: the same start inside this process, through the renderer the program
//   selects by default (the DX9 renderer on the device layer's OpenGL back end);
// - OpenGLRenderer: the OpenGL renderer the program selects with SEEKWELL_RENDERER=GL;
// - Headless: the headless renderer, which shows what the drawing itself costs.
// Each iteration of an in-process row runs the program's start in this process; its time is
// taken from the start to the end of that first scene frame, so closing the window is not
// counted.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Orvane3D/3DWorld.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "Orvane3D_GL/3DEngine_GL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneAudio/RegisterModuleAudioDX81.h"
#include "OrvaneNetwork/RegisterModuleNetworkOS.h"
#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/RegisterModules.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "WinMain.h"

extern char** environ;

// Xlib's connection calls, declared here rather than through its header, whose macros would
// clash with the Windows-shaped names of the game.
extern "C" {
struct _XDisplay;
_XDisplay* XOpenDisplay(const char* name);
int XCloseDisplay(_XDisplay* display);
}

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The line the program's start log writes after its first scene frame.
constexpr char kSceneLine[] = "# FIRST SCENE FRAME";
// How long a started program may take to reach its first scene before the run gives up on it.
constexpr int kExecTimeoutMs = 60000;

// The folder every run starts in, one for each process, removed at the end: the data set
// without the splash screens, a link to the program, and the player's folder.
struct StartFolderOwner {
  fs::path root;
  StartFolderOwner() {
    const fs::path folder = fs::temp_directory_path() / ("seekwell-start-bench-" + std::to_string(getpid()));
    if (Fill(folder, SEEKWELL_SAMPLE_DATA)) root = folder;
    else Remove(folder);
  }
  ~StartFolderOwner() {
    if (!root.empty()) Remove(root);
  }
  static bool Fill(const fs::path& folder, const fs::path& data) {
    std::error_code error;
    if (!fs::is_directory(data) || !fs::create_directories(folder / "Data_full_Win32", error)) return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("splashscreen_") || name == "videos") continue;
      if (fs::create_symlink(entry.path(), folder / "Data_full_Win32" / name, error); error) return false;
    }
    // The program finds its data beside its own file: a hard link (or a copy) stands in this
    // folder.
    const fs::path program = data.parent_path() / "seekwell";
    fs::create_hard_link(program, folder / "seekwell", error);
    if (error) fs::copy_file(program, folder / "seekwell", error);
    return !error;
  }
  static void Remove(const fs::path& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
  }
};

// Empty when the data set is not built.
fs::path StartFolder() {
  static const StartFolderOwner owner;
  return owner.root;
}

// A virtual X server (xvfb-run) resets when its last client leaves and refuses connections while
// it does: a run started right after the previous one closed its display would now and then find
// none. A desktop always has clients; the benchmark holds a connection of its own for the whole
// process, so that no run starts into a reset. Nothing is held without a display.
struct DisplayHold {
  _XDisplay* display = XOpenDisplay(nullptr);
  ~DisplayHold() {
    if (display) XCloseDisplay(display);
  }
};

// The environment of every run; false when the data set is not built. The runs show no box: one
// that fails reports its error on stderr and ends, and the row reports the failure.
bool EnterStartFolder(benchmark::State& state, const char* renderer) {
  static const DisplayHold hold;
  const fs::path folder = StartFolder();
  if (folder.empty() || chdir(folder.c_str()) != 0) {
    state.SkipWithError("the sample data set is not built");
    return false;
  }
  setenv("APPDATA", (folder / "user").c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SEEKWELL_NO_GAMMA", "1", 1);
  setenv("SEEKWELL_NO_BOXES", "1", 1);
  setenv("SEEKWELL_RENDERER", renderer, 1);
  return true;
}

// The player's files of the previous run go: every run starts as a new player.
void ForgetPlayer() {
  std::error_code error;
  fs::remove_all(StartFolder() / "user", error);
}

// ---- In this process -------------------------------------------------------------------

struct StartRun {
  const ModuleDescriptor* renderer = nullptr;  // the record the row's renderer is registered with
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
    // A display-mode change makes the window anew.
    if (this->m_pSharedInfos->m_hWnd) g_start.window = this->m_pSharedInfos->m_hWnd;
    AfterFrame();
    return result;
  }
};

template <class Engine>
i32 RegisterProbe(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, g_start.renderer,
                         [](CSharedInfos* s) -> CModuleObject* { return new StartProbe<Engine>(s); });
}

// A row: the renderer's engine, the record it is registered with and the name that selects it.
template <class Engine>
void StartToFirstSceneFrame(benchmark::State& state, const ModuleDescriptor* descriptor, const char* renderer) {
  static constexpr ModuleRegistrar kRegistrars[] = {RegisterProbe<Engine>, RegisterModuleAudioDX81,
                                                    RegisterModuleNetworkOS};
  const std::string previous = fs::current_path().string();
  if (!EnterStartFolder(state, renderer)) return;
  for (auto _ : state) {
    ForgetPlayer();
    // Each run starts on a fresh platform back end, as a new process would.
    PlatformSetBackend(nullptr);
    g_start = StartRun{};
    g_start.renderer = descriptor;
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
  unsetenv("SEEKWELL_RENDERER");
  if (chdir(previous.c_str()) != 0) std::perror("chdir");
}

void DefaultRenderer(benchmark::State& state) {
  StartToFirstSceneFrame<C3DEngineDX90>(state, &g_aRendererDescriptors[RENDERER_DX9], "DX9");
}
void OpenGLRenderer(benchmark::State& state) {
  StartToFirstSceneFrame<C3DEngine_GL>(state, &g_aRendererDescriptors[RENDERER_GL], "GL");
}
void Headless(benchmark::State& state) { StartToFirstSceneFrame<C3DEngineNULL>(state, &g_rendererDescriptorNULL, "NULL"); }

BENCHMARK(DefaultRenderer)
    ->Name("StartToFirstSceneFrame/DefaultRenderer")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(OpenGLRenderer)
    ->Name("StartToFirstSceneFrame/OpenGLRenderer")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(Headless)
    ->Name("StartToFirstSceneFrame/Headless")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// ---- From exec -------------------------------------------------------------------------

// Reads the program's stderr until the scene line: true once it came, false when the program
// closed its stderr (it ended) or the time ran out.
bool WaitForSceneLine(int fd) {
  std::string pending;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kExecTimeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got <= 0) return false;
    pending.append(buffer, static_cast<size_t>(got));
    if (pending.find(kSceneLine) != std::string::npos) return true;
    // Only the last, unfinished line can still hold the start of the scene line.
    const size_t lineStart = pending.rfind('\n');
    if (lineStart != std::string::npos) pending.erase(0, lineStart + 1);
  }
}

// Asks the program to close, as a signal from the desktop would, and waits for it; a program
// that does not end within 10 s is killed.
void EndProgram(pid_t pid, int fd) {
  kill(pid, SIGINT);
  for (int waited = 0; waited < 1000; ++waited) {
    // Its stderr is drained so that it never blocks on a full pipe while it ends.
    char buffer[4096];
    while (read(fd, buffer, sizeof(buffer)) > 0) {
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// The program started: the build's, or the one SEEKWELL_BENCH_PROGRAM names (another build of
// it, to compare two in one session); either runs on this build's data set.
void FromExec(benchmark::State& state) {
  if (!EnterStartFolder(state, "")) return;
  std::string program = (StartFolder() / "seekwell").string();
  if (const char* other = std::getenv("SEEKWELL_BENCH_PROGRAM"); other && other[0]) {
    std::error_code error;
    fs::remove(program, error);
    fs::copy_file(other, program, error);
    if (error) {
      state.SkipWithError("SEEKWELL_BENCH_PROGRAM cannot be copied beside the data");
      return;
    }
  }
  setenv("SEEKWELL_START_LOG", "1", 1);
  for (auto _ : state) {
    ForgetPlayer();
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    close(pipeEnds[1]);
    const bool reached = spawned == 0 && WaitForSceneLine(pipeEnds[0]);
    const Clock::time_point end = Clock::now();
    posix_spawn_file_actions_destroy(&actions);
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    if (spawned == 0) EndProgram(pid, pipeEnds[0]);
    close(pipeEnds[0]);
    if (!reached) {
      state.SkipWithError(spawned != 0 ? "the program could not be started"
                                       : "the program did not reach its first scene (see the log beside its data)");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  unsetenv("SEEKWELL_START_LOG");
  unsetenv("SEEKWELL_RENDERER");
}

BENCHMARK(FromExec)
    ->Name("FromExec/DefaultRenderer")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
