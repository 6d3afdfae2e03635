// The main menu's credits: the credits file reader, the files and lines the credits are
// assembled from, the scrolling through the mask, the pointer while they show and the version
// line.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Objects/DragInertia.h"
#include "Objects/ExtraDimTextString.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStream.h"
#include "SeekData/Bytes.h"
#include "SeekData/StringsWriter.h"
#include "Seekwell/ManagerWorld.h"
#include "Seekwell/Objects/ExtraDimTextFixture.h"

namespace {

// A credits file: the string-table header with its fields as given, then the units.
Bytes CreditsFile(const std::u16string& units, u8 charSize = 2, u8 width = 2, u32 count = 1) {
  // The header takes 10 bytes: character size at offset 0, unit count at offset 1, offset width at
  // 5 and entry count at 6. The units follow from offset 10, and the unit count is always the real
  // one, so a test that wants a false count has to poke it afterwards.
  Bytes out;
  AppendU8(out, charSize);
  AppendU32(out, static_cast<u32>(units.size()));
  AppendU8(out, width);
  AppendU32(out, count);
  for (char16_t c : units) AppendU16(out, c);
  return out;
}

struct ReadResult {
  i32 result;
  std::u16string text;
  bool tooBig;
};

// Runs the reader on a buffer one unit longer than CREDITS_TEXT_MAX, which leaves room for the
// terminator of a full text. The buffer starts out as '#' so that a terminator the reader fails to
// write shows up in the text. The bytes are taken by value and stay alive as long as the stream
// that points into them.
ReadResult Read(Bytes bytes, wchar bar = u'|') {
  std::vector<wchar> buffer(CREDITS_TEXT_MAX + 1, u'#');
  CUtilsStreamStatic stream(UTILS_STREAM_READ, bytes.data(), static_cast<u32>(bytes.size()), nullptr);
  EXPECT_EQ(stream.Open(), 0);
  bool tooBig = false;
  const i32 result = ReadCreditsText(&stream, buffer.data(), bar, &tooBig);
  return {result, std::u16string(buffer.data()), tooBig};
}

TEST(CreditsReader, HeaderChecksSeparatorsAndTerminator) {
  const std::u16string full(CREDITS_TEXT_MAX, u'x');  // no zero at its end
  Bytes shortText = CreditsFile(u"abc");
  // One byte goes, so the header still announces three units while the last one is only half
  // there.
  shortText.pop_back();
  Bytes countBeyond = CreditsFile(u"ab");
  // Offset 1 is the unit count. Only the header lies here, as the file still holds two units, so
  // the limit has to be checked on the announced count. This is the one case that sets tooBig; a
  // text that is merely short fails without it.
  PokeU32(countBeyond, 1, CREDITS_TEXT_MAX + 1);
  struct Case {
    const char* what;
    Bytes bytes;
    i32 result;
    std::u16string text;
    bool tooBig;
  };
  // The first case needs its explicit length of 14 because the literal has zeros inside. Its bar
  // and its inner zero both become line breaks, and the zero in last place ends the text. In "ab|"
  // the bar is the last unit and is left as it is, which shows that the last unit isn't converted.
  const std::vector<Case> cases = {
      {"two entries", CreditsFile(std::u16string(u"By|the\0sample\0", 14)), 0, u"By\nthe\nsample", false},
      {"last unit kept", CreditsFile(u"ab|"), 0, u"ab|", false},
      {"1-byte characters", CreditsFile(u"ab", 1), ERR_FAILED, u"", false},
      {"4-byte offsets", CreditsFile(u"ab", 2, 4), ERR_FAILED, u"", false},
      {"1-byte offsets", CreditsFile(u"ab", 2, 1), ERR_FAILED, u"", false},
      {"short header", Bytes{2, 1, 0, 0}, ERR_FAILED, u"", false},
      {"short text", shortText, ERR_FAILED, u"", false},
      {"more than the limit", countBeyond, ERR_FAILED, u"", true},
      {"empty", CreditsFile(u""), 0, u"", false},
      {"full and unterminated", CreditsFile(full), 0, full, false},
  };
  for (const Case& c : cases) {
    const ReadResult r = Read(c.bytes);
    EXPECT_EQ(r.result, c.result) << c.what;
    EXPECT_EQ(r.text, c.text) << c.what;
    EXPECT_EQ(r.tooBig, c.tooBig) << c.what;
  }
  // Indexed text: the bar is the code of '|', and '|' itself stays.
  EXPECT_EQ(Read(CreditsFile(u"a|b\x1F" u"c"), 0x1F).text, u"a|b\nc");
}

// Picks the element the test chooses, pressed there.
class CreditsPopups : public CObjectsInterfacePopups {
 public:
  CreditsPopups(CSharedInfos* s, u32 index) : CObjectsInterfacePopups(s, index, 0) {}
  // The coordinates are ignored: the test sets `picked` to an element index, and a negative value
  // stands for a pointer over no element. The object index is filled in as well, so that the pick
  // names this popup.
  i32 PickElement(f32, f32, PickRecord* pick, f32, i32, f32*, f32*) override {
    if (picked < 0) return ERR_FAILED;
    pick->m_nObject = m_nIndex;
    pick->m_nElement = static_cast<u32>(picked);
    return 0;
  }
  i32 HitTestPick(f32, f32, PickRecord*) override { return 0; }
  i32 picked = -1;
};

// Serves credits files by name and records every read (path, with the packer).
class RecordingMenu : public CObjectsInterfaceMenu {
 public:
  RecordingMenu(CSharedInfos* s, u32 index) : CObjectsInterfaceMenu(s, index, 0) {}
  i32 OnLoadCreditsTextEx(const wchar* path, wchar* buffer, ResPacker* packer) override {
    // Recorded before anything can fail, so `reads` also holds the attempts that found no file, in
    // the order they were made.
    reads.emplace_back(path, packer != nullptr);
    if (!serve) return CObjectsInterfaceMenu::OnLoadCreditsTextEx(path, buffer, packer);
    // Clears all CREDITS_TEXT_MAX + 1 units, so the copy below needs no terminator of its own and
    // a missing file leaves an empty text. A served file must not be longer than CREDITS_TEXT_MAX.
    for (u32 i = 0; i <= CREDITS_TEXT_MAX; ++i) buffer[i] = 0;
    // The packer flag is part of the key, so the same path can exist in the packer and be missing
    // elsewhere, or the other way round.
    auto it = files.find({path, packer != nullptr});
    if (it == files.end()) return ERR_FAILED;
    for (size_t i = 0; i < it->second.size(); ++i) buffer[i] = it->second[i];
    return 0;
  }
  // When false, reads go to the real loader of the base class but are still recorded.
  bool serve = true;
  std::map<std::pair<std::u16string, bool>, std::u16string> files;
  std::vector<std::pair<std::u16string, bool>> reads;
};

constexpr char16_t kMainCredits[] = u"strings/_strings.fr.credits_main.utf8.ucs2.raw";

class MenuCredits : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    // Two object slots: the menu takes 0 and MakePopup puts the popup in 1, the index the menu is
    // given as its popup object.
    AttachWorld(2);
    m_world.m_p3DMath = s->m_p3DMath = &m_math;
    m_engine = new C3DEngineNULL(s);
    m_world.m_p3DEngine = m_engine;
    ASSERT_EQ(m_engine->Load(nullptr), 0);
    // Identity matrices and scales of 1 keep the numbers in the tests plain: a credits character
    // is 10 wide and 20 high, and positions come out as the sum of popup place and rectangle.
    m_math.Identity(ex->m_mSceneView);
    m_math.Identity(ex->m_mScreenView);
    m_math.Identity(ex->m_mUiScale);
    ex->m_fTextScale = ex->m_fScaleX = ex->m_fScaleY = 1.0f;
    ex->m_fonts.menuCreditsSize = {10.0f, 20.0f};
    ex->m_fonts.nMenuColor = 0xFF102030;
    m_world.m_pFont = &m_font;
    // Bits 12 to 15 of the application flags hold the resource mode, so they are cleared before
    // the new mode is put in and the other flags stay untouched.
    m_world.m_nAppFlags = (m_world.m_nAppFlags & ~0xF000u) | (RESOURCE_PACKER << 12);
    m_menu = new RecordingMenu(s, 0);
    PlaceObject(m_menu, 0, "menu");
    m_menu->m_nPopupObject = 1;
    MakePopup();
  }
  void TearDown() override {
    // The font, the math object and the parameters are members of this class and are destroyed
    // before the base class that holds the world, so the pointers to them are cleared here. The
    // engine is deleted only after the world has been detached.
    m_world.m_pFont = nullptr;
    s->m_pParametersApp = nullptr;
    DetachWorld();
    m_engine->Release();
    delete m_engine;
    m_world.m_p3DEngine = nullptr;
    m_world.m_p3DMath = s->m_p3DMath = nullptr;
  }
  // Popup elements "ref" (the credits area: a 400 x 200 rectangle row at (100, 50)), "mask"
  // (the ref's highlight item) and "close"; the popup stands at (10, 20).
  void MakePopup() {
    m_popup = new CreditsPopups(s, 1);
    m_objects.m_ppObjects[1] = m_popup;
    ASSERT_EQ(m_popup->Load(), 0);
    C3DObject* mesh = m_popup->m_pMesh;
    // Three entries of one quad each: 3 x 4 = 12 vertices and 3 x 6 = 18 indices.
    ASSERT_EQ(mesh->InitConstruct(3, 12, 18), 0);
    mesh->LockIndices();
    for (u32 i = 0; i < 3; ++i) {
      const f32 corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (u32 v = 0; v < 4; ++v) mesh->SetVertex(4 * i + v, corners[v][0], corners[v][1], 0.0f, ~0u, 0, 0);
      // Two triangles that share the diagonal from corner 0 to corner 2. The indices run from 0 to
      // 3 in each quad because the entry carries its own first vertex: entry 1 starts at vertex 4
      // and index 6.
      const u32 quad[6] = {0, 1, 2, 0, 2, 3};
      for (u32 k = 0; k < 6; ++k) mesh->SetIndex(6 * i + k, quad[k]);
      mesh->SetEntry(i, 4 * i, 4, 6 * i, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    }
    mesh->Update(1);
    m_popup->m_pElements = m_popup->AllocElements(3);
    m_popup->m_nElementCount = 3;
    const char* names[] = {"ref", "mask", "close"};
    for (u32 i = 0; i < 3; ++i) {
      m_popup->InitElement(i);
      ElementInfo* e = m_popup->GetElement(i);
      e->m_szName = UtilsStrDupA(names[i], 0);
      // Entry and draw index equal the element index, so the mask is drawn as mesh entry 1, which
      // is what the scroll test looks for in the draw log.
      e->m_nEntry = e->m_nDrawIndex = i;
      e->m_nColor = 0xFFFFFFFF;
      // -1 means no reference. The links the credits need are set after the loop, on element 0
      // alone.
      e->m_nParent = e->m_nId = e->m_nTextBox = e->m_nCollisionRef = e->m_nHitRect = -1;
      e->m_nHighlightRef = e->m_nObstructionRef = e->m_nDragArea = -1;
      e->m_bEnabled = 1;
      e->m_rcDesign[0] = -50, e->m_rcDesign[1] = -25, e->m_rcDesign[2] = 50, e->m_rcDesign[3] = 25;
    }
    // Element 0 leads to everything the credits need: rectangle row 0 gives the area, and the
    // highlight reference gives element 1 as the mask.
    m_popup->GetElement(0)->m_nHitRect = 0;
    m_popup->GetElement(0)->m_nHighlightRef = 1;
    m_popup->m_pRects = static_cast<HitRect*>(UTILS_CALLOC(1, sizeof(HitRect)));
    m_popup->m_pRects[0] = HitRect{0, 100.0f, 50.0f, 500.0f, 250.0f, nullptr};
    m_popup->m_nRectCount = 1;
    // The place is written to position 0 below, so there has to be at least one.
    ASSERT_GE(m_popup->m_nConstructPositionCount, 1u);
    m_popup->m_pConstructPositions[0].x = 10.0f;
    m_popup->m_pConstructPositions[0].y = 20.0f;
    m_popup->m_nItemRef = 0;
    m_popup->m_nCloseButton = 2;
  }
  // `m_app` owns the parameters and the shared infos only borrow them, so the pointer is renewed
  // with each new object.
  void UseParameters(const std::string& text) {
    m_app = std::make_unique<CUtilsParametersStatic>(reinterpret_cast<const u8*>(text.data()),
                                                      static_cast<u32>(text.size()), 0);
    s->m_pParametersApp = m_app.get();
  }
  // The credits text as laid out: the area is wide enough for every line to stay whole.
  std::u16string LaidOut() {
    const ExtraDimTextLine* line = m_menu->m_pCreditsText ? m_menu->m_pCreditsText->GetLine(0) : nullptr;
    return line ? std::u16string(line->m_szText) : u"";
  }

  C3DMath m_math;
  C3DEngineNULL* m_engine = nullptr;
  MonoFont m_font{m_world.m_pSharedInfos};
  RecordingMenu* m_menu = nullptr;
  CreditsPopups* m_popup = nullptr;
  std::unique_ptr<CUtilsParameters> m_app;
};

