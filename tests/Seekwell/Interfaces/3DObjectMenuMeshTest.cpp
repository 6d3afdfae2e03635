// The main menu's slice meshes on the headless renderer: the quads BuildMesh makes, the snapped
// placement of SetSize (also with a repeating body and without ends), the slice textures with
// their wrap flags under the screen's texture shift, and drawing with the mesh's colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Interfaces/3DObjectMenuButton.h"
#include "Interfaces/3DObjectMenuDialog.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "Seekwell/ObjectsFixture.h"
#include "Seekwell/OverlayPictures.h"

namespace {

// The order is the slice order: the build test compares the texture of entry i with file i, so
// entry 1 is the button's body.
const char* const kButtonFiles[] = {"btn_left.png", "btn_body.png", "btn_right.png"};
// Three rows of three, from the upper left corner to the bottom right one, which puts the body at
// index 4.
const char* const kDialogFiles[] = {"dlg_up_left.png",     "dlg_up.png",     "dlg_up_right.png",
                                    "dlg_left.png",        "dlg_body.png",   "dlg_right.png",
                                    "dlg_bottom_left.png", "dlg_bottom.png", "dlg_bottom_right.png"};

// The slices at their default names: the button body 32 texels wide, every other slice 16, the
// dialog's upper left corner 64 (to see the texture shift).
std::vector<PackerEntry> SlicePictures(const std::string& missing = "") {
  // A name equal to `missing` is left out of the list, so that slice has no picture in the packer;
  // the empty default leaves none out.
  std::vector<PackerEntry> pictures;
  for (const char* name : kButtonFiles)
    if (name != missing) pictures.push_back(WhitePicture(name, std::string(name) == "btn_body.png" ? 32 : 16));
  for (const char* name : kDialogFiles)
    if (name != missing) pictures.push_back(WhitePicture(name, std::string(name) == "dlg_up_left.png" ? 64 : 16));
  return pictures;
}

// SetUp gives the packer its slices and the app an empty [MENU_DIALOG] section. A test that needs
// other settings calls UseParameters again before it loads a mesh, because the settings are read
// during the load.
class MenuMesh : public ObjectsFixture {
 protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    UsePacker(SlicePictures());
    UseParameters("");
  }
  void TearDown() override {
    // The parameters object dies with the fixture, after TearDown, so the shared infos must let go
    // of it here.
    s->m_pParametersApp = nullptr;
    ObjectsFixture::TearDown();
  }
  void UseParameters(const std::string& lines) {
    // The text is a member because the parameters object is given the address of its bytes, which
    // have to outlive this call.
    text = "[MENU_DIALOG]\n" + lines;
    params = std::make_unique<CUtilsParametersStatic>(reinterpret_cast<const u8*>(text.data()),
                                                       static_cast<u32>(text.size()), 0);
    // Each call makes a new object and destroys the previous one, so the shared pointer has to be
    // set again every time.
    s->m_pParametersApp = params.get();
  }
  // A button built from its default slices.
  std::unique_ptr<C3DObjectMenuButton> Button(MenuSliceSettings* settings = nullptr) {
    auto button = std::make_unique<C3DObjectMenuButton>(s);
    MenuSliceSettings read;
    // EXPECT is used because ASSERT needs a function returning void. After a failed load the
    // button is still returned, so a caller that needs the mesh checks m_pObject itself.
    EXPECT_EQ(LoadMenuMesh(button.get(), C3DObjectMenuButton::kSlices, settings ? settings : &read), 0);
    return button;
  }

  // Declared before params and therefore destroyed after it, so the bytes outlast the object that
  // was built on them.
  std::string text;
  std::unique_ptr<CUtilsParametersStatic> params;
};

vec3 Position(C3DObject* object, u32 vertex) {
  vec3 p{};
  object->GetVertexPosition(&p, vertex);
  return p;
}
vec2 UV(C3DObject* object, u32 vertex) {
  vec2 uv{};
  object->GetVertexUV(&uv, vertex);
  return uv;
}

