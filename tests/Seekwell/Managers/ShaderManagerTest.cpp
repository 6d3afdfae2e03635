// The full-screen shader effects and their manager on the headless renderer, with a shader
// that records what reaches it: the source chosen by renderer family, the transition's
// uniforms, and which effect is begun around the world's draw.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Managers/ShaderEffect.h"
#include "Managers/ShaderManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_NULL/3DShaderNULL.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "Seekwell/OverlayPictures.h"
#include "SeekData/PackerWriter.h"
#include "World/SeekwellWorld.h"
#include "tools/TestFolder.h"

namespace {

// Every uniform in the order it was set, and every apply and unapply.
class RecordingShader : public C3DShaderNULL {
 public:
  using C3DShaderNULL::C3DShaderNULL;
  // A single float is stored with 0 as its second component, so scalar and two-component uniforms
  // share one record type and one comparison. The base call still runs, which leaves the headless
  // shader's own handling in place.
  i32 SetFloat(const char* name, f32 value) override {
    calls.push_back({name, {value, 0.0f}});
    return C3DShaderNULL::SetFloat(name, value);
  }
  i32 SetFloat2(const char* name, f32 x, f32 y) override {
    calls.push_back({name, {x, y}});
    return C3DShaderNULL::SetFloat2(name, x, y);
  }
  void Unapply() override {
    ++unapplied;
    C3DShaderNULL::Unapply();
  }
  // The name is copied into a string, so a record doesn't depend on how long the caller's pointer
  // stays valid.
  struct Call {
    std::string name;
    std::array<f32, 2> value;
  };
  std::vector<Call> calls;
  u32 unapplied = 0;
};

class RecordingEngine : public C3DEngineNULL {
 public:
  using C3DEngineNULL::C3DEngineNULL;
  // A negative result from AddShader reaches the caller as a null shader. Every shader returned
  // here is a RecordingShader, and the cast in Recorder relies on that.
  C3DShader* CreateShader(u32 flags, u32 options) override {
    auto* shader = new RecordingShader(m_pSharedInfos);
    return AddShader(shader, flags, options) < 0 ? nullptr : shader;
  }
  // Both queries answer 0 for yes and ERR_FAILED for no, so the flags below read the opposite way
  // from the returned number.
  i32 IsShaderSupported() override { return shaders ? 0 : ERR_FAILED; }
  i32 IsDefaultShaderSupported() override { return defaultShader ? 0 : ERR_FAILED; }
  bool shaders = true;
  bool defaultShader = false;
};

const ModuleDescriptor& Renderer(u32 row) { return g_aRendererDescriptors[row]; }
// These are row positions in g_aRendererDescriptors, not renderer ids: reordering that table would
// silently point the cases at other renderers.
constexpr u32 kDX10 = 0, kDX9 = 1, kGL = 4, kGLES2 = 6;
const ModuleDescriptor kHeadlessShaders = {RENDERER_NULL, u"NULL", u"Headless", 0x10000, 0x01002000};

class ShaderEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    s->m_nVirtualWidth = 1024;
    s->m_nVirtualHeight = 768;
    world.m_p3DEngine = &engine;
    ASSERT_EQ(engine.Load(nullptr), 0);
    // GL is the starting renderer, so tests that choose none load the .gl.frag sources.
    s->m_module3D.pDescriptor = &Renderer(kGL);
    UsePacker(AllFiles());
  }
  // The effects are released while the engine they were loaded on is still loaded. The world is
  // declared before the engine and the math object and so is destroyed after them; clearing its
  // pointers here keeps it from holding addresses of destroyed members.
  void TearDown() override {
    shaders.Release();
    CloseResPacker(&s->m_packer);
    s->m_pParametersApp = nullptr;
    engine.Release();
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = s->m_p3DMath = nullptr;
    s->m_module3D.pDescriptor = nullptr;
  }

  static std::vector<PackerEntry> AllFiles() { return ShaderFiles(); }
  // Replaces the current pack with one holding just these entries. The same packer struct is
  // reused, so the old pack is closed before the new one is opened into it.
  void UsePacker(std::vector<PackerEntry> entries) {
    Bytes packer;
    ASSERT_TRUE(BuildPacker(std::move(entries), &packer));
    const std::string path = folder.Write("shaders.pak", packer);
    CloseResPacker(&s->m_packer);
    ASSERT_EQ(OpenResPacker(&s->m_packer, UtilsUtf8ToUtf16(path).c_str(), 0), 0);
    s->m_pfnOpenPacked = OpenResPackerEntry;
  }
  // Assigning params destroys the previous parameters object, so the shared pointer is set again
  // straight away. The transition test calls this before Load in each case.
  void UseParameters(const std::string& text) {
    params = std::make_unique<CUtilsParametersStatic>(reinterpret_cast<const u8*>(text.data()),
                                                       static_cast<u32>(text.size()), 0);
    s->m_pParametersApp = params.get();
  }
  // A null effect, an effect without a shader and a shader without a name all give "", which is
  // how the tables write "no shader loaded".
  static std::string Name(const CShaderEffect* effect) {
    const C3DShader* shader = effect ? effect->GetShader() : nullptr;
    return shader && shader->m_szName ? UtilsUtf16ToUtf8(shader->m_szName) : "";
  }
  // The effect must be non-null. The downcast holds because the engine in this fixture creates no
  // other kind of shader.
  RecordingShader* Recorder(const CShaderEffect* effect) { return static_cast<RecordingShader*>(effect->GetShader()); }

  TestFolder folder;
  CSeekwellWorld world;
  C3DMath math;
  CSharedInfos* s = nullptr;
  // The engine and the manager are built from the world's shared infos, so both have to stay
  // declared after world.
  RecordingEngine engine{world.m_pSharedInfos};
  CShaderManager shaders{world.m_pSharedInfos};
  std::unique_ptr<CUtilsParametersStatic> params;
};

}  // namespace