TEST_F(MenuCredits, MainFileFromThePackerThenFromAnywhereAndTheExtraFile) {
  // Only the non-null file pointer matters, as it makes the external packer count as present. The
  // recording menu serves the texts itself, so nothing is read from this file.
  std::FILE* external = std::tmpfile();
  ASSERT_NE(external, nullptr);
  struct Case {
    const char* what;
    bool externalPacker;
    std::string parameters;
    std::map<std::pair<std::u16string, bool>, std::u16string> files;
    i32 result;
    std::vector<std::pair<std::u16string, bool>> reads;
  };
  const std::u16string extra = u"strings/_strings.fr.steam.utf8.ucs2.raw";
  // Without the parameter the extra name is empty, which leaves two dots side by side in the path.
  const std::u16string noExtra = u"strings/_strings.fr..utf8.ucs2.raw";
  const std::string steam = "[LOGOS_CREDITS]\nEXTRA_CREDITS_NAME_WIN32 = steam\n";
  // The main file is tried in the external packer first and then without one. The extra file is
  // asked for in the external packer whenever there is one, even if the main file was found
  // elsewhere. No case serves the extra file, so its absence isn't an error, while a missing main
  // file fails before the extra one is tried.
  const std::vector<Case> cases = {
      {"in the external packer", true, steam, {{{kMainCredits, true}, u"M"}}, 0, {{kMainCredits, true}, {extra, true}}},
      {"elsewhere", true, steam, {{{kMainCredits, false}, u"M"}}, 0, {{kMainCredits, true}, {kMainCredits, false}, {extra, true}}},
      {"nowhere", true, steam, {}, ERR_FAILED, {{kMainCredits, true}, {kMainCredits, false}}},
      {"no external packer", false, "", {{{kMainCredits, false}, u"M"}}, 0, {{kMainCredits, false}, {noExtra, false}}},
  };
  for (const Case& c : cases) {
    m_world.m_packerExternal.m_pFile = c.externalPacker ? external : nullptr;
    UseParameters(c.parameters);
    m_menu->files = c.files;
    m_menu->reads.clear();
    EXPECT_EQ(m_menu->LoadCreditsText(1), c.result) << c.what;
    EXPECT_EQ(m_menu->reads, c.reads) << c.what;
    EXPECT_EQ(m_menu->m_pCreditsText != nullptr, c.result == 0) << c.what;
    m_menu->ReleaseCreditsText();
  }
  // Cleared before the file is closed, so the world never holds a closed file.
  m_world.m_packerExternal.m_pFile = nullptr;
  std::fclose(external);
}

