/*
 * Takes a CWorld through its life on a fake window: parameters, Load, window messages, frames,
 * Resize and Release. Scripted renderer, audio and input modules take the place of devices; they
 * are registered as factories, read from g_script whether to fail, and count their calls there. A
 * test therefore sets failures before Load and reads the counters afterwards. Parameters and
 * modules are set up before Load, and most results are read from the shared block that belongs to
 * the world, so the pointer to it must be fetched again when a test replaces the world.
 */
#include "Orvane3D/3DWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/TimerFactor.h"
#include "OrvanePlatform/FakeWindowFixture.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "SeekData/PackerWriter.h"
#include "tools/TestFolder.h"

// The next non-throwing allocation of this many bytes fails (0: none), as it would without
// memory: the world must answer with a result.
static size_t g_failNothrowNewOfSize = 0;

// Replaces the non-throwing form for the whole test program, so other code that uses it passes
// through here too. A request of the armed size is refused once; the rest go to the ordinary
// operator new, so the usual delete can free them.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size && size == g_failNothrowNewOfSize) {
    // Disarming here limits the refusal to one request and lets a test see, by the zero, that the
    // request was made.
    g_failNothrowNewOfSize = 0;
    return nullptr;
  }
  // The function is noexcept: an exception that left it would end the program instead of giving
  // the caller a null pointer.
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

// What the test modules are told to do, and what was done to them. Reset by every test.
struct ModuleScript {
  bool rendererLoadFails = false;
  bool fogingInitFails = false;
  bool beginSceneFails = false;
  // This array and the two counter arrays below are indexed by the MODULE_ constants, so one
  // template serves several module kinds.
  bool loadFails[MODULE_TYPE_COUNT] = {};
  int rendererLoads = 0, fogingInits = 0, beginScenes = 0, endScenes = 0, gammaRamps = 0;
  int releases[MODULE_TYPE_COUNT] = {};
  // Destructor runs are counted apart from Release calls, because a module could be released and
  // still not be deleted.
  int destroyed[MODULE_TYPE_COUNT] = {};
};
// Global because the factories receive nothing but the shared block, which has no place for a
// script.
ModuleScript g_script;

// Keeps the view's own projection and viewport work, which the tests check, and replaces just the
// gamma ramp call with a count.
class TestView : public C3DView {
 public:
  using C3DView::C3DView;
  i32 SetGammaRamp() override {
    ++g_script.gammaRamps;
    return 0;
  }
};

// A renderer that opens no device. Load still has to supply a view, since the load and resize
// tests read the viewport from it, and Release goes on to the base class after counting.
class TestRenderer : public C3DEngine {
 public:
  using C3DEngine::C3DEngine;
  ~TestRenderer() override { ++g_script.destroyed[MODULE_3D]; }
  i32 Load(HWND__*) override {
    ++g_script.rendererLoads;
    if (g_script.rendererLoadFails) return ERR_FAILED;
    // The null check keeps a second Load from replacing, and so losing, a view that already
    // exists.
    if (!m_pView) m_pView = new TestView(m_pSharedInfos);
    return 0;
  }
  i32 Release() override {
    ++g_script.releases[MODULE_3D];
    return C3DEngine::Release();
  }
  i32 FogingInit() override {
    ++g_script.fogingInits;
    return g_script.fogingInitFails ? ERR_FAILED : 0;
  }
  i32 BeginScene() override {
    // Counted before the failure is reported, so a test can tell a scene that was refused from one
    // that was not tried.
    ++g_script.beginScenes;
    return g_script.beginSceneFails ? ERR_FAILED : 0;
  }
  i32 EndScene() override {
    ++g_script.endScenes;
    return 0;
  }
};

// An audio, input or network module whose device opens unless the script says otherwise.
template <u32 Type>
class TestModule : public CModuleObject {
 public:
  using CModuleObject::CModuleObject;
  ~TestModule() override { ++g_script.destroyed[Type]; }
  i32 Load(HWND__*) override { return g_script.loadFails[Type] ? ERR_FAILED : 0; }
  i32 Release() override {
    ++g_script.releases[Type];
    return 0;
  }
};

// The caller gets ownership of the new module; the destroyed counters show whether the world
// deletes it.
CModuleObject* NewRenderer(CSharedInfos* s) { return new TestRenderer(s); }
// Each module type yields a function of its own, which fits the plain factory pointer and ties the
// module to its own counters.
template <u32 Type>
CModuleObject* NewModule(CSharedInfos* s) {
  return new TestModule<Type>(s);
}

// The renderer and audio modules are registered under entries of the engine's own tables, the
// input module under this one.
const ModuleDescriptor kInputDescriptor = {1, u"TEST", u"Test input", 0x10000, 0x04000001};

// Counts the two steps of a frame that a game overrides. The count in Update goes up before the
// hook runs, so a hook can tell from it which call it is in.
class TestWorld : public CWorld {
 public:
  i32 Update() override {
    ++updates;
    return onUpdate ? onUpdate() : CWorld::Update();
  }
  void Draw() override { ++draws; }

  std::function<i32()> onUpdate;
  int updates = 0, draws = 0;
};

// Counts the entries that Linux lists for this process's open descriptors. The listing itself
// holds one open while it is read, so a single result is one too high; the tests compare two
// results, where that cancels out.
int OpenFileCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

bool AllZero(const u8* bytes, size_t count) { return std::all_of(bytes, bytes + count, [](u8 b) { return b == 0; }); }

bool IsIdentity(const f32* m) {
  // In 16 values stored row after row the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i)
    if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
  return true;
}

