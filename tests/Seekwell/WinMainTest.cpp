#include "WinMain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D/3DWorld.h"
#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/ResultCodes.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "SeekData/ConstructWriter.h"
#include "SeekData/FontWriter.h"
#include "SeekData/ObjectWriter.h"
#include "SeekData/PackerWriter.h"
#include "SeekData/StringsWriter.h"
#include "SeekData/ParamsWriter.h"
#include "Seekwell/OverlayPictures.h"
#include "tools/TestFolder.h"
#include "OrvanePlatform/ScopedEnv.h"

namespace {
// What the test renderer saw; the registrars are plain functions, so it lives here.
struct RendererProbe {
  HWND window = nullptr;
  u32 rendererId = 0;  // the id of the renderer the world selected
  bool failLoad = false;
  int closeAfterFrames = 3;
  int altEnterAfterFrames = 0;  // when set, Alt+Enter reaches the window after that frame
  std::vector<int64_t> frameTimesNs;
};
RendererProbe g_probe;

// The headless renderer, watched: the game's fonts and screenshot need real engine objects.
class ProbeEngine : public C3DEngineNULL {
 public:
  using C3DEngineNULL::C3DEngineNULL;
  i32 Load(HWND__* window) override {
    g_probe.window = window;
    g_probe.rendererId = m_pSharedInfos->m_module3D.pDescriptor->nId;
    return g_probe.failLoad ? ERR_DEVICE : C3DEngineNULL::Load(window);
  }
  // The world makes its window anew for a display-mode change and hands it over here.
  i32 ChangeDisplayMode(HWND__* window, u16, u16, u8, u8, u32) override {
    g_probe.window = window;
    return 0;
  }
  // Only the game's own frames count: frames drawn from inside a load show its progress.
  i32 EndScene() override {
    C3DEngineNULL::EndScene();
    auto* world = static_cast<CSeekwellWorld*>(static_cast<CWorld*>(GetPropW(g_probe.window, u"pWorld")));
    if (world && world->SharedEx()->m_bBusy) return 0;
    g_probe.frameTimesNs.push_back(PlatformFake::NowNs());
    if (static_cast<int>(g_probe.frameTimesNs.size()) == g_probe.altEnterAfterFrames)
      PostMessageW(g_probe.window, WM_SYSKEYDOWN, VK_RETURN, 1);
    if (static_cast<int>(g_probe.frameTimesNs.size()) == g_probe.closeAfterFrames)
      PostMessageW(g_probe.window, WM_CLOSE, 0, 0);
    return 0;
  }
};

i32 RegisterProbeRenderer(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[1],
                         [](CSharedInfos* s) -> CModuleObject* { return new ProbeEngine(s); });
}

constexpr ModuleRegistrar kProbeRegistrars[] = {RegisterProbeRenderer};

// Probes under the ids of the other renderers the environment can select.
i32 RegisterProbeGL(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_aRendererDescriptors[4],
                         [](CSharedInfos* s) -> CModuleObject* { return new ProbeEngine(s); });
}
i32 RegisterProbeNULL(CWorld* world) {
  return RegisterBackEnd(MODULE_3D, world->m_pSharedInfos, &g_rendererDescriptorNULL,
                         [](CSharedInfos* s) -> CModuleObject* { return new ProbeEngine(s); });
}
constexpr ModuleRegistrar kEveryProbe[] = {RegisterProbeRenderer, RegisterProbeGL, RegisterProbeNULL};
const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(1);
constexpr wchar kLoadError[] = u"An error occurred while loading.\n\nThe application will now exit.";

