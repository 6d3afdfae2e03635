// The main menu's credits through the OpenGL renderer: rows of white letters laid out over the
// whole window show only inside the square of the popup's mask element, which marks the depth
// buffer first. The picture is kept as build-test/artifacts/credits-mask.png (the tests run in
// build-test/tests). Without an X display the test skips.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_GL/GlFixture.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "SeekData/Bytes.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr int kSide = 128;
constexpr f32 kMask0 = 40.0f, kMask1 = 88.0f;  // the mask square, window pixels
const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Serves a main credits file of full rows of letters.
class PixelMenu : public CObjectsInterfaceMenu {
 public:
  PixelMenu(CSharedInfos* s, u32 index) : CObjectsInterfaceMenu(s, index, 0) {}
  i32 OnLoadCreditsTextEx(const wchar* path, wchar* buffer, ResPacker*) override {
    for (u32 i = 0; i <= CREDITS_TEXT_MAX; ++i) buffer[i] = 0;
    if (std::u16string(path).find(u"credits_main") == std::u16string::npos) return ERR_FAILED;
    std::u16string text;
    for (int row = 0; row < 12; ++row) text += u"MMMMMMMMMMMMMMMM\n";
    for (size_t i = 0; i < text.size(); ++i) buffer[i] = text[i];
    return 0;
  }
};

class CreditsPixels : public GlTest {
 protected:
  CreditsPixels() : GlTest(kSide, kSide) {}
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The game's part of the world: its objects manager and font, reached through the world
    // pointer of the renderer's world data.
    game.m_p3DEngine = engine;
    game.m_p3DMath = &math;
    owner = std::make_unique<CObjectsManager>(s);
    objects = owner.get();
    game.m_pObjectsManager = objects;
    s->m_pWorld = &game;
    s->m_pSharedInfosEx = &ex;
    s->m_dFrameFactor = 1.0;
    s->m_bDepthWrite = RenderSwitch{1, 1};  // as the world's load sets it
    math.Identity(ex.m_mSceneView);
    math.Identity(ex.m_mScreenView);
    math.Identity(ex.m_mUiScale);
    ex.m_fTextScale = ex.m_fScaleX = ex.m_fScaleY = 1.0f;
    ex.m_fonts.menuCreditsSize = {10.0f, 10.0f};
    ex.m_fonts.nMenuColor = 0xFFFFFFFF;
    ex.m_nHighlightElement = ex.m_nHighlightElement2 = -1;
    ASSERT_TRUE(ReadFileBytes(kFace, &face));
    font = new CLumenFont(s);
    ASSERT_EQ(font->Init(FONT_TYPE_TRUETYPE, FONT_KIND_SCREEN, 1024), 0);
    ASSERT_EQ(font->MakeFontTTFFromAddress(u"face", face.data(), static_cast<u32>(face.size()), 30, 3), 0);
    game.m_pFont = font;

    objects->m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(void*)));
    objects->m_nObjectCount = 2;
    menu = new PixelMenu(s, 0);
    objects->m_ppObjects[0] = menu;
    menu->m_nPopupObject = 1;
    MakePopup();
  }
  void TearDown() override {
    if (objects) {
      objects->Release();
      if (font) {
        font->Release();
        delete font;
      }
      game.m_pFont = nullptr;
      game.m_pObjectsManager = nullptr;
      game.m_p3DEngine = nullptr;
      game.m_p3DMath = nullptr;
      s->m_pWorld = &world;
      s->m_pSharedInfosEx = nullptr;
    }
    GlTest::TearDown();
  }
  // Element 0 "ref": the credits area, the whole window, whose highlight item is element 1,
  // the mask: a dark grey square.
  void MakePopup() {
    popup = new CObjectsInterfacePopups(s, 1, 0);
    objects->m_ppObjects[1] = popup;
    ASSERT_EQ(popup->Load(), 0);
    C3DObject* mesh = popup->m_pMesh;
    ASSERT_EQ(mesh->InitConstruct(2, 8, 12), 0);
    mesh->LockIndices();
    const f32 squares[2][4] = {{0, 0, kSide, kSide}, {kMask0, kMask0, kMask1, kMask1}};
    for (u32 i = 0; i < 2; ++i) {
      const f32* q = squares[i];
      const f32 corners[4][2] = {{q[0], q[1]}, {q[2], q[1]}, {q[2], q[3]}, {q[0], q[3]}};
      for (u32 v = 0; v < 4; ++v) mesh->SetVertex(4 * i + v, corners[v][0], corners[v][1], 0.0f, 0xFF404040, 0, 0);
      const u32 quad[6] = {0, 1, 2, 0, 2, 3};
      for (u32 k = 0; k < 6; ++k) mesh->SetIndex(6 * i + k, quad[k]);
      mesh->SetEntry(i, 4 * i, 4, 6 * i, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    }
    mesh->Update(1);
    popup->m_pElements = popup->AllocElements(2);
    popup->m_nElementCount = 2;
    for (u32 i = 0; i < 2; ++i) {
      popup->InitElement(i);
      ElementInfo* e = popup->GetElement(i);
      e->m_nEntry = e->m_nDrawIndex = i;
      e->m_nColor = 0xFFFFFFFF;
      e->m_nParent = e->m_nId = e->m_nTextBox = e->m_nCollisionRef = e->m_nHitRect = -1;
      e->m_nHighlightRef = e->m_nObstructionRef = e->m_nDragArea = -1;
    }
    ElementInfo* area = popup->GetElement(0);
    area->m_rcDesign[0] = 0.0f, area->m_rcDesign[1] = 0.0f, area->m_rcDesign[2] = kSide, area->m_rcDesign[3] = kSide;
    area->m_nHighlightRef = 1;
    popup->m_nItemRef = 0;
  }
  static bool Lit(Rgb p) { return ((p >> 16) & 0xFF) > 0x80; }

  CSeekwellWorld game;
  CSharedInfosEx ex{};
  std::unique_ptr<CObjectsManager> owner;
  CObjectsManager* objects = nullptr;
  Bytes face;
  CLumenFont* font = nullptr;
  PixelMenu* menu = nullptr;
  CObjectsInterfacePopups* popup = nullptr;
};

TEST_F(CreditsPixels, TheTextShowsOnlyInsideTheMask) {
  ASSERT_EQ(menu->LoadCreditsText(0), 0);
  // After this frame's rise of 2 units the text stands where it was laid out.
  menu->m_fCreditsScroll = 2.0f;
  ASSERT_EQ(engine->BeginScene(), 0);
  menu->DrawCredits(static_cast<f32>(kSide));
  const DrawnImage picture = Frame();
  KeepPicture(picture, "credits-mask.png");
  int inside = 0, outside = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool inMask = x >= kMask0 && x < kMask1 && y >= kMask0 && y < kMask1;
      const u8* p = picture.At(x, y);
      if (p[0] > 0x80) ++(inMask ? inside : outside);
    }
  }
  EXPECT_GT(inside, 100) << "the letters show through the mask";
  EXPECT_EQ(outside, 0) << "and nowhere else";
  EXPECT_EQ(engine->EndScene(), 0);
}

}  // namespace