constexpr u16 kVirtualWidth = 800;
constexpr u16 kVirtualHeight = 600;
// Upright: the view keeps the real size as the world computed it (a quarter turn would exchange
// the real width and height).
constexpr u32 kOrientation = 1;

// Fixture that owns the world, its parameter text and its window. A usual test calls Start; others
// call SetText, Register and Load themselves to change something between these steps.
class WorldTest : public FakeWindowTest {
 protected:
  void SetUp() override {
    FakeWindowTest::SetUp();
    // The script is global, so without this the failures and counts of the previous test would
    // carry over.
    g_script = ModuleScript();
    world = std::make_unique<TestWorld>();
    s = world->m_pSharedInfos;
  }
  void TearDown() override {
    // The world keeps a plain pointer to params, so it is released and destroyed here, before the
    // members of the fixture go. Tests that have released it already rely on Release being
    // repeatable.
    world->Release();
    world.reset();
    FakeWindowTest::TearDown();
  }

  // Gives the world a parameter set over text (no packer).
  void SetText(const char* text) {
    // The object is kept in the fixture because the world stores its address and reads the
    // settings from it later, during Load.
    params = std::make_unique<CUtilsParametersStatic>(reinterpret_cast<const u8*>(text),
                                                      static_cast<u32>(std::strlen(text)), 0);
    ASSERT_EQ(world->SetParameters(params.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr), 0);
  }
  // Registers the test renderer and the wanted optional modules, then selects them.
  void Register(bool audio, bool input = false) {
    ASSERT_EQ(RegisterBackEnd(MODULE_3D, s, &g_aRendererDescriptors[1], &NewRenderer), 0);
    if (audio) {
      ASSERT_EQ(RegisterBackEnd(MODULE_AUDIO, s, &g_aAudioDescriptors[1], &NewModule<MODULE_AUDIO>), 0);
    }
    if (input) {
      ASSERT_EQ(RegisterBackEnd(MODULE_INPUT, s, &kInputDescriptor, &NewModule<MODULE_INPUT>), 0);
    }
    // A 1 selects the module registered above; a 0 leaves that optional kind out, and Load then
    // creates none.
    ASSERT_EQ(ValidPlatform(1, audio ? 1 : 0, input ? 1 : 0, 0, s), 0);
  }
  // 0xFFFF for a real width or height stands for no value given: the world then uses the virtual
  // size times the factor.
  i32 Load(u16 realWidth = 0xFFFF, u16 realHeight = 0xFFFF) {
    window = Create();
    return world->Load(window, kVirtualWidth, kVirtualHeight, 32, 15.6f, 0, 1, 1, kOrientation, u"", realWidth,
                       realHeight);
  }
  // The usual start: parameter text, renderer (and audio) selected, loaded at the virtual size.
  void Start(const char* text = "", bool audio = false) {
    SetText(text);
    Register(audio);
    ASSERT_EQ(Load(), 0);
  }
  // Hands the message directly to the world and returns its answer. The window is still null in
  // tests that called neither Load nor Create, which the keyboard messages do not mind.
  i32 Send(u32 message, WPARAM wParam, LPARAM lParam = 0) {
    const WindowMessage record = {window, message, wParam, lParam, {0, 0, 0}};
    return world->OnMessage(&record);
  }
  // Usable after a successful Load, since neither the engine nor its view exists before that.
  const C3DView& View() const { return *world->m_p3DEngine->m_pView; }

  std::unique_ptr<TestWorld> world;
  CSharedInfos* s = nullptr;
  std::unique_ptr<CUtilsParameters> params;
  HWND window = nullptr;
};

TEST_F(WorldTest, FreshBlockHoldsOnlyTheConstructionDefaults) {
  CSharedInfos expected;
  // memcmp compares padding bytes as well, so the expected block is zeroed whole before the few
  // defaults are set. A new field with a non-zero default must be added to this list.
  std::memset(&expected, 0, sizeof(expected));
  expected.m_nNameSkip = -1;
  expected.m_fFactorX = expected.m_fFactorY = expected.m_fFactorZ = 1.0f;
  expected.m_bClipCursorFullscreen = expected.m_bClipCursorWindowed = 1;
  expected.m_pWorld = world.get();
  EXPECT_EQ(std::memcmp(s, &expected, sizeof(expected)), 0);
  EXPECT_EQ(world->m_p3DEngine, nullptr);
  EXPECT_EQ(world->m_pTimerFactor, nullptr);
}

// ---- SetParameters ------------------------------------------------------------------------

TEST_F(WorldTest, SetParametersStoresTheSourcesWithoutAPacker) {
  CUtilsParametersStatic app(nullptr, 0, 0);
  SetText("");
  // Replaces the sources SetText gave. The offset 7 comes with a null packer path, so no file may
  // be opened for it.
  ASSERT_EQ(world->SetParameters(params.get(), &app, nullptr, nullptr, 7, &OpenResPackerEntry, u"game.log"), 0);
  EXPECT_EQ(s->m_pParametersWorld, params.get());
  EXPECT_EQ(s->m_pParametersApp, &app);
  EXPECT_EQ(s->m_pfnOpenPacked, &OpenResPackerEntry);
  EXPECT_EQ(std::u16string(s->m_szLogPath), u"game.log");
  EXPECT_EQ(s->m_packer.m_pFile, nullptr);
}