TEST_F(MenuCredits, TextOfTheFilesAndTheInformationLines) {
  UseParameters("[LOGOS_CREDITS]\nEXTRA_CREDITS_NAME_WIN32 = steam\n");
  // The main text has no line break at its end, so "Extra" must follow "sample" directly: the
  // files are joined with nothing between them.
  m_menu->files = {{{kMainCredits, false}, u"Made by\nthe sample"},
                   {{u"strings/_strings.fr.steam.utf8.ucs2.raw", false}, u"Extra\n"}};
  // The values differ so that each can be recognised in the expected lines: 800x600 is the virtual
  // size, 1024x768 the default size, 15.60 the diagonal, 10.00 its reference, 1.50 the ratio and
  // 0.75 the text scale.
  s->m_nVirtualWidth = 800, s->m_nVirtualHeight = 600;
  s->m_fScreenDiagonal = 15.6f;
  ex->m_fDefaultAppWidth = 1024.0f, ex->m_fDefaultAppHeight = 768.0f;
  ex->m_nScreenTextureShift = 1;
  ex->m_fDiagonalInchRef = 10.0f, ex->m_fSpecialTextRatio = 1.5f;
  ex->m_nAssetQuality = 2;
  ex->m_fTextScale = 0.75f;
  ASSERT_EQ(m_menu->LoadCreditsText(1), 0);
  EXPECT_EQ(LaidOut(),
            u"Made by\nthe sampleExtra\nMISSING GAME STRING !!!\nMISSING COMMONS STRING !!!\nMISSING GAME STRING !!!\n"
            u"800x600 (1024x768) /1\n/=15.60' < (10.00') => 1.50\npow2=1.MD\nw=0.75 (0)\n");
  // The area: the ref's rectangle row at the popup's place; the text starts 0.6 of it down.
  EXPECT_FLOAT_EQ(m_menu->m_fCreditsScroll, 0.6f * 200.0f);
  // 10 + 100 across and 20 + 50 down: popup place plus the corner of the rectangle. The scroll of
  // 120 isn't part of the laid-out position; it is added when the text is drawn.
  EXPECT_FLOAT_EQ(m_menu->m_pCreditsText->GetLine(0)->m_rcRect[0], 110.0f);
  EXPECT_FLOAT_EQ(m_menu->m_pCreditsText->GetLine(0)->m_rcRect[1], 70.0f);
  EXPECT_GT(m_menu->m_vCreditsExtent[1], 0.0f);
  ASSERT_EQ(m_menu->ReleaseCreditsText(), 0);
  EXPECT_EQ(m_menu->m_pCreditsText, nullptr);
  EXPECT_EQ(m_menu->m_fCreditsScroll, 0.0f);
  EXPECT_EQ(m_menu->m_vCreditsExtent[1], 0.0f);
}