// The source follows the renderer's family; a renderer without shaders, and the headless one,
// leave both effects inert; a shader renderer of no known family fails the load.
TEST_F(ShaderEffects, EachRendererFamilyLoadsItsOwnSource) {
  struct Case {
    const ModuleDescriptor* renderer;
    bool shaders;
    i32 result;
    const char* transition;
    const char* fallback;
  };
  const Case cases[] = {
      {&Renderer(kGL), true, 0, "transition.gl.frag", "default.gl.frag"},
      {&Renderer(kGLES2), true, 0, "transition.gl.frag", "default.gl.frag"},
      {&Renderer(kDX9), true, 0, "transition.dx.frag", "default.dx.frag"},
      {&Renderer(kDX9), false, 0, "", ""},
      {&kHeadlessShaders, true, 0, "", ""},
      {&Renderer(kDX10), true, ERR_FAILED, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(UtilsUtf16ToUtf8(c.renderer->szLabel) + (c.shaders ? "" : " without shaders"));
    s->m_module3D.pDescriptor = c.renderer;
    engine.shaders = c.shaders;
    EXPECT_EQ(shaders.Load(), c.result);
    EXPECT_EQ(Name(shaders.m_pTransitionShader), c.transition);
    // The default effect is checked only after a successful load, while the transition effect is
    // dereferenced below even after a failed one, so it has to exist in both cases.
    if (c.result == 0) EXPECT_EQ(Name(shaders.m_pDefaultShader), c.fallback);
    // An empty expected name starts with the terminating 0, so it also means that neither texture
    // may be loaded.
    const bool textures = *c.transition != 0;
    EXPECT_EQ(shaders.m_pTransitionShader->m_pNoiseTexture != nullptr, textures);
    EXPECT_EQ(shaders.m_pTransitionShader->m_pControlTexture != nullptr, textures);
    // Released after failed loads too, so the next renderer starts from an unloaded manager.
    shaders.Release();
  }
}

TEST_F(ShaderEffects, AMissingSourceOrTextureFailsTheLoadNamingTheFile) {
  // In order: the transition's source, its two textures and the default effect's source, as the GL
  // renderer from SetUp needs them.
  for (const char* missing : {"transition.gl.frag", "transition_noise.png", "transition_con_b.png", "default.gl.frag"}) {
    SCOPED_TRACE(missing);
    std::vector<PackerEntry> files;
    for (PackerEntry& file : AllFiles()) {
      if (file.name != missing) files.push_back(file);
    }
    UsePacker(files);
    EXPECT_EQ(shaders.Load(), ERR_FAILED);
    EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError), std::string("Missing file: ") + missing);
    shaders.Release();
  }
}