TEST_F(WorldTest, MissingPackerFileIsReportedWithABoundedText) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  // One ordinary path and one of more than 400 characters, to show that the stored message is cut
  // and not written past its end.
  const std::u16string paths[] = {folder.WidePath("absent.pak"), folder.WidePath(std::string(400, 'x') + ".pak")};
  for (const std::u16string& path : paths) {
    EXPECT_EQ(world->SetParameters(nullptr, nullptr, nullptr, path.c_str(), 0, &OpenResPackerEntry, nullptr),
              ERR_PACKER_NOT_FOUND);
    EXPECT_EQ(s->m_nLastError, 0x8004000Bu);
    // The prefix takes 14 characters, which leaves 245 for the path within the 259 kept. The short
    // message is under the limit and stays whole.
    EXPECT_EQ(std::u16string(s->m_szLastError), (u"Missing file: " + path).substr(0, 259));
    EXPECT_EQ(s->m_packer.m_pFile, nullptr);
  }
}

TEST_F(WorldTest, SamePackerPathKeepsTheFileAndAnotherPathClosesIt) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  Bytes pak;
  ASSERT_TRUE(BuildPacker({{"a.txt", BytesOf("abc")}}, &pak));
  const std::u16string first = UtilsUtf8ToUtf16(folder.Write("first.pak", pak));
  const std::u16string second = UtilsUtf8ToUtf16(folder.Write("second.pak", pak));
  // Taken after both files are written, so the difference later comes from the packer alone.
  const int before = OpenFileCount();

  ASSERT_EQ(world->SetParameters(nullptr, nullptr, nullptr, first.c_str(), 0, &OpenResPackerEntry, nullptr), 0);
  FILE* const opened = s->m_packer.m_pFile;
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(OpenFileCount(), before + 1);

  // The path is the same and the offset changes from 0 to 16: the new offset must be stored while
  // the open file stays the same one.
  ASSERT_EQ(world->SetParameters(nullptr, nullptr, nullptr, first.c_str(), 16, &OpenResPackerEntry, nullptr), 0);
  EXPECT_EQ(s->m_packer.m_pFile, opened);
  EXPECT_EQ(s->m_packer.m_nBaseOffset, 16u);
  EXPECT_EQ(OpenFileCount(), before + 1);

  ASSERT_EQ(world->SetParameters(nullptr, nullptr, nullptr, second.c_str(), 0, &OpenResPackerEntry, nullptr), 0);
  // Not compared with the earlier pointer, because the C library may reuse the address of a closed
  // FILE. The stored path and the descriptor count show the exchange instead.
  EXPECT_NE(s->m_packer.m_pFile, nullptr);
  EXPECT_EQ(std::u16string(s->m_packer.m_szPath), second);
  EXPECT_EQ(OpenFileCount(), before + 1);  // the first file was closed
}

TEST_F(WorldTest, ReleaseClosesThePacker) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  Bytes pak;
  ASSERT_TRUE(BuildPacker({{"a.txt", BytesOf("abc")}}, &pak));
  const std::u16string path = UtilsUtf8ToUtf16(folder.Write("data.pak", pak));
  const int before = OpenFileCount();
  ASSERT_EQ(world->SetParameters(nullptr, nullptr, nullptr, path.c_str(), 0, &OpenResPackerEntry, nullptr), 0);
  // A later call without a packer leaves the file open; it is still the world's to close.
  ASSERT_EQ(world->SetParameters(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr), 0);
  ASSERT_NE(s->m_packer.m_pFile, nullptr);

  EXPECT_EQ(world->Release(), 0);
  // The cleared pointer matters because TearDown calls Release again: a stale one would be closed
  // twice.
  EXPECT_EQ(s->m_packer.m_pFile, nullptr);
  EXPECT_EQ(OpenFileCount(), before);
}

// ---- Load ---------------------------------------------------------------------------------

TEST_F(WorldTest, LoadWithoutARendererFails) {
  SetText("");
  // Register is left out on purpose, so Load finds no renderer selected and must stop with a
  // result and a stored text.
  EXPECT_EQ(Load(), ERR_NO_WINDOW);
  EXPECT_EQ(s->m_nLastError, 0x80000006u);
  EXPECT_EQ(std::u16string(s->m_szLastError), u"The main module is not correctly registered");
}