TEST_F(MenuCredits, FilesTogetherLongerThanTheBufferAreCut) {
  UseParameters("[LOGOS_CREDITS]\nEXTRA_CREDITS_NAME_WIN32 = steam\n");
  m_menu->files = {{{kMainCredits, false}, std::u16string(3000, u'a')},
                   {{u"strings/_strings.fr.steam.utf8.ucs2.raw", false}, std::u16string(3000, u'b')}};
  // A narrow area would wrap the rows; this one holds 4096 characters in one.
  m_popup->m_pRects[0].m_fRight = 100.0f + 10.0f * 5000.0f;
  ASSERT_EQ(m_menu->LoadCreditsText(1), 0);
  const std::u16string text = LaidOut();
  EXPECT_EQ(text.size(), CREDITS_TEXT_MAX);
  // All of the first file is kept and the second fills what is left. The information lines come
  // after both, so none of them fits any more.
  EXPECT_EQ(text, std::u16string(3000, u'a') + std::u16string(CREDITS_TEXT_MAX - 3000, u'b'));
}

TEST_F(MenuCredits, WithoutTheItemReferenceTheCreditsFailLikeAMissingFile) {
  m_menu->files = {{{kMainCredits, false}, u"M"}};
  // All bits set means no item reference. It is put back to 0 below, so the second failure comes
  // from the missing popup object alone.
  m_popup->m_nItemRef = 0xFFFFFFFFu;
  EXPECT_EQ(m_menu->LoadCreditsText(1), ERR_FAILED);
  EXPECT_EQ(m_menu->m_pCreditsText, nullptr);
  m_popup->m_nItemRef = 0;
  m_menu->m_nPopupObject = -1;
  EXPECT_EQ(m_menu->LoadCreditsText(1), ERR_FAILED);
}