class EntryPoint : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformFake::Install();
    g_probe = RendererProbe{};
    ASSERT_TRUE(m_folder.IsValid());
    m_previousDirectory = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(m_folder.Path("").c_str()), 0);
    m_worldText = "\n[WORLD]\nWIDTH = 800\nHEIGHT = 600\nFRAME_TIMER = 0\nSLEEP_TIMER = 0\n";
    m_appText =
        "\n[PATH]\nAPP_NAME = Test\n[CAMERA]\nDEFAULT_WIN32_FULLSCREEN = 0\n"
        "[DESKTOP_FONT]\nMAIN_FONT_CHARSET_FILE_PATH = main.charset\nMAIN_FONT_CHARSET_TEXTURE_PATH = charset.%d.png\n"
        "[EXTRA_FONT]\nMAIN_FONT_GLYPH_TEXTURE_PATH = main.png\nMAIN_FONT_GLYPH_FILE_PATH = main.glyph\n"
        "[LOADING]\nLOADING_TEXTURE_PATH = textures/loading_1024x768.png\n";
  }
  void TearDown() override {
    EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
    PlatformFake::Uninstall();
  }

  // The glyph font the game loads as its main and extra font, drawn once from DejaVu Sans.
  static const std::pair<Bytes, Bytes>& GlyphFont() {
    static const std::pair<Bytes, Bytes> font = [] {
      std::pair<Bytes, Bytes> made;
      Bytes face;
      std::string error;
      EXPECT_TRUE(ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &face));
      EXPECT_TRUE(BuildGlyphFont(face, 30, 3, &made.first, &made.second, &error)) << error;
      return made;
    }();
    return font;
  }

  // The charset font the game makes its main font (one Latin-1 page), drawn once.
  static const std::pair<Bytes, Bytes>& CharsetFont() {
    static const std::pair<Bytes, Bytes> font = [] {
      std::pair<Bytes, Bytes> made;
      Bytes face;
      std::string error;
      std::vector<Bytes> pages;
      CharsetPageLayout latin;
      EXPECT_TRUE(ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &face));
      EXPECT_TRUE(ParseCharsetPage("ff:0-ff", &latin));
      EXPECT_TRUE(BuildCharsetFont(face, 30, 3, {latin}, &made.first, &pages, &error)) << error;
      if (!pages.empty()) made.second = pages[0];
      return made;
    }();
    return font;
  }

  // The English strings in the codes of the charset font (the identity on its one page).
  static Bytes Strings(const std::vector<std::u16string>& strings) {
    Bytes table;
    std::string error;
    EXPECT_TRUE(BuildStringTable(strings, SEEKDATA_STRINGS_WIDTH, &table, &error)) << error;
    return table;
  }
  static Bytes IdentitySymbols() {
    std::vector<u16> symbols(65536);
    for (u32 i = 0; i < symbols.size(); ++i) symbols[i] = static_cast<u16>(i);
    Bytes file;
    std::string error;
    EXPECT_TRUE(BuildSymbolTable(symbols, &file, &error)) << error;
    return file;
  }

  // One chapter opening one scene; the main script asks for no level, so the game idles.
  static Bytes Construction() {
    ConstructDescription construction;
    construction.signature = "Test";
    construction.chapters = {{1, 0}};
    construction.objects = {{513, 0, 0}};
    return WriteConstruction(construction);
  }

  void WritePacker(const std::string& quality) {
    ObjectDescription room;
    room.name = "room";
    room.chapters = {1};
    Bytes pak;
    // The game loads its external parameters from the main packer when there is no external one.
    std::vector<PackerEntry> entries = {{"credits.txt", BytesOf("hello")},
                             {"main.glyph", GlyphFont().first},
                             {"main.png", GlyphFont().second},
                             {"main.charset", CharsetFont().first},
                             {"charset.0.png", CharsetFont().second},
                             {"strings/_symbols.utf8.indexed.ucs2.raw", IdentitySymbols()},
                             {"strings/_strings.en.utf8.indexed.ucs2.raw", Strings({u"Menu", u"Test Game"})},
                             {"strings/_strings.en.commons.utf8.indexed.ucs2.raw", Strings({u"OK"})},
                             {"_raw.full.Win32/_main.script", BytesOf("function main() { return 1; }")},
                             {"_raw.full.Win32/_construct.raw", Construction()},
                             {"_raw.full.Win32/_object_0.raw", WriteObjectFile(room)},
                             {"Seekwell.External.ini", ScrambleParameterText("[EXTERNAL]\nKEY = 1\n")}};
    for (PackerEntry& picture : OverlayPictures()) entries.push_back(std::move(picture));
    for (PackerEntry& file : ShaderFiles()) entries.push_back(std::move(file));
    for (PackerEntry& entry : entries) {
      if (m_replaced.count(entry.name)) entry.data = m_replaced[entry.name];
    }
    ASSERT_TRUE(BuildPacker(std::move(entries), &pak));
    m_folder.Write("Data_full_Win32/Test_full_Win32" + quality + ".pak", pak);
  }

  // The packer with the entry replaced (and those replaced before).
  void ReplaceEntry(const std::string& name, const Bytes& data) {
    m_replaced[name] = data;
    WritePacker(".HD");
  }

  int Run(const wchar* commandLine = u"test",
          std::span<const ModuleRegistrar> registrars = kProbeRegistrars) {
    const StartupData startup{reinterpret_cast<const u8*>(m_worldText.data()), static_cast<u32>(m_worldText.size()),
                              reinterpret_cast<const u8*>(m_appText.data()), static_cast<u32>(m_appText.size()),
                              registrars};
    std::u16string line = commandLine;
    return RunGame(startup, kInstance, nullptr, line.data(), SW_SHOWDEFAULT);
  }

  static std::u16string OnlyBoxText() {
    const auto& boxes = PlatformFake::MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    return boxes.empty() ? std::u16string() : boxes.front().text;
  }

  TestFolder m_folder;
  // The player's files and the log stay in the test's folder.
  ScopedEnv m_appData{"APPDATA", m_folder.Path("user").c_str()};
  std::string m_previousDirectory;
  std::map<std::string, Bytes> m_replaced;
  std::string m_worldText;
  std::string m_appText;
};
}  // namespace