TEST_F(WorldTest, NoMemoryForTheMathOrTheTimerIsAResult) {
  // The hook knows an allocation by its size alone, so each pass names the object it wants refused
  // through sizeof.
  for (size_t size : {sizeof(C3DMath), sizeof(CTimerFactor)}) {
    SCOPED_TRACE(size);
    world->Release();
    world = std::make_unique<TestWorld>();
    // The old block went away with the old world; the helpers below would otherwise work on a
    // dangling pointer.
    s = world->m_pSharedInfos;
    SetText("");
    Register(false);
    // Armed after registration, so that a request made by the set-up cannot use up the refusal.
    g_failNothrowNewOfSize = size;
    EXPECT_EQ(Load(), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(g_failNothrowNewOfSize, 0u);  // the allocation was tried and refused
    EXPECT_EQ(s->m_nLastError, 0x80000002u);
    // If Load did not ask for this size, the hook would still be armed and could strike in a later
    // pass or test.
    g_failNothrowNewOfSize = 0;
  }
}

TEST_F(WorldTest, LoadPreparesTheBlockAndTheView) {
  Start();
  EXPECT_EQ(s->m_nRunState, 1u);
  EXPECT_EQ(s->m_hWnd, window);
  EXPECT_EQ(s->m_nVirtualWidth, kVirtualWidth);
  EXPECT_EQ(s->m_nColorDepth, 32);
  EXPECT_FLOAT_EQ(s->m_fScreenDiagonal, 15.6f);
  // The block and the world must name the same objects, as code that holds nothing but the block
  // reaches them through it.
  EXPECT_EQ(s->m_p3DMath, world->m_p3DMath);
  EXPECT_EQ(s->m_pTimerFactor, world->m_pTimerFactor);
  // The projections are the view's (perspective and screen); the camera and views start at identity.
  for (const f32* m : {s->m_matCamera, s->m_matView, s->m_matViewScreen}) EXPECT_TRUE(IsIdentity(m));
  EXPECT_FLOAT_EQ(s->m_fAspectRatio, f32(kVirtualWidth) / kVirtualHeight);
  EXPECT_EQ(View().m_nOrientation, kOrientation);
  // The viewport holds left, top, width and height in that order, so 2 and 3 are the size.
  EXPECT_EQ(View().m_anViewport[2], kVirtualWidth);
  EXPECT_EQ(View().m_anViewport[3], kVirtualHeight);
  EXPECT_EQ(g_script.gammaRamps, 0);  // gamma correction is off by default
}

// One start size with its results. The real size and the viewport are expected separately because
// they differ when a real size is passed in: the viewport follows the virtual size times the
// factor, not the argument.
struct RealSizeCase {
  u16 realWidth, realHeight;
  f32 factorX, factorY;  // set before Load, as the managed world does
  u16 expectedWidth, expectedHeight;
  u32 viewportWidth, viewportHeight;
};

class WorldRealSizeTest : public WorldTest, public testing::WithParamInterface<RealSizeCase> {};

TEST_P(WorldRealSizeTest, RealSizeIsTheScaledArgumentOrTheVirtualSize) {
  const RealSizeCase& c = GetParam();
  SetText("");
  Register(false);
  // The factors are set on the block after registration and before Load, which computes the sizes
  // from them.
  s->m_fFactorX = c.factorX;
  s->m_fFactorY = c.factorY;
  ASSERT_EQ(Load(c.realWidth, c.realHeight), 0);
  EXPECT_EQ(s->m_nRealWidth, c.expectedWidth);
  EXPECT_EQ(s->m_nRealHeight, c.expectedHeight);
  EXPECT_EQ(View().m_anViewport[2], c.viewportWidth);
  EXPECT_EQ(View().m_anViewport[3], c.viewportHeight);
}

// The second row keeps an 800 x 600 viewport inside a real size of 1024 x 768. In the last row 333
// x 0.5 is 166.5 and is cut to 166, the missing height becomes 600 x 0.5 = 300, and the viewport
// is 400 x 300.
INSTANTIATE_TEST_SUITE_P(Sizes, WorldRealSizeTest,
                         testing::Values(RealSizeCase{0xFFFF, 0xFFFF, 1.0f, 1.0f, 800, 600, 800, 600},
                                         RealSizeCase{1024, 768, 1.0f, 1.0f, 1024, 768, 800, 600},
                                         RealSizeCase{0xFFFF, 0xFFFF, 1.5f, 0.75f, 1200, 450, 1200, 450},
                                         RealSizeCase{333, 0xFFFF, 0.5f, 0.5f, 166, 300, 400, 300}));

class WorldRendererFailureTest : public WorldTest, public testing::WithParamInterface<bool> {};

// The parameter chooses the failing step: false for the renderer's Load, true for FogingInit. In
// both cases Load must return the error, and Release must still delete the half-prepared renderer.
TEST_P(WorldRendererFailureTest, RendererFailureStopsTheLoad) {
  const bool fogingFails = GetParam();
  g_script.rendererLoadFails = !fogingFails;
  g_script.fogingInitFails = fogingFails;
  SetText("");
  Register(false);
  EXPECT_EQ(Load(), ERR_FAILED);
  // FogingInit comes after the renderer's Load, so it must not be reached when that one fails.
  EXPECT_EQ(g_script.fogingInits, fogingFails ? 1 : 0);
  world->Release();  // frees what the failed load created
  EXPECT_EQ(g_script.destroyed[MODULE_3D], 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, WorldRendererFailureTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "FogingInit" : "RendererLoad");
                         });

TEST_F(WorldTest, MissingAudioDeviceIsAWarning) {
  g_script.loadFails[MODULE_AUDIO] = true;
  Start("", true);
  // Unlike the renderer, audio is optional: the failed module is released, deleted and its pointer
  // cleared, while Load still returns 0, as Start asserts.
  EXPECT_EQ(world->m_pAudioEngine, nullptr);
  // The text is left in the block although Load succeeded, so a stored error text does not by
  // itself mean a failed load.
  EXPECT_EQ(std::u16string(s->m_szLastError), u"No audio device was found");
  EXPECT_EQ(g_script.releases[MODULE_AUDIO], 1);
  EXPECT_EQ(g_script.destroyed[MODULE_AUDIO], 1);
  EXPECT_EQ(g_script.fogingInits, 1);  // the load went on
}

// One row of a settings table: any numeric field against its expected value.
struct Setting {
  // Both sides become double, which holds bytes, 32-bit colours and floats exactly, so unlike
  // fields fit in one table. A float setting that has no exact binary form needs a float literal
  // as its expected value: 0.6f widened to double is not equal to 0.6.
  template <class A, class E>
  Setting(const char* n, A a, E e) : name(n), actual(static_cast<double>(a)), expected(static_cast<double>(e)) {}
  const char* name;
  double actual, expected;
};

void ExpectSettings(std::initializer_list<Setting> table) {
  // The comparison is exact and does not stop at a mismatch, so one run names each wrong setting.
  for (const Setting& row : table) EXPECT_EQ(row.actual, row.expected) << row.name;
}

