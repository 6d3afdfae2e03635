// The texts of items: named texts and objectives resolved through the extra texts, the caption
// and the counting score drawn with the item, and the objective popup's script function.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kest/ScriptHost.h"
#include "Kest/ScriptStatus.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/ObjectiveManager.h"
#include "Objects/ExtraDimTextNumber.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_NULL/3DDeviceNULL.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "SeekData/Bytes.h"
#include "Seekwell/Objects/ExtraDimTextFixture.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

// An object that shows an extra text, as the hint interface does.
class TextShowingObject : public CObjectsBase {
 public:
  using CObjectsBase::CObjectsBase;
  const char* GetExtraTextName() override { return m_szShown; }
  const char* m_szShown = nullptr;
};

class ItemTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    s = m_world.m_pSharedInfos;
    m_world.m_p3DMath = s->m_p3DMath = &m_math;
    m_engine = new C3DEngineNULL(s);
    m_world.m_p3DEngine = m_engine;
    ASSERT_EQ(m_engine->Load(nullptr), 0);
    s->m_dFrameFactor = 1.0;
    ex = s->m_pSharedInfosEx;
    ex->m_fTextScale = ex->m_fScaleX = ex->m_fScaleY = 1.0f;
    ex->m_fonts.popupSize = {10.0f, 20.0f};
    ex->m_fonts.extraSize = {10.0f, 20.0f};
    ex->m_fonts.nPopupColor = 0x112233;
    ex->m_fonts.nExtraColor = 0x445566;
    m_math.Identity(ex->m_mSceneView);
    m_math.Identity(ex->m_mScreenView);
    m_math.Identity(ex->m_mUiScale);
    m_world.m_pFont = m_world.m_pFontExtra = &m_font;
    m_world.m_pExtraTextManager = &m_texts;
    m_world.m_pObjectiveManager = &m_objectives;
    // Two names: "find the key" is extra text 0, "caption" extra text 1; the item texts end at 2.
    Bytes body;
    AppendU32(body, 20);
    AppendU32(body, 2);
    for (const std::string name : {"find the key", "caption"}) {
      AppendU32(body, static_cast<u32>(name.size()));
      AppendBytes(body, name.data(), name.size());
      AppendU32(body, 0);
    }
    CUtilsStreamStatic stream(UTILS_STREAM_READ, body.data(), static_cast<u32>(body.size()), nullptr);
    ASSERT_EQ(stream.Open(), 0);
    ASSERT_EQ(m_texts.ReadExtraTexts(&stream), 0);
    m_texts.m_nExtraTextBase = 3;
    MakeObject();
  }
  void TearDown() override {
    m_objects.Release();  // releases and deletes the object
    m_world.m_pObjectsManager = nullptr;
    m_world.m_pFont = m_world.m_pFontExtra = nullptr;
    m_world.m_pExtraTextManager = nullptr;
    m_world.m_pObjectiveManager = nullptr;
    m_texts.Release();
    m_engine->Release();
    delete m_engine;
    m_world.m_p3DEngine = nullptr;
    m_world.m_p3DMath = s->m_p3DMath = nullptr;
  }

  // An object of two 100 x 50 items "a" and "b", each a quad in its own mesh entry.
  void MakeObject() {
    m_object = new TextShowingObject(s, 0, 0);
    m_object->m_nType = 513;
    m_objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(1, sizeof(void*)));
    ASSERT_NE(m_objects.m_ppObjects, nullptr);
    m_objects.m_ppObjects[0] = m_object;
    m_objects.m_nObjectCount = 1;
    m_world.m_pObjectsManager = &m_objects;
    ASSERT_EQ(m_object->Load(), 0);
    C3DObject* mesh = m_object->m_pMesh;
    ASSERT_EQ(mesh->InitConstruct(2, 8, 12), 0);
    mesh->LockIndices();
    for (u32 i = 0; i < 2; ++i) {
      const f32 corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (u32 v = 0; v < 4; ++v) mesh->SetVertex(4 * i + v, corners[v][0], corners[v][1], 0.0f, ~0u, 0, 0);
      const u32 quad[6] = {0, 1, 2, 0, 2, 3};
      for (u32 k = 0; k < 6; ++k) mesh->SetIndex(6 * i + k, quad[k]);
      mesh->SetEntry(i, 4 * i, 4, 6 * i, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    }
    mesh->Update(1);
    m_object->m_pElements = m_object->AllocElements(2);
    m_object->m_nElementCount = 2;
    for (u32 i = 0; i < 2; ++i) {
      m_object->InitElement(i);
      ElementInfo* e = m_object->GetElement(i);
      e->m_szName = UtilsStrDupA(i ? "b" : "a", 0);
      e->m_nEntry = e->m_nDrawIndex = i;
      e->m_nColor = 0xFFFFFFFF;
      e->m_nParent = e->m_nId = e->m_nTextBox = e->m_nCollisionRef = e->m_nHitRect = -1;
      e->m_nHighlightRef = e->m_nObstructionRef = e->m_nDragArea = -1;
      e->m_bEnabled = 1;
      e->m_fWidth = 100.0f;
      e->m_fHeight = 50.0f;
      e->m_rcDesign[0] = -50, e->m_rcDesign[1] = -25, e->m_rcDesign[2] = 50, e->m_rcDesign[3] = 25;
      e->m_pPositions = static_cast<ConstructPosition*>(UTILS_CALLOC(1, sizeof(ConstructPosition)));
      e->m_nPositionCount = 1;
      e->m_pPositions[0] = {200.0f, 100.0f, 0.0f, nullptr};
    }
    ASSERT_EQ(m_object->BuildElementNameIndex(), 0);
  }
  ElementInfo* Item(u32 i) { return m_object->GetElement(i); }

  i32 Call(i32 (CObjectsBase::*function)(ScriptHostCall*), std::vector<ScriptWord> words) {
    while (words.size() < SCRIPT_HOST_ARGS_MAX) words.push_back(ScriptWordFromString(""));
    ScriptHostCall call{};
    call.args = words.data();
    call.argCount = 4;
    return (m_object->*function)(&call);
  }
  static ScriptWord Text(const char* text) { return ScriptWordFromString(text); }
  static ScriptWord Float(f32 value) {
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return static_cast<ScriptWord>(bits);
  }
  std::vector<std::u16string> DrawnTexts() {
    std::vector<std::u16string> texts;
    for (const auto& d : m_font.drawn) texts.push_back(d.text);
    return texts;
  }

  CSeekwellWorld m_world;
  C3DMath m_math;
  CSharedInfos* s = nullptr;
  CSharedInfosEx* ex = nullptr;
  C3DEngineNULL* m_engine = nullptr;
  MonoFont m_font{m_world.m_pSharedInfos};
  CExtraTextManager m_texts{m_world.m_pSharedInfos};
  CObjectiveManager m_objectives{m_world.m_pSharedInfos};
  CObjectsManager m_objects{m_world.m_pSharedInfos};
  TextShowingObject* m_object = nullptr;  // owned by m_objects
};