TEST_F(EntryPoint, RunsFramesAndShutsDownInOrder) {
  WritePacker(".HD");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
  EXPECT_EQ(g_probe.frameTimesNs.size(), 3u);
  const PlatformFake::NativeWindowState window = PlatformFake::Window(g_probe.window);
  EXPECT_FALSE(window.exists);
  EXPECT_EQ(window.titleUtf8, "Test Game");
  // The class was unregistered: registering it again works.
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"DHBBMJW_AP_k0";
  EXPECT_NE(RegisterClassW(&wc), 0);
  UnregisterClassW(u"DHBBMJW_AP_k0", nullptr);
}

TEST_F(EntryPoint, FrameTimerPacesFramesWithoutSleeping) {
  WritePacker(".HD");
  m_worldText = "\n[WORLD]\nFRAME_TIMER = 60\nSLEEP_TIMER = 10\n";
  g_probe.closeAfterFrames = 4;
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(g_probe.frameTimesNs.size(), 4u);
  for (size_t i = 1; i < g_probe.frameTimesNs.size(); ++i)
    EXPECT_EQ(g_probe.frameTimesNs[i] - g_probe.frameTimesNs[i - 1], 16'000'000) << i;
}

// Alt+Enter makes the window anew; the frame timer goes on on the new window.
TEST_F(EntryPoint, FrameTimerOutlivesADisplayModeChange) {
  WritePacker(".HD");
  m_worldText = "\n[WORLD]\nFRAME_TIMER = 60\n";
  g_probe.altEnterAfterFrames = 2;
  g_probe.closeAfterFrames = 5;
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(g_probe.frameTimesNs.size(), 5u);
  EXPECT_EQ(g_probe.frameTimesNs[4] - g_probe.frameTimesNs[3], 16'000'000);
}

TEST_F(EntryPoint, IdleLoopSleepsBetweenFrames) {
  WritePacker(".HD");
  m_worldText = "\n[WORLD]\nFRAME_TIMER = 0\nSLEEP_TIMER = 10\n";
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(g_probe.frameTimesNs.size(), 3u);
  EXPECT_EQ(g_probe.frameTimesNs[2] - g_probe.frameTimesNs[1], 10'000'000);
}

