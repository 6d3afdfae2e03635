// The sample's texts drawn inside their boxes on every screen: the glyph quads the font wrote for
// each text (its vertices as the headless renderer read them) lie in the box the text was laid out
// in, brought to the screen as the item that holds the box is drawn: the welcome popup's text
// beside the owner's portrait, the message naming the key, the tutorial's notes. Wrapping measures
// the glyphs and drawing places them; were the two to differ at some scale, a wrapped row would
// run past its box onto the panel's frame.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Managers/PopupManager.h"
#include "Managers/TutoManager.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "Seekwell/SamplePlay.h"
#include "World/OptionsFile.h"
#include "World/SeekwellWorld.h"

namespace {

// The pen of a text starts on a half unit (the font rounds it down and adds half a unit): its
// quads may stand that much off the box it was laid out in.
constexpr f32 kPenSnap = 0.5f;

struct TextBoxPlay {
  std::vector<std::string> off;  // "what (quads) in (box)" for each text off its box
  std::u16string page;           // the welcome's page measured last
};
TextBoxPlay g_boxes;

using Box = std::array<f32, 4>;  // left, top, right, bottom on the virtual screen

// The glyph quads of the text drawn this frame from the pen (x, y): the draw whose first vertex
// (its first glyph's top left corner) lies there, but for the pen's snap; empty when none does.
std::vector<DrawnVertex> TextDrawnFrom(f32 x, f32 y) {
  for (const auto& [record, vertices] : g_textsDrawn) {
    if (!vertices.empty() && !vertices[0].outside && std::fabs(vertices[0].position.x - x) <= kPenSnap &&
        std::fabs(vertices[0].position.y - y) <= kPenSnap)
      return vertices;
  }
  return {};
}

// Notes the text drawn from the pen when its quads leave the box; false when it was not drawn.
bool ExpectDrawnInside(const char* what, f32 x, f32 y, const Box& box) {
  const std::vector<DrawnVertex> quads = TextDrawnFrom(x, y);
  if (quads.empty()) return false;
  Box drawn = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const DrawnVertex& v : quads) {
    drawn = {std::fmin(drawn[0], v.position.x), std::fmin(drawn[1], v.position.y), std::fmax(drawn[2], v.position.x),
             std::fmax(drawn[3], v.position.y)};
  }
  if (drawn[0] < box[0] - kPenSnap || drawn[1] < box[1] - kPenSnap || drawn[2] > box[2] + kPenSnap ||
      drawn[3] > box[3] + kPenSnap) {
    g_boxes.off.push_back(UtilsFormatA("%s (%g, %g, %g, %g) in (%g, %g, %g, %g)", what, drawn[0], drawn[1], drawn[2],
                                       drawn[3], box[0], box[1], box[2], box[3]));
  }
  return true;
}

// The text box row of an item brought to the virtual screen as another item of the same object,
// one that is drawn, is brought there (its final matrix places its world position).
Box TextBoxOnScreen(CObjectsBase* object, const char* name, const char* drawn) {
  const ElementInfo* e = LevelItem(object, name);
  const i32 index = object->FindItemByName(drawn);
  if (!e || index < 0 || e->m_nTextBox < 0 || static_cast<u32>(e->m_nTextBox) >= object->m_nRectCount) return {};
  const HitRect& r = object->m_pRects[e->m_nTextBox];
  vec3 at;
  object->GetElementWorldPosition(&at, static_cast<u32>(index));
  const f32* m = object->GetElement(static_cast<u32>(index))->m_mFinal;
  return {(r.m_fLeft - at.x) * m[0] + m[12], (r.m_fTop - at.y) * m[5] + m[13], (r.m_fRight - at.x) * m[0] + m[12],
          (r.m_fBottom - at.y) * m[5] + m[13]};
}

// An item's own box on the virtual screen, from its final matrix.
Box ItemOnScreen(CObjectsBase* object, const char* name) {
  const ElementInfo* e = LevelItem(object, name);
  if (!e) return {};
  const f32* m = e->m_mFinal;
  const f32* d = e->m_rcDesign;
  return {d[0] * m[0] + m[12], d[1] * m[5] + m[13], d[2] * m[0] + m[12], d[3] * m[5] + m[13]};
}

CPopupManager* Popups(CSeekwellWorld* world) { return dynamic_cast<CPopupManager*>(world->m_pPopupManager); }
CObjectsBase* Interface(CSeekwellWorld* world, u32 index) { return world->m_pObjectsManager->GetObject(index); }