// A named text is the number of that extra text; an unknown name stops the script and changes
// nothing; an empty one is no text.
TEST_F(ItemTexts, NamedTextsAreExtraTextNumbers) {
  EXPECT_EQ(Call(&CObjectsBase::setItemsText, {Text("a,b"), Text("caption")}), SCRIPT_DONE);
  EXPECT_EQ(Item(0)->m_nTextId, 1);
  EXPECT_EQ(Item(1)->m_nTextId, 1);
  EXPECT_EQ(Call(&CObjectsBase::setItemsText, {Text("a"), Text("Caption")}), ERR_FAILED);
  EXPECT_EQ(Item(0)->m_nTextId, 1);
  EXPECT_EQ(Call(&CObjectsBase::setItemsText, {Text("a"), Text("")}), SCRIPT_DONE);
  EXPECT_EQ(Item(0)->m_nTextId, -1);
}

// Objective names reach the objective manager as extra-text numbers.
TEST_F(ItemTexts, ObjectiveNamesReachTheObjectives) {
  EXPECT_EQ(Call(&CObjectsBase::startObjective, {Text("find the key")}), SCRIPT_DONE);
  EXPECT_EQ(Call(&CObjectsBase::startSubObjective, {Text("find the key"), Text("caption")}), SCRIPT_DONE);
  ASSERT_EQ(m_objectives.GetObjectiveCount(), 1u);
  EXPECT_EQ(m_objectives.GetObjective(0)->m_nKey, 0u);
  EXPECT_EQ(m_objectives.GetCurrentObjective(), 1u);
  EXPECT_EQ(Call(&CObjectsBase::stopObjective, {Text("lost")}), ERR_FAILED);
  EXPECT_EQ(Call(&CObjectsBase::stopSubObjective, {Text("find the key"), Text("")}), SCRIPT_DONE);
}

