// How the game ends when it is not quit from its menu: its display dies, another client destroys
// its window (an X protocol error), it is sent a termination signal while a scene script loops
// for ever, or there is no display at all. The sample game runs in a child process started
// through the program's own entry, on a virtual display of the test; it tells the test through a
// pipe once it plays its first scene (entered from its title screen as a player enters it).
// Whatever ends it, it saves first (its options file, absent until then, is written, and its
// profile holds the time played since) and ends with the status the end always had.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_DX90/3DEngine_DX90.h"
#include "OrvaneAudio/RegisterModuleAudioDX81.h"
#include "OrvaneNetwork/RegisterModuleNetworkOS.h"
#include "OrvanePlatform/ChildEnd.h"
#include "OrvanePlatform/VirtualDisplay.h"
#include "Seekwell/OtherXClient.h"
#include "OrvaneUtils/RegisterModules.h"
#include "Script/ScriptBaseKest.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "WinMain.h"
#include "Seekwell/SampleMenu.h"
#include "tools/SeekdataRun.h"
#include "tools/TestFolder.h"

namespace {

// The child's end of the pipe and the folder it plays in.
int g_toParent = -1;
std::string g_gameFolder;
// When set, the first scene counts as played only once the study's looping script ran.
bool g_waitForTheLoop = false;

// Scene frames the game plays before it tells the test.
constexpr int kGameEndSceneFrames = 10;

CSeekwellWorld* GameEndWorldOf(HWND window) {
  return static_cast<CSeekwellWorld*>(static_cast<CWorld*>(GetPropW(window, u"pWorld")));
}

bool LoopRan(CSeekwellWorld* world) {
  CObjectsBase* study = world->m_pObjectsManager ? world->m_pObjectsManager->GetObject(0) : nullptr;
  u32 runs = 0;
  return study && study->m_pScript && study->m_pScript->GetGlobalLong("loops", &runs) == 0 && runs > 0;
}

// The default renderer, telling the test once the game has played its first scene frames.
class ReadyProbe : public C3DEngineDX90 {
 public:
  using C3DEngineDX90::C3DEngineDX90;
  i32 Load(HWND__* window) override {
    m_window = window;
    return C3DEngineDX90::Load(window);
  }
  i32 EndScene() override {
    const i32 result = C3DEngineDX90::EndScene();
    CSeekwellWorld* world = GameEndWorldOf(m_window);
    if (m_told || !world || world->SharedEx()->m_bBusy || world->m_nWorldState != WORLD_STATE_GAME) return result;
    // The title screen is walked into the game as a player walks it; its frames are no scene's.
    if (ShownMenu(world)) {
      if (world->IsTransitionIdle()) WalkIntoTheGame(world, m_window, &m_walk);
      return result;
    }
    if (++m_frames >= kGameEndSceneFrames && (!g_waitForTheLoop || LoopRan(world))) {
      m_told = true;
      const char ready = 'r';
      if (write(g_toParent, &ready, 1) != 1) _exit(100);
    }
    return result;
  }

 private:
  HWND m_window = nullptr;
  MenuWalk m_walk;
  int m_frames = 0;
  bool m_told = false;
};

i32 RegisterReadyProbe(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[RENDERER_DX9],
                         [](CSharedInfos* s) -> CModuleObject* { return new ReadyProbe(s); });
}
constexpr ModuleRegistrar kProbe[] = {RegisterReadyProbe, RegisterModuleAudioDX81, RegisterModuleNetworkOS};

// The program's wWinMain on the sample data of the test's folder.
int PlayTheSample(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  if (chdir(g_gameFolder.c_str()) != 0) return 101;
  StartupData startup = BuiltinStartupData();
  startup.registrars = kProbe;
  std::u16string commandLine = u"sample";  // not empty: no single-instance check
  return RunGame(startup, instance, nullptr, commandLine.data(), SW_SHOWDEFAULT);
}

Bytes FileOrEmpty(const std::string& path) {
  Bytes bytes;
  if (!ReadFileBytes(path, &bytes)) bytes.clear();
  return bytes;
}