TEST_F(EntryPoint, MissingApplicationNameWarnsBeforeAnythingExists) {
  m_appText = "\n[PATH]\nAPP_NAME =\n";
  EXPECT_EQ(Run(), -1);
  ASSERT_EQ(PlatformFake::MessageBoxes().size(), 1u);
  EXPECT_EQ(PlatformFake::MessageBoxes()[0].caption, u"Warning (v3,052)");
  EXPECT_EQ(PlatformFake::MessageBoxes()[0].text, u"The Data path is unreachable.\n\nThe application will now exit.");
  EXPECT_EQ(PlatformFake::MessageBoxes()[0].type, MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
  EXPECT_EQ(g_probe.window, nullptr);
}

TEST_F(EntryPoint, MissingPackerShowsItsNameInTheErrorBox) {
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(OnlyBoxText(), std::u16string(kLoadError) + u"\n\n(Missing file: Data_full_Win32\\Test_full_Win32.HD.pak)");
  EXPECT_EQ(PlatformFake::MessageBoxes()[0].caption, u"Error (v3,052)");
  EXPECT_EQ(PlatformFake::MessageBoxes()[0].type, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// The log holds the player's folder paths: it is the player's own, private, in the game's folder
// (under APPDATA here), never beside the program. A link planted at that folder's place is
// refused: the lines then go to stderr only, with the reason.
TEST_F(EntryPoint, TheLogIsWrittenInThePlayersOwnFolder) {
  ScopedEnv startLog("SEEKWELL_START_LOG", "1");
  EXPECT_EQ(Run(), -1);
  const std::string log = m_folder.Path("user/Seekwell Test/Test.log");
  Bytes text;
  ASSERT_TRUE(ReadFileBytes(log, &text));
  EXPECT_EQ(std::string(text.begin(), text.end()).substr(0, 13), "# STARTED...\n");
  struct stat info {};
  ASSERT_EQ(stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(m_folder.Path("user/Seekwell Test").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(std::filesystem::exists(m_folder.Path("Test.log")));

  std::filesystem::remove_all(m_folder.Path("user/Seekwell Test"));
  std::filesystem::create_directories(m_folder.Path("elsewhere"));
  std::filesystem::create_symlink(m_folder.Path("elsewhere"), m_folder.Path("user/Seekwell Test"));
  PlatformFake::Install();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("# The log is not written! the folder \"" + m_folder.Path("user") +
                     "/Seekwell Test/\" is a symbolic link: not used\n# STARTED...\n"),
            std::string::npos)
      << err;
  EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path("elsewhere")));
}

// A FIFO named as the packer would block the start with no window: it is a missing file.
TEST_F(EntryPoint, APackerThatIsNoRegularFileIsAMissingFile) {
  std::filesystem::create_directories(m_folder.Path("Data_full_Win32"));
  ASSERT_EQ(mkfifo(m_folder.Path("Data_full_Win32/Test_full_Win32.HD.pak").c_str(), 0600), 0);
  alarm(60);  // a blocking open would hang: the alarm makes it a failure
  EXPECT_EQ(Run(), -1);
  alarm(0);
  EXPECT_EQ(OnlyBoxText(), std::u16string(kLoadError) + u"\n\n(Missing file: Data_full_Win32\\Test_full_Win32.HD.pak)");
}

TEST_F(EntryPoint, SmallScreensOpenTheLowerQualityPacker) {
  struct Case {
    int width, height;
    const char16_t* suffix;
  };
  for (const Case& c : {Case{512, 384, u".MD"}, Case{256, 192, u".SD"}}) {
    PlatformFake::Install();
    PlatformFake::SetScreenSize(c.width, c.height);
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(OnlyBoxText(), std::u16string(kLoadError) + u"\n\n(Missing file: Data_full_Win32\\Test_full_Win32" +
                                 c.suffix + u".pak)");
  }
}

TEST_F(EntryPoint, StartUpFailuresShowTheBoxAndExitWithMinusOne) {
  WritePacker(".HD");
  // No renderer registered: the platform check fails.
  EXPECT_EQ(Run(u"test", {}), -1);
  EXPECT_EQ(OnlyBoxText(), kLoadError);

  // The window class exists already.
  PlatformFake::Install();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"DHBBMJW_AP_k0";
  ASSERT_NE(RegisterClassW(&wc), 0);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(OnlyBoxText(), kLoadError);

  // The window cannot be created.
  PlatformFake::Install();
  PlatformFake::SetCreateWindowFails(true);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(OnlyBoxText(), kLoadError);

  // The renderer cannot open its device: the world is detached from the window before it is
  // released, so the window never reaches a released world.
  PlatformFake::Install();
  g_probe.failLoad = true;
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(OnlyBoxText(), kLoadError);
  ASSERT_NE(g_probe.window, nullptr);
  EXPECT_EQ(GetPropW(g_probe.window, u"pWorld"), nullptr);
  EXPECT_TRUE(g_probe.frameTimesNs.empty());
}

TEST_F(EntryPoint, AnotherInstanceIsBroughtToTheFrontOnlyWithAnEmptyCommandLine) {
  WritePacker(".HD");
  PlatformFake::AddOtherProcessWindow(u"DHBBMJW_AP_k0");
  EXPECT_EQ(Run(u""), -1);
  EXPECT_TRUE(PlatformFake::MessageBoxes().empty());
  EXPECT_FALSE(PlatformFake::RequestsToOtherProcess().empty());
  EXPECT_EQ(g_probe.window, nullptr);

  EXPECT_EQ(Run(u"--again"), 0);
  EXPECT_NE(g_probe.window, nullptr);
}

TEST_F(EntryPoint, TheEnvironmentSelectsTheRendererOfTheRun) {
  WritePacker(".HD");
  const char* previous = std::getenv("SEEKWELL_RENDERER");
  const std::string kept = previous ? previous : "";
  struct Case {
    const char* value;
    u32 id;
    const char* report;  // on stderr
  };
  const Case cases[] = {
      {nullptr, 1, ""},
      {"DX9", 1, ""},
      {"GL", 4, ""},
      {"NULL", 12, ""},
      {"gl", 1, "SEEKWELL_RENDERER=\"gl\" is not a renderer (DX9, GL or NULL): DX9 is used\n"},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    PlatformFake::Install();
    g_probe = RendererProbe{};
    c.value ? setenv("SEEKWELL_RENDERER", c.value, 1) : unsetenv("SEEKWELL_RENDERER");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(u"test", kEveryProbe), 0) << (c.value ? c.value : "unset");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report) << (c.value ? c.value : "unset");
    EXPECT_EQ(g_probe.rendererId, c.id) << (c.value ? c.value : "unset");
  }
  previous ? setenv("SEEKWELL_RENDERER", kept.c_str(), 1) : unsetenv("SEEKWELL_RENDERER");
}