TEST_F(WorldTest, SettingsDefaultWhenAbsent) {
  // The parameter text is empty, so the values below are the defaults that Load falls back on.
  Start();
  const LightInfo& l1 = s->m_aLights[0];
  const LightInfo& l2 = s->m_aLights[1];
  ExpectSettings({
      {"fog on", s->m_fog.bEnabled, 1},
      {"fog configured", s->m_fog.bEnabledConfigured, 1},
      {"fog colour", s->m_fog.nColor, 0xFFD4DDEE},
      {"fog start", s->m_fog.fStart, 1000.0},
      {"fog end", s->m_fog.fEnd, 2000.0},
      {"fog table", s->m_fog.bFogTable, 1},
      {"fog table mode", s->m_fog.nTableFogMode, 0},
      {"fog reserved", s->m_fog.bReserved, 1},
      {"saved fog colour", s->m_fogSaved.nColor, 0xFFD4DDEE},
      {"saved fog table", s->m_fogSaved.bFogTable, 0},  // copied before the table byte is set
      {"view near", s->m_fViewNear, 1.0},
      {"view far", s->m_fViewFar, 20000.0},
      {"view near screen", s->m_fViewNearScreen, -1000.0},
      {"view field", s->m_fViewFieldDeg, 45.0},
      {"light 1 type", l1.nType, 1},
      {"light 1 x", l1.fPosX, -5000.0},
      {"light 1 z", l1.fPosZ, -2000.0},
      {"light 1 specular", l1.fSpecular, 0.6f},
      {"material 1 specular", l1.fMaterialSpecular, 12.0},
      {"light 2 y", l2.fPosY, 8000.0},
      {"material 2 specular", l2.fMaterialSpecular, 1.0},
      {"saved light 2 y", s->m_aLightsSaved[1].fPosY, 8000.0},
      {"lighting", s->m_bLighting.bOn, 1},
      {"clear colour", s->m_nColorClear, 0x00969696},
      {"ambient colour", s->m_nColorAmbient, 0x007F7F7F},
      {"wireframe", s->m_bWireframe, 0},
      {"wireframe colour", s->m_nColorWireframe, 0x00009600},
      {"text", s->m_bText, 0},
      {"text colour", s->m_nColorText, 0x0000FFFF},
      {"gamma initial", s->m_nGammaInitial, 128},
      {"gamma blue", s->m_anGammaCorrect[2], 0},
      {"sprite max", s->m_fPointSpriteMaxSize, 100.0},
      {"sprite attenuation 2", s->m_afPointSpriteAttenuation[2], 0.00001f},
      {"stencil", s->m_bStencilShadow.bConfigured, 1},
      {"depth write", s->m_bDepthWrite.bOn, 1},
  });
}

TEST_F(WorldTest, SettingsAreReadFromTheWorldSet) {
  // Each section sets some of its keys and leaves others out, so the table below checks that given
  // values are taken and that absent keys keep their defaults.
  Start(
      "[FOG]\n"
      "FOG_ENABLE = 0\n"
      "FOG_START = 50.5\n"
      "FOG_COLOR_A = 1\nFOG_COLOR_R = 2\nFOG_COLOR_G = 3\nFOG_COLOR_B = 4\n"
      "[CAMERA]\n"
      "VIEW_DEG_FIELD = 60\n"
      "[LIGHT]\n"
      "LIGHT_1_POS_Y = 12.25\n"
      "LIGHT_2_TYPE = 3\n"
      "COLOR_CLEAR_A = 255\nCOLOR_CLEAR_R = 16\n"
      "SPECULAR_ENABLE = 0\n"
      "[TEXT]\n"
      "COLOR_TEXT_B = 0\n"
      "[GAMMA_CORRECTION]\n"
      "GAMMA_CORRECTION_ENABLE = 1\n"
      "GAMMA_CORRECT_GREEN = -20\n"
      "[STENCIL_SHADOW]\n"
      "STENCIL_SHADOW = 0\n");
  // Colours are put together from four keys, alpha in the top byte and blue in the lowest: 1, 2,
  // 3, 4 give 0x01020304. Absent parts keep their default: the clear colour gets alpha 0xFF and
  // red 0x10 but stays 0x96 in green and blue, and the text colour 0x0000FFFF loses just its blue
  // byte.
  ExpectSettings({
      {"fog on", s->m_fog.bEnabled, 0},
      {"fog configured", s->m_fog.bEnabledConfigured, 0},
      {"fog start", s->m_fog.fStart, 50.5},
      {"fog end (absent key)", s->m_fog.fEnd, 2000.0},
      {"fog colour", s->m_fog.nColor, 0x01020304},
      {"saved fog colour", s->m_fogSaved.nColor, 0x01020304},
      {"saved fog on", s->m_fogSaved.bEnabled, 0},
      {"view field", s->m_fViewFieldDeg, 60.0},
      {"light 1 y", s->m_aLights[0].fPosY, 12.25},
      {"light 2 type", s->m_aLights[1].nType, 3},
      {"saved light 2 type", s->m_aLightsSaved[1].nType, 3},
      {"clear colour", s->m_nColorClear, 0xFF109696},
      {"specular on", s->m_bSpecular.bOn, 0},
      {"specular configured", s->m_bSpecular.bConfigured, 0},
      {"text colour", s->m_nColorText, 0x0000FF00},
      {"gamma green", s->m_anGammaCorrect[1], -20},
      {"gamma ramp set", g_script.gammaRamps, 1},
      {"stencil on", s->m_bStencilShadow.bOn, 0},
      {"stencil configured", s->m_bStencilShadow.bConfigured, 0},
      {"depth write", s->m_bDepthWrite.bConfigured, 1},
  });
}