TEST_F(MenuCredits, ReadThroughTheWorldsStreams) {
  // Static because the lookup below becomes a plain function pointer and can't capture a local.
  // The length of 10 takes in the zero at the end.
  static const Bytes file = CreditsFile(std::u16string(u"Hello|you\0", 10));
  s->m_pfnFindStatic = [](const wchar* wanted, MemoryResource* out) -> i32 {
    if (std::u16string(wanted) != kMainCredits) return ERR_FAILED;
    out->pAddress = file.data();
    out->nSize = static_cast<u32>(file.size());
    return 0;
  };
  // In memory mode the resource is looked up through m_pfnFindStatic, so the real loader runs from
  // path to text without a file on disk.
  m_world.m_nAppFlags = (m_world.m_nAppFlags & ~0xF000u) | (RESOURCE_MEMORY << 12);
  m_menu->serve = false;
  std::vector<wchar> buffer(CREDITS_TEXT_MAX + 1, u'#');
  EXPECT_EQ(m_menu->OnLoadCreditsTextEx(kMainCredits, buffer.data(), nullptr), 0);
  EXPECT_EQ(std::u16string(buffer.data()), u"Hello\nyou");
  EXPECT_EQ(m_menu->OnLoadCreditsTextEx(u"strings/missing", buffer.data(), nullptr), ERR_FAILED);
  EXPECT_EQ(buffer[0], 0) << "the buffer is cleared first";
  s->m_pfnFindStatic = nullptr;
}

