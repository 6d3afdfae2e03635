// The sample game started as the program starts it (built-in parameters, the sample data set of
// the build), until its first scene runs: once headless, where the draws of each frame can be
// read, and once through the default renderer on a real window, whose first scene is kept as a
// picture: build-test/artifacts/first_scene.png (the tests run in build-test/tests).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "ObjectsBase.h"
#include "ObjectsManager.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_GL/3DEngine_GL.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_GL/GlFixture.h"
#include "OrvaneAudio/RegisterModuleAudioDX81.h"
#include "OrvaneNetwork/RegisterModuleNetworkOS.h"
#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/RegisterModules.h"
#include "SeekData/ImageWriter.h"
#include "SeekData/ScenePainter.h"
#include "SeekwellWorld.h"
#include "SharedInfosEx.h"
#include "WinMain.h"
#include "tools/TestFolder.h"

namespace {

// Frames a run may take to reach its first scene before the test gives up on it.
constexpr int kFrameLimit = 2000;
// Frames drawn in the scene before the window is closed: the headless run stays long enough
// for the candle's flame to show a few of its frames (three frame units each, at 60 frames a
// second of the fake clock).
constexpr int kSceneFrames = 3;
constexpr int kHeadlessSceneFrames = 24;
// The flame's quad in the study's render mesh: item 4, its first corner.
constexpr u32 kFlameCorner = 4 * 4;

// What a run saw, frame by frame; the renderers are made by plain factories, so it lives here.
struct SampleRun {
  HWND window = nullptr;
  int frames = 0;
  int sceneFrames = 0;
  u32 lastState = 0;
  size_t sceneDraws = 0;          // draws of the last scene frame (headless)
  size_t texturedSceneDraws = 0;  // of which with a texture
  std::set<f32> flameFrames;      // left edges of the flame's texture frames seen (headless)
  int sceneFramesWanted = kSceneFrames;
  DrawnImage picture;             // the last scene frame (real renderer)
};
SampleRun g_run;

CSeekwellWorld* WorldOf(HWND window) {
  return static_cast<CSeekwellWorld*>(static_cast<CWorld*>(GetPropW(window, u"pWorld")));
}

// After each presented frame: counts it, notes the world state, and closes the window a few
// frames after the game reached its scene (or when it never does).
template <class ReadScene>
void AfterFrame(HWND window, ReadScene readScene) {
  CSeekwellWorld* world = WorldOf(window);
  if (!world || world->SharedEx()->m_bBusy) return;  // frames drawn inside a load step
  ++g_run.frames;
  g_run.lastState = world->m_nWorldState;
  if (g_run.lastState == WORLD_STATE_GAME) {
    ++g_run.sceneFrames;
    readScene();
  }
  if (g_run.sceneFrames == g_run.sceneFramesWanted || g_run.frames == kFrameLimit) PostMessageW(window, WM_CLOSE, 0, 0);
}

class HeadlessProbe : public C3DEngineNULL {
 public:
  using C3DEngineNULL::C3DEngineNULL;
  i32 Load(HWND__* window) override {
    g_run.window = window;
    return C3DEngineNULL::Load(window);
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
    });
    return C3DEngineNULL::EndScene();
  }
};

// The default renderer as the program makes it, reading each scene frame back before it is
// presented.
class PictureProbe : public C3DEngine_GL {
 public:
  using C3DEngine_GL::C3DEngine_GL;
  i32 Load(HWND__* window) override {
    g_run.window = window;
    return C3DEngine_GL::Load(window);
  }
  i32 EndScene() override {
    AfterFrame(g_run.window, [&] { g_run.picture = ReadFrame(); });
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

// The headless renderer under its own name, which the run selects as "NULL".
i32 RegisterHeadlessProbe(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_rendererDescriptorNULL,
                         [](CSharedInfos* s) -> CModuleObject* { return new HeadlessProbe(s); });
}
// The default renderer, as the program registers it.
i32 RegisterPictureProbe(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[RENDERER_DX9],
                         [](CSharedInfos* s) -> CModuleObject* { return new PictureProbe(s); });
}
constexpr ModuleRegistrar kHeadless[] = {RegisterHeadlessProbe, RegisterModuleAudioDX81, RegisterModuleNetworkOS};
constexpr ModuleRegistrar kPicture[] = {RegisterPictureProbe, RegisterModuleAudioDX81, RegisterModuleNetworkOS};