// A level that cannot be loaded ends the game as a failed start does: the load error box, the
// cause in the log, exit code -1 (a frame that fails is no quit).
TEST_F(EntryPoint, AFailedLoadShowsTheLoadErrorBoxAndExitsWithMinusOne) {
  struct Case {
    const char* what;
    const char* entry;  // the packer entry replaced
    Bytes (*data)();
  };
  const Case cases[] = {
      {"a construction claiming 1,000,000 objects", "_raw.full.Win32/_construct.raw",
       [] {
         Bytes construction = Construction();
         // The object count follows the signature ("Test" and its zero) and the one chapter.
         const u32 at = 22 + 5 + 8, count = 1000000;
         for (u32 i = 0; i < 4; ++i) construction[at + i] = static_cast<u8>(count >> (8 * i));
         return construction;
       }},
      {"a truncated picture", "abuse.png",
       [] {
         Bytes picture = WhitePicture("abuse.png", 64).data;
         picture.resize(picture.size() / 2);
         return picture;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlatformFake::Install();
    g_probe = RendererProbe{};
    m_replaced.clear();
    ReplaceEntry(c.entry, c.data());
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), -1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("# CSeekwellWorld::RunFrame failed! world state 5"), std::string::npos) << log;
    ASSERT_EQ(PlatformFake::MessageBoxes().size(), 1u);
    EXPECT_EQ(PlatformFake::MessageBoxes()[0].caption, u"Error (v3,052)");
    EXPECT_EQ(PlatformFake::MessageBoxes()[0].text.substr(0, std::size(kLoadError) - 1), kLoadError);
    EXPECT_FALSE(PlatformFake::Window(g_probe.window).exists) << "the box comes after the window is gone";
  }
}

TEST(AssetQuality, ChoosesByTheScreenRoundedToPowersOfTwo) {
  struct Case {
    u16 width, height;
    u8 halvings;
  };
  const Case cases[] = {{1920, 1080, 0}, {800, 600, 0}, {640, 480, 0}, {512, 384, 1},
                        {320, 240, 1},   {256, 192, 2}, {1024, 768, 0}, {4096, 64, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetAssetQualityIndex(c.width, c.height, 1024, 768), c.halvings) << c.width;
}