class GameEnd : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    const std::filesystem::path data = m_folder.Path("Data_full_Win32");
    std::filesystem::create_directories(data);
    for (const auto& entry : std::filesystem::directory_iterator(SEEKWELL_SAMPLE_DATA))
      std::filesystem::create_symlink(entry.path(), data / entry.path().filename());
  }

  // The study's script (the first scene) becomes the given source, in every packer of the data.
  void ReplaceTheStudysScript(const std::string& source) {
    const std::string unpacked = m_folder.Path("unpacked");
    ASSERT_EQ(Seekdata({"unpack", std::string(SEEKWELL_SAMPLE_DATA) + "/Seekwell_full_Win32.HD.pak", unpacked}).status, 0);
    m_folder.Write("unpacked/_raw.full.Win32/_object_0.0.script", BytesOf(source));
    for (const char* quality : {"HD", "MD", "SD"}) {
      const std::string pak = m_folder.Path(std::string("Data_full_Win32/Seekwell_full_Win32.") + quality + ".pak");
      std::filesystem::remove(pak);
      ASSERT_EQ(Seekdata({"pack", unpacked, pak}).status, 0);
    }
  }

  // Starts the game in a child process on the display (empty: none at all); its stderr goes to a
  // file of the folder.
  void Start(const std::string& displayName) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    g_gameFolder = m_folder.Path("");
    m_child = fork();
    ASSERT_GE(m_child, 0);
    if (m_child == 0) {
      close(channel[0]);
      g_toParent = channel[1];
      setenv("DISPLAY", displayName.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
      setenv("SEEKWELL_NO_GAMMA", "1", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
      setenv("DBUS_SYSTEM_BUS_ADDRESS", "disabled:", 1);
      setenv("APPDATA", m_folder.Path("user").c_str(), 1);
      const int log = open(m_folder.Path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (log < 0 || dup2(log, STDERR_FILENO) < 0) _exit(102);
      char program[] = "seekwell";
      char* argv[] = {program, nullptr};
      _exit(RunWinMain(1, argv, PlayTheSample));
    }
    close(channel[1]);
    m_fromChild = channel[0];
  }

  // Whether the game told that it plays its first scene within the limit; the profile as it is
  // then is kept.
  bool WaitUntilPlaying(std::chrono::seconds limit) {
    pollfd ready{m_fromChild, POLLIN, 0};
    char what = 0;
    const bool playing = poll(&ready, 1, static_cast<int>(limit.count() * 1000)) > 0 && read(m_fromChild, &what, 1) == 1 &&
                         what == 'r';
    m_profileWhilePlaying = FileOrEmpty(m_folder.Path(kProfile));
    return playing;
  }

  // The game saved at its end as at a quit: the options are written (also when a setting
  // changes), the profile holds more than while the game played.
  void ExpectSaved() {
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path(kOptions))) << "the options were not saved";
    const Bytes profile = FileOrEmpty(m_folder.Path(kProfile));
    EXPECT_FALSE(profile.empty()) << "no profile was saved";
    EXPECT_NE(profile, m_profileWhilePlaying) << "the profile was not saved at the end";
  }

  std::string Stderr() {
    Bytes text = FileOrEmpty(m_folder.Path("stderr.txt"));
    return std::string(text.begin(), text.end());
  }

  void TearDown() override {
    if (m_fromChild >= 0) close(m_fromChild);
    if (m_child > 0 && waitpid(m_child, nullptr, WNOHANG) == 0) {
      kill(m_child, SIGKILL);
      waitpid(m_child, nullptr, 0);
    }
  }

  static constexpr char kOptions[] = "user/Seekwell Seekwell/Seekwell.v3.options.sav";
  static constexpr char kProfile[] = "user/Seekwell Seekwell/Seekwell.v3.profile_full_0.sav";
  static constexpr auto kStartLimit = std::chrono::seconds(90);
  static constexpr auto kEndLimit = std::chrono::seconds(20);
  TestFolder m_folder;
  pid_t m_child = -1;
  int m_fromChild = -1;
  Bytes m_profileWhilePlaying;
};