// With no objective open there is nothing to show; without a popup manager nothing can be.
TEST_F(ItemTexts, TheObjectivePopupNeedsAnObjectiveAndPopups) {
  EXPECT_EQ(Call(&CObjectsBase::_showCurrentObjective, {}), ERR_FAILED);  // the world has no popups
  m_world.m_pObjectiveManager = nullptr;
  EXPECT_EQ(Call(&CObjectsBase::_showCurrentObjective, {}), ERR_FAILED);
}

// The caption is extra text (base + number) laid out in the item's box and drawn with the item
// in the popup colour at the item's alpha.
TEST_F(ItemTexts, TheCaptionIsDrawnWithItsItem) {
  EXPECT_EQ(Call(&CObjectsBase::setItemsText, {Text("a"), Text("caption")}), SCRIPT_DONE);
  m_object->Draw();
  ASSERT_NE(Item(0)->m_pText, nullptr);
  EXPECT_EQ(Item(0)->m_pText->m_nStringId, 4u);  // base 3 + text 1
  EXPECT_EQ(Item(1)->m_pText, nullptr);
  ASSERT_EQ(DrawnTexts().size(), 1u);
  EXPECT_EQ(m_font.drawn[0].colour, 0xFF112233u);
  // The box: the item's rectangle where the item is (150, 75)-(250, 125).
  const ExtraDimTextLine* line = Item(0)->m_pText->GetLine(0);
  EXPECT_EQ(line->m_rcRect[0], 150.0f);
  EXPECT_EQ(line->m_rcRect[3], 125.0f);
  // Drawn again, the caption is not laid out again.
  const ExtraDimTextLine* before = line;
  m_object->Draw();
  EXPECT_EQ(Item(0)->m_pText->GetLine(0), before);
  EXPECT_EQ(DrawnTexts().size(), 2u);
}

// The score is kept and counts on the item from the shown value to the new one; the item's
// drawing goes on whatever the count.
TEST_F(ItemTexts, TheScoreCountsOnTheItem) {
  EXPECT_EQ(Call(&CObjectsBase::setItemTextScore, {Text("a"), Text(""), Float(3.0f), Float(0.0f)}), SCRIPT_DONE);
  EXPECT_EQ(Item(0)->m_nNumberValue, 3);
  EXPECT_EQ(m_object->DrawElementMesh(0), 0);
  ASSERT_FALSE(m_font.drawn.empty());
  EXPECT_EQ(m_font.drawn.back().text, u"3");
  EXPECT_EQ(m_font.drawn.back().colour, 0xFF445566u);
  EXPECT_EQ(Call(&CObjectsBase::setItemTextScore, {Text("a"), Text("mul_score"), Float(4.0f), Float(1.0f)}),
            SCRIPT_DONE);
  EXPECT_EQ(Item(0)->m_nNumberValue, 12);
  std::vector<i32> shown;
  for (u32 frame = 0; frame < 32; ++frame) {
    m_font.drawn.clear();
    ASSERT_EQ(m_object->DrawElementMesh(0), 0);
    ASSERT_EQ(m_font.drawn.size(), 1u);
    shown.push_back(std::stoi(std::string(m_font.drawn[0].text.begin(), m_font.drawn[0].text.end())));
  }
  EXPECT_GE(shown.front(), 3);
  EXPECT_LE(shown.front(), 4);  // slowly at first
  EXPECT_EQ(shown.back(), 12);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
}