// The seven uniforms, in order, for the fade ratio and the item's rectangle.
TEST_F(ShaderEffects, TheTransitionSetsItsSevenUniformsInOrder) {
  struct Case {
    const char* border;
    f32 ratio;
    f32 min[2], max[2];
    std::array<f32, 2> minPos, posScale;
    f32 trans, borderFactor;
  };
  // The position is (min x, 1 - max y) and the scale is 1 / (max - min). In the second row, min
  // (0.25, 0.5) and max (0.75, 0.75) give position (0.25, 1 - 0.75 = 0.25) and scale (1 / 0.5 = 2,
  // 1 / 0.25 = 4). The transition value is 1 - ratio, so 0.25 becomes 0.75. The border factor is 1
  // / width, so 0.4 becomes 2.5; a width of zero or below gives 1 instead of a division.
  const Case cases[] = {
      {"0.4", 0.0f, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, 1.0f, 2.5f},
      {"0.25", 0.25f, {0.25f, 0.5f}, {0.75f, 0.75f}, {0.25f, 0.25f}, {2.0f, 4.0f}, 0.75f, 4.0f},
      {"0", 1.0f, {0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {2.0f, 2.0f}, 0.0f, 1.0f},
      {"-1", 0.5f, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.border);
    UseParameters(std::string("[SHADER]\nSHADER_TRANSITION_BORDER_WIDTH=") + c.border +
                  "\nSHADER_TRANSITION_NOISE_AMP=0.5\n");
    ASSERT_EQ(shaders.Load(), 0);
    CShaderTransition* transition = shaders.GetTransitionShader();
    RecordingShader* shader = Recorder(transition);
    ASSERT_TRUE(transition->SetUniforms(c.ratio, c.min, c.max));
    const std::vector<std::string> names = {"u_min_pos",       "u_pos_scale",          "u_trans_ratio",
                                            "u_border_factor", "u_noise_amp",          "u_recip_screen_width",
                                            "u_recip_screen_height"};
    // The noise amplitude arrives as configured, and the last two values are the reciprocals of
    // the virtual size set in SetUp. The zeros match what SetFloat records as the second
    // component.
    const std::vector<std::array<f32, 2>> values = {
        c.minPos, c.posScale, {c.trans, 0.0f}, {c.borderFactor, 0.0f}, {0.5f, 0.0f}, {1.0f / 1024.0f, 0.0f},
        {1.0f / 768.0f, 0.0f}};
    // Stops before the loop can index past the recorded calls. Seven in every case also shows that
    // calls from the previous load don't carry over.
    ASSERT_EQ(shader->calls.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(shader->calls[i].name, names[i]);
      EXPECT_FLOAT_EQ(shader->calls[i].value[0], values[i][0]) << names[i];
      EXPECT_FLOAT_EQ(shader->calls[i].value[1], values[i][1]) << names[i];
    }
    // The noise and control pictures on units 1 and 2; unit 0 keeps the item's own texture.
    EXPECT_EQ(shader->m_apTextures[0], nullptr);
    EXPECT_EQ(shader->m_apTextures[1], transition->m_pNoiseTexture);
    EXPECT_EQ(shader->m_apTextures[2], transition->m_pControlTexture);
    shaders.Release();
  }
}

// A rectangle without width or height would give infinite scales: nothing is begun.
TEST_F(ShaderEffects, AnEmptyRectangleBeginsNothing) {
  ASSERT_EQ(shaders.Load(), 0);
  CShaderTransition* transition = shaders.GetTransitionShader();
  const f32 zero[2] = {0.5f, 0.5f};
  const f32 flat[2] = {0.75f, 0.5f};
  const f32 nan[2] = {std::numeric_limits<f32>::quiet_NaN(), 1.0f};
  // With zero as the minimum, the three maxima give no width and no height, a width of 0.25 with
  // no height, and a NaN width with a height of 0.5. Every ordered comparison with NaN is false,
  // so a plain "width <= 0" check would let the last one through.
  for (const f32* max : {zero, flat, nan}) {
    EXPECT_FALSE(transition->SetUniforms(0.5f, zero, max));
  }
  // The refusal comes before any side effect: no uniform is set, no shader is applied and the
  // active effect stays null.
  EXPECT_TRUE(Recorder(transition)->calls.empty());
  EXPECT_EQ(Recorder(transition)->m_nApplied, 0u);
  EXPECT_EQ(shaders.GetActiveShader(), nullptr);
}

// The renderers here have no default screen shader: only the transition changes the active
// effect, and it stays the last one begun.
TEST_F(ShaderEffects, WithoutADefaultScreenShaderOnlyTheTransitionBecomesActive) {
  ASSERT_EQ(shaders.Load(), 0);
  shaders.EnableDefaultShader();
  shaders.DisableDefaultShader();
  EXPECT_EQ(shaders.GetActiveShader(), nullptr);
  EXPECT_EQ(Recorder(shaders.m_pDefaultShader)->m_nApplied, 0u);
  const f32 min[2] = {0.0f, 0.0f}, max[2] = {1.0f, 1.0f};
  ASSERT_TRUE(shaders.GetTransitionShader()->SetUniforms(0.5f, min, max));
  // Apply ends the transition: afterwards its shader is no longer current, yet with no default
  // shader to return to, the manager still reports it as active.
  shaders.GetTransitionShader()->Apply();
  EXPECT_EQ(shaders.GetActiveShader(), shaders.GetTransitionShader());
  EXPECT_FALSE(Recorder(shaders.GetTransitionShader())->m_bCurrent);
  EXPECT_EQ(Recorder(shaders.m_pDefaultShader)->m_nApplied, 0u);
}

// With a default screen shader it is begun once around the draw, ended while an item
// dissolves and begun again after it.
TEST_F(ShaderEffects, TheDefaultScreenShaderMakesWayForTheTransition) {
  engine.defaultShader = true;
  ASSERT_EQ(shaders.Load(), 0);
  RecordingShader* fallback = Recorder(shaders.m_pDefaultShader);
  shaders.EnableDefaultShader();
  // The repeated call must not begin the shader again, so the count stays at 1.
  shaders.EnableDefaultShader();
  EXPECT_EQ(fallback->m_nApplied, 1u);
  EXPECT_EQ(shaders.GetActiveShader(), shaders.m_pDefaultShader);

  const f32 min[2] = {0.0f, 0.0f}, max[2] = {1.0f, 1.0f};
  // SetUniforms does more than set values: it makes the transition active and takes the default
  // shader off.
  ASSERT_TRUE(shaders.GetTransitionShader()->SetUniforms(0.5f, min, max));
  EXPECT_FALSE(fallback->m_bCurrent);
  EXPECT_EQ(shaders.GetActiveShader(), shaders.GetTransitionShader());
  // Naming the effect that is already active changes nothing; the default shader's count is still
  // 1.
  shaders.SetActiveShader(shaders.GetTransitionShader());
  EXPECT_EQ(fallback->m_nApplied, 1u);
  // Ending the transition hands the screen back to the default shader, which is its second begin.
  shaders.GetTransitionShader()->Apply();
  EXPECT_EQ(fallback->m_nApplied, 2u);
  EXPECT_TRUE(fallback->m_bCurrent);
  EXPECT_EQ(shaders.GetActiveShader(), shaders.m_pDefaultShader);

  // Disabling ends the default shader without another begin, so the count stays at 2 and no effect
  // is active.
  shaders.DisableDefaultShader();
  EXPECT_FALSE(fallback->m_bCurrent);
  EXPECT_EQ(shaders.GetActiveShader(), nullptr);
  EXPECT_EQ(fallback->m_nApplied, 2u);
}