TEST_F(GameEnd, ALostDisplaySavesAndEndsWith255) {
  VirtualDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb cannot be started";
  Start(display.Name());
  ASSERT_TRUE(WaitUntilPlaying(kStartLimit)) << Stderr();
  display.Kill();
  const Ending end = WaitForEnd(m_child, kEndLimit);
  ASSERT_TRUE(end.ended) << "the game outlived its display";
  ASSERT_TRUE(WIFEXITED(end.status)) << Stderr();
  EXPECT_EQ(WEXITSTATUS(end.status), 255);
  ExpectSaved();
  EXPECT_NE(Stderr().find("The connection to the display was lost.\n"), std::string::npos) << Stderr();
}

TEST_F(GameEnd, AWindowDestroyedByAnotherClientSavesAndEndsWith1) {
  VirtualDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb cannot be started";
  Start(display.Name());
  ASSERT_TRUE(WaitUntilPlaying(kStartLimit)) << Stderr();
  ASSERT_TRUE(DestroyWindowOfProcess(display.Name(), m_child)) << "the game's window was not found";
  const Ending end = WaitForEnd(m_child, kEndLimit);
  ASSERT_TRUE(end.ended) << "the game kept running";
  ASSERT_TRUE(WIFEXITED(end.status)) << Stderr();
  EXPECT_EQ(WEXITSTATUS(end.status), 1);
  ExpectSaved();
  // The first request that names the gone window fails (which one depends on the frame).
  EXPECT_NE(Stderr().find("X error: Bad"), std::string::npos) << Stderr();
  EXPECT_EQ(Stderr().find("X Error of failed request"), std::string::npos) << "Xlib's own handler ran\n" << Stderr();
}

// A scene script that loops for ever (here a timer's function) costs its call, which fails with
// the run budget's message in the log; the game plays on, and a termination signal saves and
// ends it as a quit does.
TEST_F(GameEnd, AnEndlessScriptLoopDoesNotFreezeTheGame) {
  VirtualDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb cannot be started";
  ReplaceTheStudysScript(
      "export var loops = 0;\n"
      "function OnStart() { onTimerFunction(\"Spin\", \"lamp_light\", \"single\", 0.1); return 1; }\n"
      "function Spin(light) { loops = loops + 1; while (1) { } return 1; }\n");
  g_waitForTheLoop = true;
  Start(display.Name());
  ASSERT_TRUE(WaitUntilPlaying(kStartLimit)) << "the game froze in the loop\n" << Stderr();
  kill(m_child, SIGTERM);
  const Ending end = WaitForEnd(m_child, kEndLimit);
  ASSERT_TRUE(end.ended) << "the termination signal did not end the game";
  ASSERT_TRUE(WIFEXITED(end.status)) << Stderr();
  EXPECT_EQ(WEXITSTATUS(end.status), 0);
  ExpectSaved();
  EXPECT_NE(Stderr().find("# Script \"Spin\" failed! (0x80000019) ERROR LINE 03: More than 1000000 steps in one call\n"),
            std::string::npos)
      << Stderr();
}

// Without a display that shows windows (an unreachable one, or none named), SDL would fall back
// to a driver that shows nothing and the game would play unseen: the start fails at its window.
TEST_F(GameEnd, WithoutADisplayTheStartFailsAtTheWindow) {
  for (const char* displayName : {":199", ""}) {
    SCOPED_TRACE(displayName);
    Start(displayName);
    const Ending end = WaitForEnd(m_child, std::chrono::seconds(60));
    ASSERT_TRUE(end.ended) << "the game ran without a display";
    ASSERT_TRUE(WIFEXITED(end.status)) << Stderr();
    EXPECT_EQ(WEXITSTATUS(end.status), 255);
    const std::string text = Stderr();
    EXPECT_NE(text.find("SDL video: no display can be opened (DISPLAY=\"" + std::string(displayName) + "\")"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Error (v3,052): An error occurred while loading.\n\nThe application will now exit.\n"),
              std::string::npos)
        << text;
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path(kProfile))) << "the game played";
    close(m_fromChild);
    m_fromChild = -1;
  }
}

}  // namespace