class SampleGame : public testing::Test {
 protected:
  void SetUp() override {
    g_run = SampleRun{};
    ASSERT_TRUE(m_folder.IsValid());
    // The data folder of the build, entry by entry, so that the log and the player's files land
    // in the test's own folder.
    const std::filesystem::path data = m_folder.Path("Data_full_Win32");
    std::filesystem::create_directories(data);
    for (const auto& entry : std::filesystem::directory_iterator(SEEKWELL_SAMPLE_DATA))
      std::filesystem::create_symlink(entry.path(), data / entry.path().filename());
    setenv("APPDATA", m_folder.Path("user").c_str(), 1);
    m_previousDirectory = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(m_folder.Path("").c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
    unsetenv("APPDATA");
    unsetenv("SEEKWELL_RENDERER");
  }

  static int Run(std::span<const ModuleRegistrar> registrars) {
    StartupData startup = BuiltinStartupData();
    startup.registrars = registrars;
    std::u16string commandLine = u"sample";  // not empty: no single-instance check
    return RunGame(startup, reinterpret_cast<HINSTANCE>(1), nullptr, commandLine.data(), SW_SHOWDEFAULT);
  }

  TestFolder m_folder;
  std::string m_previousDirectory;
};

TEST_F(SampleGame, BootsHeadlessIntoItsFirstScene) {
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_run.sceneFramesWanted = kHeadlessSceneFrames;
  EXPECT_EQ(Run(kHeadless), 0);
  EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
  PlatformFake::Uninstall();
  EXPECT_EQ(g_run.lastState, WORLD_STATE_GAME) << "after " << g_run.frames << " frames";
  EXPECT_EQ(g_run.sceneFrames, kHeadlessSceneFrames);
  // The study's fourteen items, each with its picture.
  EXPECT_EQ(g_run.sceneDraws, 14u);
  EXPECT_EQ(g_run.texturedSceneDraws, 14u);
  // The candle burns: its animation, started with the model, steps through the flame's frames.
  EXPECT_GE(g_run.flameFrames.size(), 3u);
}

TEST_F(SampleGame, FirstSceneThroughTheDefaultRenderer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  unsetenv("SEEKWELL_RENDERER");  // the default one
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SEEKWELL_NO_GAMMA", "1", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "disabled:", 1);
  EXPECT_EQ(Run(kPicture), 0);
  PinOpenGLDriver();
  ASSERT_EQ(g_run.lastState, WORLD_STATE_GAME) << "after " << g_run.frames << " frames";
  ASSERT_GT(g_run.picture.width, 0u);
  const std::string artifacts = m_previousDirectory + "/../artifacts";
  std::filesystem::create_directories(artifacts);
  Bytes png;
  ASSERT_TRUE(EncodePNG(g_run.picture, PngOptions{}, &png));
  EXPECT_TRUE(WriteFileBytes(artifacts + "/first_scene.png", png));
  // The room fills the frame the right way up: where no item stands it shows the painted room
  // (the window's sky, the wallpaper, the panelling, the floor), and the watch lies on the table.
  const DrawnImage& frame = g_run.picture;
  DrawnImage room;
  ASSERT_TRUE(PaintScenePicture("room", frame.width, frame.height, &room));
  auto at = [&](const DrawnImage& image, f32 x, f32 y) {
    return image.At(static_cast<u32>(x * static_cast<f32>(image.width) / 1024.0f),
                    static_cast<u32>(y * static_cast<f32>(image.height) / 768.0f));
  };
  for (const auto& [x, y] : {std::pair{200.0f, 150.0f}, {900.0f, 120.0f}, {300.0f, 450.0f}, {512.0f, 700.0f}}) {
    for (u32 c = 0; c < 3; ++c) EXPECT_NEAR(at(frame, x, y)[c], at(room, x, y)[c], 12) << x << ", " << y << " channel " << c;
  }
  const u8* dial = at(frame, 789.0f, 440.0f);
  EXPECT_GT(std::min({dial[0], dial[1], dial[2]}), 170) << "the watch's white dial";
}

}  // namespace