// ---- OnMessage ----------------------------------------------------------------------------

TEST(WorldKeyCode, MapsVirtualKeysToInternalCodes) {
  // Letters and digits map in runs: 'A' is 75 and 'Z' 25 later at 100, '0' is 45 and '9' is 54.
  // Code 0 means that a key has none. The values above 255 must give 0 too; cut to eight bits, 'A'
  // + 256 would pass for 'A'.
  const struct {
    WPARAM key;
    u8 code;
  } table[] = {
      {VK_ESCAPE, 1},  {VK_F1, 2},         {VK_F12, 13},     {VK_TAB, 14},     {VK_SPACE, 20},
      {VK_LEFT, 37},   {VK_DECIMAL, 44},   {'0', 45},        {'9', 54},        {VK_NUMPAD9, 64},
      {VK_OEM_102, 66}, {VK_OEM_8, 74},    {'A', 75},        {'Z', 100},       {VK_MENU, 0},
      {VK_OEM_PLUS, 0}, {VK_SEPARATOR, 0}, {0, 0},           {255, 0},         {256, 0},
      {'A' + 256, 0},  {~WPARAM(0), 0},
  };
  for (const auto& row : table) EXPECT_EQ(WorldKeyCode(row.key), row.code) << "key " << row.key;
}

TEST_F(WorldTest, KeysFillTheHeldPressedAndReleasedArrays) {
  // The key handling works without Load. ERR_FAILED is the answer even though the key is recorded,
  // so it does not tell that the message was ignored.
  EXPECT_EQ(Send(WM_KEYDOWN, 'A'), ERR_FAILED);
  EXPECT_EQ(Send(WM_KEYDOWN, 'A'), ERR_FAILED);  // auto-repeat
  EXPECT_EQ(s->m_abKeyDown[75], 1);
  EXPECT_EQ(s->m_abKeyPressed[75], 1);
  // The flag stays at 1 on a repeat, but the counter goes up with each message.
  EXPECT_EQ(s->m_nKeyPressedCount, 2);

  EXPECT_EQ(Send(WM_KEYUP, 'A'), ERR_FAILED);
  EXPECT_EQ(Send(WM_KEYUP, 'B'), ERR_FAILED);  // never held
  EXPECT_EQ(s->m_abKeyDown[75], 0);
  EXPECT_EQ(s->m_abKeyUp[75], 1);
  EXPECT_EQ(s->m_abKeyUp[76], 0);
  // B was not held, so its released flag at 76 stays 0, yet its message is counted.
  EXPECT_EQ(s->m_nKeyUpCount, 2);

  // Keys without a code, synthesised values included, all land on index 0.
  EXPECT_EQ(Send(WM_KEYDOWN, 0x12345), ERR_FAILED);
  EXPECT_EQ(Send(WM_KEYDOWN, VK_MENU), ERR_FAILED);
  EXPECT_EQ(s->m_abKeyDown[0], 1);
  // The two presses of 'A' and the two keys without a code make 4.
  EXPECT_EQ(s->m_nKeyPressedCount, 4);

  EXPECT_EQ(Send(WM_CHAR, 0x2000E9), ERR_FAILED);
  // Just the low 16 bits of the character value are kept: 0x2000E9 becomes 0x00E9.
  EXPECT_EQ(s->m_wLastChar, 0xE9);
}

TEST_F(WorldTest, KeysAreLeftToTheInputModuleWhenThereIsOne) {
  SetText("");
  Register(false, true);
  ASSERT_EQ(Load(), 0);
  ASSERT_NE(world->m_pInputEngine, nullptr);
  // With an input module loaded the answer is the same as before, but the key arrays and counters
  // stay untouched.
  EXPECT_EQ(Send(WM_KEYDOWN, 'A'), ERR_FAILED);
  EXPECT_EQ(Send(WM_KEYUP, 'A'), ERR_FAILED);
  EXPECT_EQ(s->m_abKeyPressed[75], 0);
  EXPECT_EQ(s->m_nKeyPressedCount + s->m_nKeyUpCount, 0);
}