// The welcome's page, once it shows in full (and differs from the page measured before): beside
// the owner's portrait.
bool TheWelcomeInItsBox(CSeekwellWorld* world, const char* what) {
  CPopupManager* popup = Popups(world);
  if (!popup || !popup->m_szPage || popup->m_pReveal || g_boxes.page == popup->m_szPage) return false;
  const Box box = TextBoxOnScreen(Interface(world, world->m_pObjectsManager->m_nLabelsObject), "portrait", "portrait");
  if (!ExpectDrawnInside(what, box[0] + popup->m_vTextOffset[0], box[1] + popup->m_vTextOffset[1], box)) return false;
  g_boxes.page = popup->m_szPage;
  return true;
}

// The tutorial's note shown: its text on the note's paper.
bool TheNoteInItsBox(CSeekwellWorld* world, const char* note) {
  const CTutoManager* tuto = WorldTutoManager(world->m_pSharedInfos);
  const ExtraDimTextLine* line = tuto && tuto->m_pStepText ? tuto->m_pStepText->GetLine(0) : nullptr;
  if (!line || LookAtTheTutorial(world).state != TUTO_SHOWN) return false;
  const Box box = ItemOnScreen(Interface(world, world->m_pObjectsManager->m_nTutoObject), "back");
  return ExpectDrawnInside(note, line->m_vPosition[0], line->m_vPosition[1], box);
}

// The message naming the key, beside the key's picture.
bool TheMessageInItsBox(CSeekwellWorld* world, int) {
  CPopupManager* popup = Popups(world);
  if (!popup || !popup->m_szMessage || !world->IsMessagePopupOpen()) return false;
  const Box box = TextBoxOnScreen(Interface(world, world->m_pObjectsManager->m_nPopupsObject), "message_ref", "message_panel");
  return ExpectDrawnInside("the message", box[0] + popup->m_vMessageOffset[0], box[1] + popup->m_vMessageOffset[1],
                           box);
}

constexpr PlayStep kTextSteps[] = {
    {"Play and a new name lead into the study", kStepFrames, WalkIntoTheStudy},
    {"the welcome shows in full", kStepFrames,
     [](CSeekwellWorld* world, int) { return TheWelcomeInItsBox(world, "the welcome"); }},
    {"Space turns to the welcome's second part", kStepFrames,
     [](CSeekwellWorld* world, int at) {
       if (at == 0) InjectKey(g_run.window, VK_SPACE);
       return TheWelcomeInItsBox(world, "the welcome's second part");
     }},
    {"Escape closes the welcome", kStepFrames, CloseTheWelcomeWithEscape},
    {"the tutorial's first note shows on the drawer", kStepFrames,
     [](CSeekwellWorld* world, int at) { return TheNoteOnTheDrawer(world, at) && TheNoteInItsBox(world, "the first note"); }},
    {"the drawer opens on the key", kStepFrames, OpenTheDrawer},
    {"the message names the key", kStepFrames, TheMessageInItsBox},
    {"the note on the inventory shows", kStepFrames,
     [](CSeekwellWorld* world, int) { return TheNoteInItsBox(world, "the second note"); }},
    {"the window closed", kStepFrames, [](CSeekwellWorld*, int) { return CloseTheWindow(); }},
};

void PlayTheTexts(CSeekwellWorld* world, int) { PlaySteps(kTextSteps, world); }

// A screen, and whether the game fills it (else it opens its window on it).
struct TextsScreen {
  int width, height;
  bool fullscreen;
};
void PrintTo(const TextsScreen& s, std::ostream* os) { *os << s.width << "x" << s.height << (s.fullscreen ? " full" : " window"); }

class SampleTexts : public SampleGame, public testing::WithParamInterface<TextsScreen> {};

TEST_P(SampleTexts, KeepToTheirBoxes) {
  const std::string options = FormatOptions(OptionsLines{GetParam().fullscreen ? 1 : 0, 17, 0, 100, 100});
  m_folder.Write(kOptionsFile, Bytes(options.begin(), options.end()));
  g_boxes = TextBoxPlay{};
  RunStepsHeadless(PlayTheTexts, GetParam().width, GetParam().height, true);
  ASSERT_EQ(g_steps.failure, "");
  EXPECT_EQ(g_boxes.off, std::vector<std::string>{});
}

// The game's window on a screen of the design's size, and on larger and wider ones; the screens
// themselves filled.
INSTANTIATE_TEST_SUITE_P(Screens, SampleTexts,
                         testing::Values(TextsScreen{1024, 768, false}, TextsScreen{1024, 768, true}, TextsScreen{1600, 1200, false},
                                         TextsScreen{1600, 1200, true}, TextsScreen{1024, 600, false}, TextsScreen{1024, 600, true}));

}  // namespace