TEST_F(MenuMesh, BuildMeshMakesOneTexturedStripPerSlice) {
  C3DObjectMenuButton button(s);
  C3DObjectMenuDialog dialog(s);
  MenuSliceSettings settings;
  ASSERT_EQ(LoadMenuMesh(&button, C3DObjectMenuButton::kSlices, &settings), 0);
  ASSERT_EQ(LoadMenuMesh(&dialog, C3DObjectMenuDialog::kSlices, &settings), 0);
  struct Case {
    C3DObjectMenuMesh* mesh;
    u32 quads;
    const char* const* files;
  };
  for (const Case& c : {Case{&button, 3, kButtonFiles}, Case{&dialog, 9, kDialogFiles}}) {
    C3DObject* object = c.mesh->m_pObject;
    ASSERT_NE(object, nullptr);
    // The mask drops the top four bits, so the test says nothing about them.
    EXPECT_EQ(object->m_nCreationFlags & 0xFFFFFFF, 0x28010u);
    EXPECT_EQ(object->m_nRenderFlags, 0x20c29u);
    ASSERT_EQ(object->m_nEntryCount, c.quads);
    EXPECT_EQ(object->m_nVertexCount, 4 * c.quads);
    for (u32 i = 0; i < c.quads; ++i) {
      SCOPED_TRACE(c.files[i]);
      u32 base, vertices, start, indexes, primitives, kind, cull, source;
      object->GetEntryFields(i, &base, &vertices, &start, &indexes, &primitives, &kind, &cull, &source);
      // For entry 4 of the dialog this expects base vertex 16, 4 vertices, start index 16, 4
      // indexes, 2 triangles, a strip, cull 1 and source 4.
      EXPECT_EQ(std::vector<u32>({base, vertices, start, indexes, primitives, kind, cull, source}),
                std::vector<u32>({4 * i, 4, 4 * i, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, i}));
      // Indexes count from the entry's base vertex: quad 4 also holds 0 to 3, and its base of 16
      // leads to vertices 16 to 19.
      for (u32 k = 0; k < 4; ++k) EXPECT_EQ(object->GetIndex(4 * i + k), k);
      const C3DTexture* texture = object->GetEntryTexture(i, 0);
      ASSERT_NE(texture, nullptr);
      EXPECT_EQ(std::u16string(texture->m_szName), UtilsUtf8ToUtf16(c.files[i]));
    }
  }
}

TEST_F(MenuMesh, SetSizeSnapsTheSlicesToWholeUnits) {
  struct Case {
    f32 width, height, end;
    u8 repeat;
    // Quad q runs from x[q] to x[q + 1], so neighbouring slices share an edge and leave no gap.
    f32 x[4];  // left, body start, body end, right
    f32 bottom, top, uMax;
  };
  // The edges and the end width are snapped separately and then added. For 101 wide with ends of
  // 16.5 the body starts at -51 + 16 = -35, whereas the unsnapped sum -50.5 + 16.5 would give -34.
  const Case cases[] = {
      {100, 40, 16, 0, {-50, -34, 34, 50}, -20, 20, 1},
      // A 68-unit body over a 32-texel body texture: r(2.125) = 2 repeats.
      {100, 40, 16, 1, {-50, -34, 34, 50}, -20, 20, 2},
      // No ends: zero-width end quads and the body over the whole width.
      {100, 40, 0, 0, {-50, -50, 50, 50}, -20, 20, 1},
      // Halves snap down: r(-50.5) = -51, r(50.5) = 50, r(16.5) = 16.
      {101, 41, 16.5f, 0, {-51, -35, 34, 50}, -21, 20, 1},
      // A 78-unit body over 32 texels: r(2.4375) = 2; a 84-unit one: r(2.625) = 3.
      {110, 20, 16, 1, {-55, -39, 39, 55}, -10, 10, 2},
      {116, 20, 16, 1, {-58, -42, 42, 58}, -10, 10, 3},
  };
  // One button goes through all the rows, so a SetSize must overwrite what the one before left:
  // the third row has to bring the body's u back from 2 to 1.
  std::unique_ptr<C3DObjectMenuButton> button = Button();
  C3DObject* object = button->m_pObject;
  ASSERT_NE(object, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " end " << c.end << " repeat " << int{c.repeat});
    button->SetSize(c.width, c.height, c.end, 0xFF102030, c.repeat);
    EXPECT_EQ(button->m_fWidth, c.width);
    EXPECT_EQ(button->m_fHeight, c.height);
    // The ends keep u from 0 to 1 in both modes; the repeat count stretches the body's u alone.
    const f32 us[3] = {1.0f, c.uMax, 1.0f};
    for (u32 q = 0; q < 3; ++q) {
      const u32 v = 4 * q;
      // Strip order: (x0, bottom), (x1, bottom), (x0, top), (x1, top).
      const f32 x0 = c.x[q], x1 = c.x[q + 1];
      const f32 expected[4][4] = {{x0, c.bottom, 0, 0}, {x1, c.bottom, us[q], 0}, {x0, c.top, 0, 1}, {x1, c.top, us[q], 1}};
      for (u32 k = 0; k < 4; ++k) {
        const vec3 p = Position(object, v + k);
        const vec2 uv = UV(object, v + k);
        // Snapped positions and repeat counts are whole numbers, which floats hold exactly, so the
        // comparison needs no tolerance.
        EXPECT_EQ(std::vector<f32>({p.x, p.y, p.z, uv.x, uv.y}),
                  std::vector<f32>({expected[k][0], expected[k][1], 0.0f, expected[k][2], expected[k][3]}))
            << "quad " << q << " vertex " << k;
        EXPECT_EQ(object->GetVertexColor(v + k), 0xFF102030u);
      }
    }
  }
}