TEST_F(WorldTest, MouseButtonsAndSignedPositions) {
  // A window is enough for this test: mouse capture needs one, the renderer does not come into it.
  window = Create();
  // Packs two 16-bit coordinates as a window message does. A position of -5 travels as 0xFFFB and
  // must be read back with its sign; taken as unsigned it would be 65531.
  auto at = [](int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); };
  EXPECT_EQ(Send(WM_MOUSEMOVE, 0, at(10, 20)), ERR_FAILED);
  EXPECT_EQ(s->m_fMouseX, 10.0f);

  // Under capture the pointer may be left of and above the window.
  EXPECT_EQ(Send(WM_LBUTTONDOWN, 0, at(-5, -7)), ERR_FAILED);
  EXPECT_TRUE(PlatformFake::MouseCaptured());
  // The left button press also moves the pointer: the position of the earlier move is saved as the
  // previous one before the new one is stored.
  EXPECT_EQ(s->m_fMousePrevX, 10.0f);
  EXPECT_EQ(s->m_fMousePrevY, 20.0f);
  EXPECT_EQ(s->m_fMouseX, -5.0f);
  EXPECT_EQ(s->m_fMouseY, -7.0f);
  EXPECT_EQ(s->m_fMouseDownX, -5.0f);
  EXPECT_EQ(s->m_fMouseDownY, -7.0f);
  EXPECT_EQ(s->m_bMouseLeftDown + s->m_bMouseLeftPressed, 2);

  EXPECT_EQ(Send(WM_RBUTTONDOWN, 0, at(300, 300)), ERR_FAILED);
  EXPECT_EQ(s->m_fMouseX, -5.0f);  // other buttons do not move the pointer
  EXPECT_EQ(s->m_bMouseRightDown + s->m_bMouseRightPressed, 2);

  EXPECT_EQ(Send(WM_LBUTTONUP, 0), ERR_FAILED);
  EXPECT_TRUE(PlatformFake::MouseCaptured());  // the right button is still held
  EXPECT_EQ(s->m_bMouseLeftDown, 0);
  EXPECT_EQ(s->m_bMouseLeftUp, 1);

  EXPECT_EQ(Send(WM_RBUTTONUP, 0), ERR_FAILED);
  // Capture ends with the last held button, not with the one that started it.
  EXPECT_FALSE(PlatformFake::MouseCaptured());
  EXPECT_EQ(s->m_bMouseRightUp, 1);

  EXPECT_EQ(Send(WM_MBUTTONUP, 0), ERR_FAILED);  // never held
  // A release without a press is not reported, so a button pressed outside the window leaves no
  // flag here.
  EXPECT_EQ(s->m_bMouseMiddleUp, 0);
  EXPECT_EQ(Send(WM_MBUTTONDOWN, 0), ERR_FAILED);
  EXPECT_EQ(Send(WM_MBUTTONUP, 0), ERR_FAILED);
  EXPECT_EQ(s->m_bMouseMiddlePressed + s->m_bMouseMiddleUp, 2);
  EXPECT_FALSE(PlatformFake::MouseCaptured());

  // Negative positions are kept without capture as well.
  EXPECT_EQ(Send(WM_MOUSEMOVE, 0, at(-300, -1)), ERR_FAILED);
  EXPECT_EQ(s->m_fMouseX, -300.0f);
  EXPECT_EQ(s->m_fMouseY, -1.0f);
}

// ---- RunFrame -----------------------------------------------------------------------------

TEST_F(WorldTest, MinimisedFrameOnlyAdvancesTheTimer) {
  Start();
  Send(WM_KEYDOWN, 'A');
  s->m_bIconic = 1;
  // 100 ms is three thirtieths of a second, hence the factor 3 below.
  PlatformFake::AdvanceMs(100);
  EXPECT_EQ(world->RunFrame(), 0);
  // The timer has to run while minimised: otherwise the whole minimised time would count as one
  // huge step in the first full frame.
  EXPECT_DOUBLE_EQ(s->m_dFrameFactor, 3.0);
  EXPECT_EQ(world->updates, 0);
  EXPECT_EQ(g_script.beginScenes, 0);
  EXPECT_EQ(s->m_abKeyPressed[75], 1);  // kept for the next full frame

  // The same key press is still there for this frame's Update and is cleared at its end.
  s->m_bIconic = 0;
  EXPECT_EQ(world->RunFrame(), 0);
  EXPECT_EQ(world->updates, 1);
  EXPECT_EQ(world->draws, 1);
  EXPECT_EQ(g_script.endScenes, 1);
  EXPECT_EQ(s->m_abKeyPressed[75], 0);
}

TEST_F(WorldTest, FailedUpdateStopsTheFrameAndKeepsTheInput) {
  Start();
  // The hook takes the place of the world's own Update, so the error comes from there and must
  // reach the caller of RunFrame.
  world->onUpdate = [] { return ERR_FAILED; };
  Send(WM_KEYDOWN, 'A');
  EXPECT_EQ(world->RunFrame(), ERR_FAILED);
  EXPECT_EQ(g_script.beginScenes, 0);
  EXPECT_EQ(world->draws, 0);
  // The per-frame input is cleared later in the frame than Update, so a frame stopped there leaves
  // the press in place.
  EXPECT_EQ(s->m_nKeyPressedCount, 1);
}

TEST_F(WorldTest, FailedBeginSceneSkipsDrawingAndPresenting) {
  Start();
  g_script.beginSceneFails = true;
  Send(WM_KEYDOWN, 'A');
  // A refused scene is no error for the caller: the frame returns 0, and the next one can try
  // again.
  EXPECT_EQ(world->RunFrame(), 0);
  EXPECT_EQ(g_script.beginScenes, 1);
  EXPECT_EQ(world->draws, 0);
  // EndScene belongs to a scene that was begun, so it must be left out together with drawing.
  EXPECT_EQ(g_script.endScenes, 0);
  // Update has already seen this input, so it is cleared even though nothing was drawn; kept, it
  // would count again in the next frame.
  EXPECT_EQ(s->m_nKeyPressedCount, 0);
}