// An overlay that cannot be laid out (no font) fails the item's drawing call, but only after
// the rest of the item's drawing: the debug overlay still shows the item.
TEST_F(ItemTexts, AnOverlayWithoutAFontFailsAfterTheItem) {
  m_world.m_pFontExtra = nullptr;
  EXPECT_EQ(Call(&CObjectsBase::setItemTextScore, {Text("a"), Text(""), Float(3.0f), Float(0.0f)}), ERR_FAILED);
  EXPECT_EQ(Item(0)->m_nNumberValue, 3);
  ex->m_bDebugMode = ex->m_bDebugLevelName = 1;
  Item(0)->m_nState = ITEM_CLICKABLE;
  m_engine->BeginScene();
  EXPECT_EQ(m_object->DrawElementMesh(0), ERR_FAILED);
  EXPECT_EQ(Item(0)->m_nDrawState, 3u);
  EXPECT_EQ(m_engine->Device()->drawLog.size(), 2u);  // the item, then its debug overlay
}

// The debug display (F3) shows the extra text of the construction's extra-text object, from
// the table past the item texts; a name the extra texts lack shows as missing.
TEST_F(ItemTexts, TheDebugDisplayShowsTheObjectsExtraText) {
  auto* strings = new CStringsManager(s);
  m_world.m_pStringsManager = strings;
  ASSERT_EQ(strings->Load(), 0);
  for (const char16_t* t : {u"item 0", u"item 1", u"item 2", u"Find the key", u"A caption"})
    ASSERT_GE(strings->m_pStrings->Append(t, -1), 0);
  ex->m_bDebugMode = 1;
  ex->m_fonts.fPopupTextSizeBorder = 0.9f;
  ex->m_fonts.menuSize = {10.0f, 20.0f};
  s->m_nVirtualWidth = 1000;
  m_objects.m_nHintObject = 0;
  struct Case {
    bool flag;
    const char* name;
    std::vector<std::u16string> drawn;
  } cases[] = {{false, "caption", {}},
               {true, nullptr, {}},
               {true, "caption", {u"A caption"}},
               {true, "find the key", {u"Find the key"}},
               {true, "lost", {u"MISSING STRING !!!"}}};
  for (const Case& c : cases) {
    ex->m_bDebugExtraText = c.flag;
    m_object->m_szShown = c.name;
    m_font.drawn.clear();
    m_world.Draw();
    EXPECT_EQ(DrawnTexts(), c.drawn) << (c.name ? c.name : "none");
    if (!c.drawn.empty()) {
      EXPECT_EQ(m_font.drawn[0].x, 500.0f);
      EXPECT_EQ(m_font.drawn[0].flags, 0x101u);
    }
  }
  strings->Release();
  delete strings;
  m_world.m_pStringsManager = nullptr;
}