// With repeating on, the middle column of the dialog gains 0x1000 and the middle row 0x2000; the
// body lies in both and gets 0x3052. The corners and the button's ends stay at 0x52.
TEST_F(MenuMesh, SliceTexturesTakeTheirWrapFlags) {
  struct Case {
    const char* settings;
    std::vector<u32> button, dialog;
  };
  const Case cases[] = {
      {"", {0x52, 0x52, 0x52}, {0x52, 0x52, 0x52, 0x52, 0x52, 0x52, 0x52, 0x52, 0x52}},
      {"BTN_REPEAT_X=1\nDLG_REPEAT_XY=1\n",
       {0x52, 0x1052, 0x52},
       {0x52, 0x1052, 0x52, 0x2052, 0x3052, 0x2052, 0x52, 0x1052, 0x52}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    UseParameters(c.settings);
    for (const MenuSliceSet* set : {&C3DObjectMenuButton::kSlices, &C3DObjectMenuDialog::kSlices}) {
      C3DTexture* textures[MENU_MAX_SLICES] = {};
      MenuSliceSettings settings;
      ASSERT_EQ(LoadMenuSliceTextures(s, *set, textures, &settings), 0);
      // The second row holds a repeat line for each of the two sets, so both loads must report it.
      EXPECT_EQ(settings.bRepeat, c.settings[0] ? 1 : 0);
      std::vector<u32> formats;
      for (u32 i = 0; i < set->nCount; ++i) formats.push_back(textures[i]->m_nOptions);
      EXPECT_EQ(formats, set->nCount == 3 ? c.button : c.dialog);
      // No mesh takes these textures over, so the test gives back each one it received.
      for (u32 i = 0; i < set->nCount; ++i) EXPECT_EQ(engine->ReleaseTexture(textures[i], 0), 0);
    }
  }
}

TEST_F(MenuMesh, SlicesLoadUnderTheScreensTextureShift) {
  ex->m_nScreenTextureShift = 1;
  // A stale value that the load must replace: a shift of 3 would make the 64 texel corner 8 wide
  // instead of 32. Afterwards the shift is expected at 0, not back at 3.
  s->m_nTextureShift = 3;
  C3DObjectMenuDialog dialog(s);
  MenuSliceSettings settings;
  ASSERT_EQ(LoadMenuMesh(&dialog, C3DObjectMenuDialog::kSlices, &settings), 0);
  EXPECT_EQ(dialog.m_pObject->GetEntryTexture(0, 0)->m_nWidth, 32u);  // 64 halved
  EXPECT_EQ(s->m_nTextureShift, 0);
}

TEST_F(MenuMesh, AMissingSliceFailsAndKeepsNothing) {
  ex->m_nScreenTextureShift = 1;
  UsePacker(SlicePictures("dlg_body.png"));
  // Counted after the packer is replaced and before the load, so any slice texture left over from
  // the failed load shows up as a difference.
  const u32 before = engine->m_plistTextures.GetCount();
  C3DObjectMenuDialog dialog(s);
  MenuSliceSettings settings;
  // A value no default gives; finding it unchanged shows that a failed load leaves the caller's
  // settings alone.
  settings.fWidthRatio = 7.0f;
  EXPECT_EQ(LoadMenuMesh(&dialog, C3DObjectMenuDialog::kSlices, &settings), ERR_FAILED);
  EXPECT_EQ(dialog.m_pObject, nullptr);
  EXPECT_EQ(settings.fWidthRatio, 7.0f);
  EXPECT_EQ(s->m_nTextureShift, 0);
  EXPECT_EQ(std::u16string(s->m_szLastError), u"Missing file: dlg_body.png");
  EXPECT_EQ(engine->m_plistTextures.GetCount(), before);
}

TEST_F(MenuMesh, RatiosAreReadAndKeptFinite) {
  struct Case {
    const char* lines;
    f32 width, height;
  };
  // 1e999 is beyond the range of a double and reads as infinity, in either sign; such a ratio
  // falls back to 1.
  const Case cases[] = {
      {"", 1.0f, 1.0f},
      {"BTN_WIDTH_RATIO=1.5\nBTN_HEIGHT_RATIO=0.75\n", 1.5f, 0.75f},
      {"BTN_WIDTH_RATIO=1e999\nBTN_HEIGHT_RATIO=-1e999\n", 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    UseParameters(c.lines);
    MenuSliceSettings settings;
    std::unique_ptr<C3DObjectMenuButton> button = Button(&settings);
    EXPECT_EQ(settings.fWidthRatio, c.width);
    EXPECT_EQ(settings.fHeightRatio, c.height);
  }
}

// The sample's painted slices stand in its packer at the default names.
TEST_F(MenuMesh, TheSampleSlicesLoadByTheirDefaultNames) {
  // The fixture's packer is closed first because the sample's is opened into the same member.
  CloseResPacker(&s->m_packer);
  const std::string pak = std::string(SEEKWELL_SAMPLE_DATA) + "/Seekwell_full_Win32.HD.pak";
  ASSERT_EQ(OpenResPacker(&s->m_packer, UtilsUtf8ToUtf16(pak).c_str(), 0), 0);
  C3DObjectMenuButton button(s);
  C3DObjectMenuDialog dialog(s);
  MenuSliceSettings settings;
  ASSERT_EQ(LoadMenuMesh(&button, C3DObjectMenuButton::kSlices, &settings), 0);
  ASSERT_EQ(LoadMenuMesh(&dialog, C3DObjectMenuDialog::kSlices, &settings), 0);
  // Entry 1 is the button's body and entry 4 the dialog's. The fixture's own dialog body is 16
  // wide, so 64 can come only from the sample's picture.
  EXPECT_EQ(button.m_pObject->GetEntryTexture(1, 0)->m_nWidth, 32u);
  EXPECT_EQ(dialog.m_pObject->GetEntryTexture(4, 0)->m_nWidth, 64u);
}

TEST_F(MenuMesh, DrawUsesTheMeshColourAndPlacementAndReleaseGivesAllBack) {
  // Taken before the button loads its slices, so that the count after Release can be compared with
  // it.
  const u32 before = engine->m_plistTextures.GetCount();
  std::unique_ptr<C3DObjectMenuButton> button = Button();
  EXPECT_EQ(button->m_nColor, 0xFFFFFFFFu);
  button->SetSize(100, 40, 16, 0xFFFFFFFF, 0);
  button->SetColor(0xFF336699);
  // The alpha replaces the top byte and leaves the rest: 0xFF336699 becomes 0x80336699, the colour
  // expected in each draw.
  button->SetAlpha(0x80);
  button->SetPosition(200.0f, 150.0f, 0.0f);
  DeviceBlockNULL* device = DeviceNULL(s);
  // Emptied so that the three records below, one for each slice, come from this Draw alone.
  device->drawLog.clear();
  button->Draw();
  ASSERT_EQ(device->drawLog.size(), 3u);
  for (const DrawRecordNULL& draw : device->drawLog) {
    EXPECT_EQ(draw.nColor, 0x80336699u);
    // Elements 12 and 13 of the world matrix hold the x and y of the translation.
    EXPECT_EQ(draw.matWorld[12], 200.0f);
    EXPECT_EQ(draw.matWorld[13], 150.0f);
  }
  EXPECT_EQ(button->Release(), 0);
  EXPECT_EQ(button->m_pObject, nullptr);
  EXPECT_EQ(engine->m_plistTextures.GetCount(), before);
  device->drawLog.clear();
  // After Release there is no mesh object, and both Draw and SetSize must cope with that and draw
  // nothing.
  button->Draw();
  button->SetSize(10, 10, 2, 0xFFFFFFFF, 1);
  EXPECT_TRUE(device->drawLog.empty());
}

}  // namespace