TEST_F(MenuCredits, ScrollRisesWrapsAndFollowsTheDrag) {
  m_menu->files = {{{kMainCredits, false}, u"M"}};
  ASSERT_EQ(m_menu->LoadCreditsText(1), 0);
  const f32 H = 100.0f;
  const f32 height = m_menu->m_vCreditsExtent[1];
  m_menu->m_fCreditsScroll = 0.0f;
  // Each frame moves the text by 60 / 30 = 2 units, upwards, so the scroll falls from 0 to -60.
  for (int frame = 0; frame < 30; ++frame) m_menu->DrawCredits(H);
  EXPECT_FLOAT_EQ(m_menu->m_fCreditsScroll, -60.0f) << "60 units a second at 30 frames a second";
  // The mask went into the depth buffer, the text was drawn at the scroll in the menu colour,
  // and the highlight is cleared after.
  ASSERT_FALSE(m_font.drawn.empty());
  // The laid-out position is subtracted so that only the scroll remains.
  EXPECT_FLOAT_EQ(m_font.drawn.back().y - m_menu->m_pCreditsText->GetLine(0)->m_vPosition[1], -60.0f);
  EXPECT_EQ(m_font.drawn.back().colour, 0xFF102030u);
  bool maskDrawn = false;
  for (const DrawRecordNULL& d : DeviceNULL(s)->drawLog)
    maskDrawn |= d.pObject == m_popup->m_pMesh && d.nEntry == 1 && (d.nRenderFlags & RENDER_DEPTH_TEST);
  EXPECT_TRUE(maskDrawn);
  EXPECT_EQ(ex->m_pHighlightObject, nullptr);

  // Two units short of the limit, which is half of H plus the text height. The first frame lands
  // exactly on it and must not wrap; the second goes past it and restarts at 1.1 x 100 = 110.
  m_menu->m_fCreditsScroll = -(0.5f * H + height) + 2.0f;
  m_menu->DrawCredits(H);
  EXPECT_FLOAT_EQ(m_menu->m_fCreditsScroll, -(0.5f * H + height)) << "not yet past";
  m_menu->DrawCredits(H);
  EXPECT_FLOAT_EQ(m_menu->m_fCreditsScroll, 1.1f * H) << "starts again from below";

  CDragInertia inertia(s);
  m_objects.m_pDragInertia = &inertia;
  // The drag adds its velocity while the usual rise goes on: 0 + 5 - 2 = 3.
  inertia.m_vVelocity[1] = 5.0f;
  m_menu->m_fCreditsScroll = 0.0f;
  m_menu->DrawCredits(H);
  EXPECT_FLOAT_EQ(m_menu->m_fCreditsScroll, 3.0f);
  // The inertia object is local to this test, so the pointer must not outlive it.
  m_objects.m_pDragInertia = nullptr;
}