// A score in the middle of its count is saved with its item: loaded, the next frame shows what
// the frame after the save showed, and the count goes on to its end. Without a count the item
// writes no overlay view.
TEST_F(ItemTexts, ACountingScoreSurvivesTheProfile) {
  auto save = [&]() {
    auto stream = std::make_unique<CUtilsStreamStatic>(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED,
                                                       nullptr, 0, nullptr);
    stream->Open();
    CUtilsStreamChunkTree tree(stream.get(), nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(ELEMENT_STATE_CHUNK, nullptr);
    EXPECT_EQ(m_object->SaveElementToProfile(&tree, chunk, Item(0)), 0);
    EXPECT_TRUE(tree.Write());
    return stream;
  };
  auto load = [&](CUtilsStreamStatic* stream) {
    stream->Rewind();
    CUtilsStreamChunkTree tree(stream, nullptr);
    CUtilsStreamChunk* chunk = tree.ReadFirst();
    EXPECT_NE(chunk, nullptr);
    return chunk ? std::pair{m_object->LoadElementFromProfile(chunk, Item(0)), chunk->GetChildCount()} : std::pair{-1, 0u};
  };
  auto frame = [&]() {
    m_font.drawn.clear();
    EXPECT_EQ(m_object->DrawElementMesh(0), 0);
    return m_font.drawn.empty() ? std::u16string() : m_font.drawn.back().text;
  };
  ASSERT_EQ(Call(&CObjectsBase::setItemTextScore, {Text("a"), Text(""), Float(3.0f), Float(0.0f)}), SCRIPT_DONE);
  frame();
  auto still = save();
  EXPECT_EQ(load(still.get()).second, 1u);  // the modifiers' chunk alone
  ASSERT_EQ(Call(&CObjectsBase::setItemTextScore, {Text("a"), Text(""), Float(900.0f), Float(1.0f)}), SCRIPT_DONE);
  for (u32 i = 0; i < 10; ++i) frame();
  auto counting = save();
  const std::u16string next = frame();
  std::vector<std::u16string> rest;
  for (u32 i = 0; i < 25; ++i) rest.push_back(frame());

  // A fresh item: no overlays, then the saved record.
  CObjectsBase::ReleaseElementOverlays(Item(0));
  const auto [result, children] = load(counting.get());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(children, 2u);
  EXPECT_EQ(frame(), next);
  for (u32 i = 0; i < 25; ++i) EXPECT_EQ(frame(), rest[i]) << i;
  EXPECT_EQ(rest.back(), u"903");
}

// A caption with arrows grows its item's hit rectangle by the buttons' height, so that the
// arrows below it take clicks; one without arrows does not.
TEST_F(ItemTexts, ArrowsGrowTheHitRectangle) {
  m_object->m_pRects = static_cast<HitRect*>(UTILS_CALLOC(1, sizeof(HitRect)));
  ASSERT_NE(m_object->m_pRects, nullptr);
  m_object->m_nRectCount = 1;
  m_object->m_pRects[0] = {0, 0.0f, 0.0f, 100.0f, 50.0f, nullptr};
  m_texts.m_fButtonHeight = 16.0f;
  const vec3 below{50.0f, 60.0f, 0.0f};
  EXPECT_EQ(m_object->PointInHitRect(0, 0, &below), ERR_FAILED);
  Item(0)->m_nTextId = 1;
  Item(0)->m_pText = new CExtraDimTextString(s);
  const f32 size[2] = {10, 20}, position[3] = {0, 0, 0}, rect[4] = {0, 0, 100, 50};
  ASSERT_EQ(Item(0)->m_pText->AddLine(u"one", 0, 0, 0, size, position, rect, 1.0f), 0);
  EXPECT_EQ(m_object->PointInHitRect(0, 0, &below), ERR_FAILED);  // a single line: no arrows
  ASSERT_EQ(Item(0)->m_pText->AddLine(u"two", 0, 0, 0, size, position, rect, 1.0f), 0);
  EXPECT_EQ(m_object->PointInHitRect(0, 0, &below), 0);
  const vec3 further{50.0f, 66.0f, 0.0f};
  EXPECT_EQ(m_object->PointInHitRect(0, 0, &further), ERR_FAILED);
}

}  // namespace