TEST_F(WorldTest, FullFrameClearsThePerFrameInputAndKeepsWhatIsHeld) {
  Start();
  const auto at = MAKELPARAM(40, 50);
  Send(WM_KEYDOWN, 'A');
  Send(WM_KEYDOWN, 'B');
  // B is pressed and released before the frame, so both of its flags are set and must be cleared,
  // while 'A' stays held.
  Send(WM_KEYUP, 'B');
  Send(WM_CHAR, 'b');
  Send(WM_LBUTTONDOWN, 0, at);
  Send(WM_RBUTTONDOWN, 0);
  Send(WM_RBUTTONUP, 0);
  Send(WM_MBUTTONDOWN, 0);
  Send(WM_MBUTTONUP, 0);
  EXPECT_EQ(world->RunFrame(), 0);

  EXPECT_TRUE(AllZero(s->m_abKeyPressed, KEY_CODE_COUNT));
  EXPECT_TRUE(AllZero(s->m_abKeyUp, KEY_CODE_COUNT));
  EXPECT_EQ(s->m_nKeyPressedCount + s->m_nKeyUpCount + s->m_wLastChar, 0);
  const u8 frameMouse[] = {s->m_bMouseLeftUp,      s->m_bMouseMiddleUp,      s->m_bMouseRightUp,
                           s->m_bMouseLeftPressed, s->m_bMouseMiddlePressed, s->m_bMouseRightPressed};
  EXPECT_TRUE(AllZero(frameMouse, std::size(frameMouse)));
  // What is held is state and not an event: 'A' and the left button stay down until their release
  // messages come, and the pointer keeps its position.
  EXPECT_EQ(s->m_abKeyDown[75], 1);
  EXPECT_EQ(s->m_bMouseLeftDown, 1);
  EXPECT_EQ(s->m_fMouseX, 40.0f);
}

TEST_F(WorldTest, FrameMayRunInsideUpdate) {
  Start();
  // The outer Update sees a count of 1 and runs a whole frame inside itself; the inner one sees 2
  // and returns 0, which ends the recursion. The outer frame then goes on to draw, so updates,
  // draws and presents are 2 each.
  world->onUpdate = [this] { return world->updates == 1 ? world->RunFrame() : 0; };
  EXPECT_EQ(world->RunFrame(), 0);
  EXPECT_EQ(world->updates, 2);
  EXPECT_EQ(world->draws, 2);
  EXPECT_EQ(g_script.endScenes, 2);
}

// ---- Resize and Release -------------------------------------------------------------------

TEST_F(WorldTest, ResizeBeforeLoadKeepsTheFactors) {
  // Before Load the virtual size is still 0, so no ratio to it can be formed: the real size is
  // stored and the factors stay at 1.
  EXPECT_EQ(world->Resize(1024, 768, true), 0);
  EXPECT_EQ(s->m_nRealWidth, 1024);
  EXPECT_EQ(s->m_fFactorX, 1.0f);
  EXPECT_EQ(s->m_fFactorY, 1.0f);
  EXPECT_EQ(s->m_nRunState, 2u);
  EXPECT_EQ(world->RunFrame(), 0);  // no renderer yet: nothing is drawn

  SetText("");
  Register(false);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(s->m_nRunState, 1u);
  // Load computes the real size anew from the virtual size and the factor, so the 1024 set by
  // Resize is gone.
  EXPECT_EQ(s->m_nRealWidth, kVirtualWidth);
}

TEST_F(WorldTest, ResizeAfterLoadSetsTheFactors) {
  Start();
  // A value other than 1, so that the check below shows Resize writing this factor.
  s->m_fFactorZ = 4.0f;
  // A wider client area than the virtual screen's shape: one factor, bars left and right.
  EXPECT_EQ(world->Resize(1600, 900, true), 0);
  // The smaller of 1600 / 800 = 2 and 900 / 600 = 1.5 is used for both axes. The picture is then
  // 1200 x 900, and half of the 400 left over in width gives the left edge of 200.
  EXPECT_EQ(s->m_fFactorX, 1.5f);
  EXPECT_EQ(s->m_fFactorY, 1.5f);
  EXPECT_EQ(s->m_fFactorZ, 1.0f);
  EXPECT_EQ(s->m_nRealWidth, 1600);
  EXPECT_EQ(s->m_nPictureLeft, 200);
  EXPECT_EQ(s->m_nPictureTop, 0);
  EXPECT_EQ(View().m_anViewport[0], 200u);
  EXPECT_EQ(View().m_anViewport[1], 0u);
  EXPECT_EQ(View().m_anViewport[2], 1200u);
  EXPECT_EQ(View().m_anViewport[3], 900u);
  // Without a loaded renderer the same call left the state at 2.
  EXPECT_EQ(s->m_nRunState, 1u);

  // With false as the last argument the factors and picture position are still updated, here to
  // 400 / 800 = 0.5, but the view is not told.
  EXPECT_EQ(world->Resize(400, 300, false), 0);
  EXPECT_EQ(s->m_fFactorX, 0.5f);
  EXPECT_EQ(s->m_nPictureLeft, 0);
  EXPECT_EQ(View().m_anViewport[2], 1200u);  // viewport left alone
}

TEST_F(WorldTest, ReleaseFreesEverythingOnceAndMayBeRepeated) {
  Start("", true);
  ASSERT_NE(world->m_pAudioEngine, nullptr);
  EXPECT_EQ(world->Release(), 0);
  // The first call cleared the pointers checked below, so the second finds nothing to release and
  // the counters stay at 1.
  EXPECT_EQ(world->Release(), 0);
  EXPECT_EQ(g_script.releases[MODULE_3D], 1);
  EXPECT_EQ(g_script.destroyed[MODULE_3D], 1);
  EXPECT_EQ(g_script.releases[MODULE_AUDIO], 1);
  EXPECT_EQ(g_script.destroyed[MODULE_AUDIO], 1);
  EXPECT_EQ(world->m_p3DEngine, nullptr);
  EXPECT_EQ(world->m_pAudioEngine, nullptr);
  EXPECT_EQ(world->m_pTimerFactor, nullptr);
  EXPECT_EQ(world->m_p3DMath, nullptr);
}

}  // namespace