TEST_F(MenuCredits, WithoutAMaskNoTextIsDrawnAndNothingMoves) {
  m_menu->files = {{{kMainCredits, false}, u"M"}};
  ASSERT_EQ(m_menu->LoadCreditsText(1), 0);
  // The mask is found only through this reference. Without it the frame ends before the scroll
  // step, so the 7 set below doesn't even lose its 2 units.
  m_popup->GetElement(0)->m_nHighlightRef = -1;
  m_menu->m_fCreditsScroll = 7.0f;
  m_menu->DrawCredits(100.0f);
  EXPECT_TRUE(m_font.drawn.empty());
  EXPECT_TRUE(DeviceNULL(s)->drawLog.empty());
  EXPECT_EQ(m_menu->m_fCreditsScroll, 7.0f);
}

TEST_F(MenuCredits, PointerWhileTheCreditsShow) {
  m_menu->files = {{{kMainCredits, false}, u"M"}};
  ASSERT_EQ(m_menu->LoadCreditsText(1), 0);
  m_menu->m_nMenuState = MENU_STATE_CREDITS;
  EXPECT_EQ(m_menu->OnPointerDown(1.0f, 2.0f, 0), 0);
  m_popup->picked = 0;  // not the close button
  m_menu->OnPointerUp(1.0f, 2.0f, 0);
  EXPECT_EQ(m_menu->m_nMenuState, MENU_STATE_CREDITS);
  EXPECT_NE(m_menu->m_pCreditsText, nullptr);
  // Element 2 is the popup's close button. Letting go over it returns to the options and releases
  // the text.
  m_popup->picked = 2;
  EXPECT_EQ(m_menu->OnPointerUp(1.0f, 2.0f, 0), 0);
  EXPECT_EQ(m_menu->m_nMenuState, MENU_STATE_OPTIONS);
  EXPECT_EQ(m_menu->m_pCreditsText, nullptr);
  // In another state the close button is not the credits' business.
  ASSERT_EQ(m_menu->LoadCreditsText(1), 0);
  // The button is still picked, so only the state keeps the text from being released.
  m_menu->m_nMenuState = MENU_STATE_EXIT;
  m_menu->OnPointerUp(1.0f, 2.0f, 0);
  EXPECT_EQ(m_menu->m_nMenuState, MENU_STATE_EXIT);
  EXPECT_NE(m_menu->m_pCreditsText, nullptr);
}

TEST_F(MenuCredits, VersionLine) {
  const ModuleDescriptor renderer{RENDERER_DX9, u"DX9", u"Direct3D 9", 0x10000, 0};
  s->m_module3D.pDescriptor = &renderer;
  // A fixed language id makes the expected line independent of the system the test runs on. The
  // override isn't part of the fixture, so it is reset by hand at the end.
  PlatformSetSystemLangIdOverride(0x409);
  ex->m_nConstructionId = 7;
  wchar line[128];
  m_menu->FormatVersionLine(line, 128);
  EXPECT_EQ(std::u16string(line), u"v 3,052 [7] (0x409) DX9");
  ex->m_fTextScale = 2.0f;
  ex->m_fonts.infosSize = {10.0f, 20.0f};
  s->m_nVirtualHeight = 600;
  m_menu->DrawVersionLine();
  ASSERT_EQ(m_font.drawn.size(), 1u);
  const MonoFont::Drawn& d = m_font.drawn[0];
  EXPECT_EQ(d.text, u"v 3,052 [7] (0x409) DX9");
  EXPECT_FLOAT_EQ(d.x, 10.0f);
  // The text scale of 2 doubles the 10 x 20 font to a size of 20 and a line height of 40. The line
  // stands 44 above the bottom, that is its own height plus 4.
  EXPECT_FLOAT_EQ(d.y, 600.0f - 44.0f);
  EXPECT_EQ(d.colour, 0xFF808080u);
  EXPECT_EQ(d.flags, 0x100u);
  EXPECT_FLOAT_EQ(d.size, 20.0f);
  EXPECT_FLOAT_EQ(d.lineHeight, 40.0f);
  PlatformSetSystemLangIdOverride(0);
  s->m_module3D.pDescriptor = nullptr;
}

}  // namespace
