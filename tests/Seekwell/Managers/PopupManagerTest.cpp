// The popup manager: pagination and reveal tables, the markup, opening, advancing, closing and
// replacing text popups, narrator lines, message popups, the pointer, and chunk 70000.
#include <gtest/gtest.h>

#include "World/Transitions.h"

#include <cstring>
#include <string>
#include <vector>

#include "Kest/ScriptStatus.h"
#include "Managers/PopupManager.h"
#include "Objects/ItemFunctionSupport.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Seekwell/Managers/PopupWorld.h"
#include "World/SeekwellWorld.h"

namespace {

using Pages = std::vector<std::u16string>;

// ---- Pagination ------------------------------------------------------------------------------------

class PopupPagination : public PopupWorld {
 protected:
  // With a character size of kChar, a box of 100 by 30 holds ten characters by three lines. The
  // tables below are written for that grid.
  PopupPageBox Box(u32 width, u32 height, f32 charHeight = kChar) {
    PopupPageBox box{};
    box.font = m_font;
    box.charWidth = kChar;
    box.charHeight = charHeight;
    box.maxWidth = static_cast<u16>(width);
    box.maxHeight = height;
    box.space = u' ';
    return box;
  }
};

TEST_F(PopupPagination, CutsSectionsIntoPagesThatAlwaysMoveOn) {
  struct Case {
    const char* what;
    u32 width, height;
    f32 charHeight;
    std::u16string prefix;
    const char16_t* text;
    Pages pages;
  };
  // Two four-letter words and a space fill 9 of the 10 columns, so seven words make four lines:
  // three on the first page and one on the second. With the prefix "P: " the first line has room
  // for one word, since "P: aaaa bbbb" would need 12 columns. The space at which a line is broken
  // gives way to the line feed, and the one at a page break is dropped.
  const Case cases[] = {
      {"k lines, n per page: ceil(k / n) pages", 100, 30, kChar, u"", u"aaaa bbbb cccc dddd eeee ffff gggg",
       {u"aaaa bbbb\ncccc dddd\neeee ffff", u"gggg"}},
      {"exactly n lines: one page", 100, 30, kChar, u"", u"aaaa bbbb cccc dddd eeee ffff", {u"aaaa bbbb\ncccc dddd\neeee ffff"}},
      {"the prefix heads every page and takes its lines", 100, 20, kChar, u"P: ", u"aaaa bbbb cccc dddd",
       {u"P: aaaa\nbbbb cccc", u"P: dddd"}},
      {"line breaks of the text count as lines", 100, 20, kChar, u"", u"a\nb\nc", {u"a\nb", u"c"}},
      {"a word wider than the box is cut and the pages still follow it", 100, 10, kChar, u"",
       u"abcdefghijklmnopqrstuvwxyz", {u"abcdefghij", u"klmnopqrst", u"uvwxyz"}},
      {"a box lower than a line holds one line a page", 100, 5, kChar, u"", u"aaaa bbbb cccc", {u"aaaa bbbb", u"cccc"}},
      {"a line height below 1 divides nothing by zero", 100, 1, 0.5f, u"", u"aaaa bbbb cccc", {u"aaaa bbbb", u"cccc"}},
      {"an empty section is one empty page", 100, 30, kChar, u"", u"", {u""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PopupPaginate(Box(c.width, c.height, c.charHeight), c.prefix, c.text), c.pages) << c.what;
  }
}

TEST_F(PopupPagination, APrefixThatFillsThePageStillLetsTheTextThrough) {
  // The prefix alone takes two lines while the box holds one. A paginator that filled pages
  // strictly by height would never get to the text.
  const std::u16string prefix = u"PPPPPPPPPP\nPPPPPPPPPP\n";
  const Pages pages = PopupPaginate(Box(100, 10), prefix, u"abc def ghi");
  // Three words need few pages, so the bound catches pages that repeat the prefix without carrying
  // any text.
  ASSERT_LE(pages.size(), 4u);
  std::u16string all;
  for (const std::u16string& page : pages) {
    EXPECT_EQ(page.substr(0, 10), u"PPPPPPPPPP");
    // The pages are joined and searched for whole words. A word cut between two pages would have
    // the prefix in its middle and would not be found.
    all += page;
  }
  for (const char16_t* word : {u"abc", u"def", u"ghi"}) EXPECT_NE(all.find(word), std::u16string::npos) << "lost";
}

TEST_F(PopupPagination, CentredLinesArePaddedToTheWidestLine) {
  PopupPageBox box = Box(100, 30);
  box.centreLines = true;
  const Pages pages = PopupPaginate(box, u"", u"aaaaaaaa bb");
  ASSERT_EQ(pages.size(), 1u);
  // The widest line has 8 characters and "bb" has 2, so (8 - 2) / 2 = 3 spaces go in front of it.
  // The widest line gets none.
  EXPECT_EQ(pages[0], u"aaaaaaaa\n   bb");
}

// Adds nothing to PopupWorld: gtest names a suite after its fixture class, and this keeps the
// tests below apart from the pagination suite.
class PopupManager : public PopupWorld {};

// ---- Reveal ----------------------------------------------------------------------------------------

TEST_F(PopupManager, RevealShowsOneStepAFrameAndRunsOfSpacesInOne) {
  struct Case {
    const char16_t* page;
    std::vector<std::u16string> frames;  // what shows after opening and after each frame
  };
  // Opening already shows the first character. In "ab  cd" the step that reaches b brings both
  // spaces behind it along, while in "a b" the single space takes a step of its own. A page of one
  // character is complete from the start.
  const Case cases[] = {
      {u"ab  cd", {u"a", u"ab  ", u"ab  c", u"ab  cd"}},
      {u"a b", {u"a", u"a ", u"a b"}},
      {u"x", {u"x", u"x"}},
  };
  // The reveal runs for a section that names a label group, so a group is set up and its item is
  // given a box of ten characters by three lines for the page.
  AddGroup("pictures", {0});
  m_labelsObject->GetElement(0)->m_rcDesign[2] = 100.0f;
  m_labelsObject->GetElement(0)->m_rcDesign[3] = 30.0f;
  for (const Case& c : cases) {
    const std::u16string text = std::u16string(u"\\L=pictures\\") + c.page;
    // The number of texts so far serves as a name that is not used yet.
    ASSERT_EQ(m_popups.ShowPopupText(static_cast<u32>(AddText(std::to_string(m_texts.names.size()).c_str(), text.c_str()))), 0);
    // Each pass compares first and then runs a frame, so the whole page has been visible for at
    // least one frame when the end of the reveal is checked.
    for (size_t f = 0; f < c.frames.size(); ++f) {
      EXPECT_EQ(Shown(), c.frames[f]) << std::string(c.page, c.page + 1) << " frame " << f;
      Frame();
    }
    EXPECT_EQ(m_popups.m_pReveal, nullptr) << "the reveal ends with the page";
  }
}

TEST_F(PopupManager, ATextWithoutALabelGroupShowsAtOnceAndSpaceFinishesARevealFirst) {
  AddText("plain", u"aaaa bbbb");
  ASSERT_EQ(m_popups.ShowPopupTextByName("plain"), 0);
  EXPECT_EQ(Shown(), u"aaaa bbbb");
  EXPECT_EQ(m_popups.m_pReveal, nullptr);

  AddGroup("pictures", {0});
  m_labelsObject->GetElement(0)->m_rcDesign[2] = 100.0f;
  m_labelsObject->GetElement(0)->m_rcDesign[3] = 30.0f;
  // The tag belongs to the first section alone. The part after # names no group and is therefore
  // shown without a reveal.
  AddText("revealed", u"\\L=pictures\\aaaa bbbb#next");
  ASSERT_EQ(m_popups.ShowPopupTextByName("revealed"), 0);
  EXPECT_EQ(Shown(), u"a");
  Frame(true);
  EXPECT_EQ(Shown(), u"aaaa bbbb") << "Space finishes the running reveal";
  Frame(true);
  EXPECT_EQ(Shown(), u"next") << "then it moves on, to a section without a label group: shown at once";
}

// ---- Markup ----------------------------------------------------------------------------------------

TEST_F(PopupManager, MarkupSectionsTagsAndLineBreaks) {
  AddGroup("pictures", {1});
  m_labelsObject->GetElement(1)->m_rcDesign[2] = 100.0f;
  m_labelsObject->GetElement(1)->m_rcDesign[3] = 30.0f;
  struct Case {
    const char16_t* text;
    i32 group;           // the label group of the first section
    std::u16string page; // its first page fully shown
    u32 sections;
  };
  // The marks at work are # between sections, | for a line break and a leading tag between two
  // backslashes. A tag with an unknown key or group is still cut from the text, a backslash that
  // is never closed stays in it, and a leading # leaves an empty first section.
  const Case cases[] = {
      {u"one", -1, u"one", 1},
      {u"one#two#three", -1, u"one", 3},
      {u"a|b", -1, u"a\nb", 1},
      {u"\\L=pictures\\shown", 0, u"shown", 1},
      {u"\\A=anything,L=pictures\\both", 0, u"both", 1},
      {u"\\L=unknown\\none", -1, u"none", 1},
      {u"\\X=1\\ignored", -1, u"ignored", 1},
      {u"\\open blk", -1, u"\\open blk", 1},
      {u"#second", -1, u"", 2},
  };
  for (const Case& c : cases) {
    const i32 number = AddText(std::to_string(m_texts.names.size()).c_str(), c.text);
    ASSERT_EQ(m_popups.ShowPopupText(static_cast<u32>(number)), 0);
    EXPECT_EQ(m_popups.m_nLabelGroup, c.group);
    // While a reveal is running, NextPage with false completes the page and does not turn it.
    if (m_popups.m_pReveal) m_popups.NextPage(m_popups.m_pSection, false);
    EXPECT_EQ(Shown(), c.page);
    // With true, NextPage goes straight to the next section and answers true when there is none.
    // "one#two#three" answers false twice and then true, which makes three sections.
    u32 sections = 1;
    while (!m_popups.NextPage(m_popups.m_pSection, true)) ++sections;
    EXPECT_EQ(sections, c.sections);
  }
}

TEST_F(PopupManager, ALabelGroupShowsItsItemsAndDimsTheGroupsBefore) {
  AddGroup("first", {0});
  AddGroup("second", {1});
  for (u32 i = 0; i < 2; ++i) {
    m_labelsObject->GetElement(i)->m_rcDesign[2] = 100.0f;
    m_labelsObject->GetElement(i)->m_rcDesign[3] = 30.0f;
  }
  // One tag may name several groups. They are shown in order, and the last one becomes the current
  // group.
  AddText("two", u"\\L=first,L=second\\text#after");
  ASSERT_EQ(m_popups.ShowPopupTextByName("two"), 0);
  ASSERT_EQ(m_popups.m_nShownGroupCount, 2u);
  EXPECT_EQ(m_popups.m_nLabelGroup, 1);
  EXPECT_EQ(m_popups.m_pShownGroups[1].m_bEmphasised, 0);
  // The item of the earlier group stays visible at half brightness, while the item of the current
  // group keeps full brightness.
  EXPECT_EQ(m_labelsObject->GetElement(0)->m_fBrightness, 0.5f);
  EXPECT_EQ(m_labelsObject->GetElement(1)->m_fBrightness, 1.0f);
  EXPECT_EQ(m_labelsObject->GetElement(1)->m_nState & ITEM_HIDDEN, 0u);
  // Element 2 is in neither group and stays hidden.
  EXPECT_EQ(m_labelsObject->GetElement(2)->m_nState & ITEM_HIDDEN, static_cast<u32>(ITEM_HIDDEN));
  m_popups.NextPage(m_popups.m_pSection, true);
  EXPECT_EQ(m_popups.m_nShownGroupCount, 0u) << "a new section forgets the groups";
  EXPECT_NE(m_labelsObject->GetElement(1)->m_nState & ITEM_HIDDEN, 0u);
}

TEST_F(PopupManager, ALabelPictureIsKeptThroughThreeSectionsThatDoNotShowIt) {
  AddGroup("pictures", {0});
  m_labelsObject->GetElement(0)->m_rcDesign[2] = 100.0f;
  m_labelsObject->GetElement(0)->m_rcDesign[3] = 30.0f;
  // The bookkeeping IndexLabelImages makes: label 0 carries picture 0, the others none.
  m_popups.m_nLabelElementCount = 3;
  m_popups.m_pImageCountdown = static_cast<u8*>(UTILS_CALLOC(3, 1));
  m_popups.m_pImageOfElement = static_cast<i32*>(UTILS_ALLOC(3 * sizeof(i32)));
  m_popups.m_pImages = static_cast<LabelImage*>(UTILS_CALLOC(1, sizeof(LabelImage)));
  m_popups.m_nImageCount = 1;
  m_popups.m_pImageOfElement[0] = 0;
  // -1 marks a label that carries no picture.
  m_popups.m_pImageOfElement[1] = m_popups.m_pImageOfElement[2] = -1;
  AddText("story", u"\\L=pictures\\shown#one#two#three#four");
  ASSERT_EQ(m_popups.ShowPopupTextByName("story"), 0);
  // Showing the label sets its countdown to 3 and makes it a user of the picture. Each section
  // without the label takes one off, and the use is given up when the countdown gets to 0, in the
  // third such section. Further sections leave both at 0.
  const std::vector<std::pair<u8, u32>> sections = {{3, 1}, {2, 1}, {1, 1}, {0, 0}, {0, 0}};  // countdown, users
  for (size_t i = 0; i < sections.size(); ++i) {
    EXPECT_EQ(m_popups.m_pImageCountdown[0], sections[i].first) << "section " << i;
    EXPECT_EQ(m_popups.m_pImages[0].m_nUsers, sections[i].second) << "section " << i;
    m_popups.NextPage(m_popups.m_pSection, true);
  }
}

// ---- Pages and sections ---------------------------------------------------------------------------

TEST_F(PopupManager, PreviousPageFromALaterSectionShowsThePreviousSectionsFirstPage) {
  // Each section has seven words, which make one full page of three lines and a second page with
  // the last word.
  AddText("book", u"aaaa bbbb cccc dddd eeee ffff gggg#hhhh iiii jjjj kkkk llll mmmm nnnn");
  ASSERT_EQ(m_popups.ShowPopupTextByName("book"), 0);
  // Both page functions answer true when there is nothing to move to and false when they have
  // moved.
  EXPECT_TRUE(m_popups.PreviousPage()) << "at the start";
  EXPECT_FALSE(m_popups.NextPage(m_popups.m_pSection, false));
  EXPECT_EQ(Shown(), u"gggg");
  EXPECT_FALSE(m_popups.NextPage(m_popups.m_pSection, false));
  EXPECT_EQ(Shown(), u"hhhh iiii\njjjj kkkk\nllll mmmm");
  // Going back over a section boundary lands on the first page of the earlier section, even though
  // "gggg" was the page seen last before it.
  EXPECT_FALSE(m_popups.PreviousPage());
  EXPECT_EQ(Shown(), u"aaaa bbbb\ncccc dddd\neeee ffff") << "the previous section, not this one's next page";
  EXPECT_EQ(m_popups.m_nPage, 0u);
  // The section pointer points into the popup's own text, so the first section starts where the
  // text does.
  EXPECT_EQ(m_popups.m_pSection, m_popups.m_szText);
  EXPECT_FALSE(m_popups.NextPage(m_popups.m_pSection, false));
  EXPECT_FALSE(m_popups.NextPage(m_popups.m_pSection, false));
  EXPECT_FALSE(m_popups.NextPage(m_popups.m_pSection, false));
  EXPECT_EQ(Shown(), u"nnnn");
  EXPECT_TRUE(m_popups.NextPage(m_popups.m_pSection, false)) << "the last next action finishes the text";
}

TEST_F(PopupManager, ThePreviousButtonShowsOnEveryPageButTheFirst) {
  AddText("book", u"aaaa bbbb cccc dddd eeee ffff gggg");
  ASSERT_EQ(m_popups.ShowPopupTextByName("book"), 0);
  // Element 1 is the previous button. On the first page it is made transparent and marked as
  // consumed; it is not hidden. Turning the page has to undo both and make it clickable.
  const ElementInfo* prev = m_popupsObject->GetElement(1);
  EXPECT_EQ(prev->m_fAlpha, 0.0f);
  EXPECT_NE(prev->m_nState & ITEM_CONSUMED, 0u);
  m_popups.NextPage(m_popups.m_pSection, false);
  EXPECT_EQ(prev->m_fAlpha, 1.0f);
  EXPECT_EQ(prev->m_nState & (ITEM_CONSUMED | ITEM_HIDDEN), 0u);
  EXPECT_NE(prev->m_nState & ITEM_CLICKABLE, 0u);
}

// ---- Opening, closing, replacing ---------------------------------------------------------------------

TEST_F(PopupManager, ClosingCompletesEveryWaiterAndReplacingCompletesNone) {
  AddText("first", u"one#two");
  AddText("second", u"other");
  struct Case {
    const char* what;
    bool space, escape;
    size_t completed;
    bool open;
  };
  // The steps run in order on one open popup, so each starts where the one before ended, and the
  // completions are running totals.
  const Case cases[] = {
      {"a frame without keys", false, false, 0, true},
      {"Space advances a section", true, false, 0, true},
      {"Space past the last section closes", true, false, 2, false},
  };
  ASSERT_EQ(m_popups.ShowPopupTextByName("first"), 0);
  // This waiter stays registered through the two replacements that follow. It is completed
  // together with waiter 8 when the popup really closes, hence the count of 2.
  Wait(7);
  ASSERT_EQ(m_popups.ShowPopupTextByName("second"), 0);
  EXPECT_EQ(Completions(), 0u) << "replacing the text";
  ASSERT_EQ(m_popups.ShowPopupTextByName("first"), 0);
  Wait(8);
  for (const Case& c : cases) {
    Frame(c.space, c.escape);
    EXPECT_EQ(Completions(), c.completed) << c.what;
    EXPECT_EQ(m_popups.m_szText != nullptr, c.open) << c.what;
  }
  // Escape closes at once, whatever the page.
  ASSERT_EQ(m_popups.ShowPopupTextByName("first"), 0);
  Wait(9);
  Frame(false, true);
  // The two earlier completions plus waiter 9.
  EXPECT_EQ(Completions(), 3u);
  EXPECT_EQ(m_popups.m_szText, nullptr);
  EXPECT_EQ(m_popups.m_nLabelGroup, -1);
}

// A text popup fades in over the scene, and a popup closed with its transition fades out.
TEST_F(PopupManager, OpeningAndClosingStartTheSimpleFade) {
  AddText("plain", u"plain");
  // The transitions object lives on the stack, so the world's pointer to it is cleared before the
  // test returns.
  CTransitions transitions(s, nullptr);
  m_world.m_pTransitions = &transitions;
  ASSERT_EQ(m_popups.ShowPopupTextByName("plain"), 0);
  EXPECT_EQ(transitions.m_nTransition, 2u);
  // The first pass closes the open text. The second finds it already closed, and the fade still
  // starts because the argument alone asks for it.
  for (bool fade : {false, true}) {
    transitions.m_nTransition = 0;
    m_popups.CloseTextPopup(fade);
    EXPECT_EQ(transitions.m_nTransition, fade ? 2u : 0u) << fade;
  }
  m_world.m_pTransitions = nullptr;
}

TEST_F(PopupManager, RefusedOpensChangeNothing) {
  AddText("plain", u"plain");
  EXPECT_EQ(m_popups.ShowPopupTextByName("unknown"), ERR_FAILED);
  EXPECT_EQ(m_popups.ShowPopupTextByName(nullptr), ERR_FAILED);
  EXPECT_EQ(m_popups.ShowPopupText(0xFFFFFFFFu), ERR_FAILED) << "an index past the table's range";
  // From here on the world has no popups interface. Texts and messages that are known must be
  // refused as well, and nothing may be left half open.
  m_objects.m_nPopupsObject = OBJECT_NONE;
  EXPECT_EQ(m_popups.ShowPopupTextByName("plain"), ERR_FAILED) << "no popups interface object";
  EXPECT_EQ(m_popups.m_szText, nullptr);
  EXPECT_EQ(m_popups.ShowPopupMessage(0, "plain", "key"), ERR_FAILED);
  EXPECT_EQ(m_popups.m_nMessageOwner, -1);
  // With nothing open and no interface object, the frame functions must simply return, and a
  // pointer release must report that it was not taken.
  m_popups.Update();
  m_popups.Draw();
  m_popups.DrawOverObject(0);
  EXPECT_EQ(m_popups.OnPointerUp(1.0f, 1.0f, 0), ERR_FAILED);
}

TEST_F(PopupManager, AMissingStringShowsItsPlaceholder) {
  // The name is known, but its index has no string behind it. The popup opens all the same, so a
  // gap in the texts is visible on screen and does not stop the script.
  m_texts.names["far"] = 1000;
  ASSERT_EQ(m_popups.ShowPopupTextByName("far"), 0);
  EXPECT_EQ(std::u16string(m_popups.m_szText), u"MISSING STRING !!!");
}

TEST_F(PopupManager, TheWorldSeesTheOpenPopupsAndItsSkipLevelResetAndSwitchCloseThem) {
  AddText("plain", u"plain");
  AddText("found", u"found it");
  AddText("voice", u"\\narrator\\spoken");
  // Opens a text popup and a message together, so that each way of closing is tested on both.
  const auto open = [&] {
    ASSERT_EQ(m_popups.ShowPopupTextByName("plain"), 0);
    ASSERT_EQ(m_popups.ShowPopupMessage(0, "found", "key"), 0);
  };
  open();
  EXPECT_TRUE(m_world.IsTextPopupOpen());
  EXPECT_TRUE(m_world.IsMessagePopupOpen());
  EXPECT_TRUE(m_objects.IsPopupShown());
  // The world state is set to the game before Skip is called, as this is the state in which the
  // popups are expected to close.
  m_world.m_nWorldState = WORLD_STATE_GAME;
  m_world.Skip();
  EXPECT_FALSE(m_world.IsTextPopupOpen());
  EXPECT_FALSE(m_world.IsMessagePopupOpen());
  EXPECT_FALSE(m_objects.IsPopupShown());
  open();
  // The result is not checked here, because a narrator line answers ERR_FAILED even when it
  // starts.
  m_popups.ShowPopupTextByName("voice");
  ASSERT_EQ(m_objects.ResetLevelManagers(), 0);
  EXPECT_EQ(m_popups.m_szText, nullptr);
  EXPECT_EQ(m_popups.m_nMessageOwner, -1);
  EXPECT_EQ(m_popups.m_szNarrator, nullptr);
  // A level switched to closes them too, and the script waiting on the message goes on.
  open();
  Wait(4);
  // The total is taken before the switch, so the comparison below is about the waiter that was
  // just added.
  const size_t completed = Completions();
  ASSERT_EQ(m_objects.SwitchLevel(0, 0, 0), 0);
  EXPECT_FALSE(m_world.IsTextPopupOpen());
  EXPECT_FALSE(m_world.IsMessagePopupOpen());
  EXPECT_GT(Completions(), completed);
}

// ---- Narrator ----------------------------------------------------------------------------------------

TEST_F(PopupManager, ANarratorLineFadesInHoldsAndFadesOut) {
  // Changing the fade by 0.5 a frame takes two frames in and two out, so the whole course fits in
  // the short table below.
  m_popups.m_fNarratorSpeed = 0.5f;
  m_popups.m_fNarratorHold = 3.0f;
  AddText("voice", u"\\narrator\\Hello there");
  Wait(3);
  // A narrator line closes by itself and resumes no waiter. The error code tells the caller not to
  // suspend, and waiter 3 is still waiting at the end.
  EXPECT_EQ(m_popups.ShowPopupTextByName("voice"), ERR_FAILED) << "nothing to wait for";
  EXPECT_EQ(m_popups.m_szText, nullptr);
  ASSERT_NE(m_popups.m_szNarrator, nullptr);
  EXPECT_EQ(std::u16string(m_popups.m_szNarrator), u"Hello\nthere");
  // Two steps up, four more frames at full strength and two steps down. The text is still held in
  // the frame where the fade gets to 0 and is dropped by the one after.
  const std::vector<f32> fades = {0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f};
  for (size_t f = 0; f < fades.size(); ++f) {
    Frame();
    EXPECT_FLOAT_EQ(m_popups.m_fNarratorFade, fades[f]) << "frame " << f;
  }
  Frame();
  EXPECT_EQ(m_popups.m_szNarrator, nullptr);
  EXPECT_EQ(Completions(), 0u);
}

TEST_F(PopupManager, ANarratorStringShorterThanItsPrefixIsRefused) {
  // This string ends inside the prefix, so its length has to be known before the text behind the
  // prefix is read.
  const u32 shortText = AddString(u"\\narr");
  const u32 other = AddString(u"no prefix at all");
  AddText("voice", u"\\narrator\\line");
  // Starts a valid line first, so that the refusal below has something to clear: a refused string
  // also ends the line being shown.
  ASSERT_EQ(m_popups.ShowPopupTextByName("voice"), ERR_FAILED);
  ASSERT_NE(m_popups.m_szNarrator, nullptr);
  for (u32 index : {shortText, other}) {
    EXPECT_EQ(m_popups.SetNarratorText(index), ERR_FAILED);
    EXPECT_EQ(m_popups.m_szNarrator, nullptr);
    EXPECT_EQ(m_popups.m_nNarratorIndex, -1);
  }
}

// ---- Messages ----------------------------------------------------------------------------------------

TEST_F(PopupManager, AMessageShowsForItsOwnerAndClosesOnItsKeys) {
  AddText("found", u"found it");
  // Element 3 is the reference box in which the message is laid out.
  m_popupsObject->GetElement(3)->m_rcDesign[2] = 100.0f;
  // The owner is object 0, and "book" is found as item 1 of that object.
  ASSERT_EQ(m_popups.ShowPopupMessage(0, "found", "book"), 0);
  EXPECT_EQ(m_popups.m_nMessageOwner, 0);
  EXPECT_EQ(m_popups.m_nMessageItem, 1);
  EXPECT_EQ(std::u16string(m_popups.m_szMessage), u"found it");
  Wait(4);
  Frame();
  EXPECT_FLOAT_EQ(m_popups.m_fMessageFade, 0.1f);
  // Without a current level the message has no owner on screen, so Space must neither close it nor
  // complete its waiter.
  m_objects.m_pCurrentLevel = nullptr;
  Frame(true);
  EXPECT_EQ(m_popups.m_nMessageOwner, 0) << "the message of an object that is not the current level rests";
  m_objects.m_pCurrentLevel = m_level;
  Frame(true);
  EXPECT_EQ(m_popups.m_nMessageOwner, -1);
  EXPECT_EQ(Completions(), 1u);
  // Closing sends the hide event to the popups interface object, once.
  EXPECT_EQ(m_popupsObject->events, std::vector<u32>{SCRIPT_EVENT_HIDE});
}

// The message draws its item a second time, in its own box: the item keeps its place in the
// scene, where the pointer picks it and a drag takes it from.
TEST_F(PopupManager, AMessageItemKeepsItsPlaceInTheScene) {
  AddText("found", u"found it");
  ElementInfo* ref = m_popupsObject->GetElement(3);
  // Puts the message box well away from the origin, so an item moved into it and left there would
  // show in its matrix.
  ref->m_rcDesign[0] = 200.0f;
  ref->m_rcDesign[2] = 300.0f;
  ASSERT_EQ(m_popups.ShowPopupMessage(0, "found", "book"), 0);
  ElementInfo* book = m_level->GetElement(1);
  // Sixteen different values, so a cell that is overwritten or swapped with another is noticed.
  for (u32 i = 0; i < 16; ++i) book->m_mFinal[i] = static_cast<f32>(i + 1);
  f32 before[16];
  std::memcpy(before, book->m_mFinal, sizeof(before));
  m_popups.DrawOverObject(0);
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(book->m_mFinal[i], before[i]) << i;
}

TEST_F(PopupManager, AlignmentCodesPlaceTheTextInItsBox) {
  AddText("short", u"ab");
  ElementInfo* ref = m_popupsObject->GetElement(3);
  ref->m_rcDesign[2] = 100.0f;
  ref->m_rcDesign[3] = 50.0f;
  struct Case {
    u32 align;
    const char* item;  // the message shows an item: alignment 4 counts as 2
    f32 x, y;
  };
  // "ab" measures 20 by 10 in a box of 100 by 50. Centred horizontally it starts at (100 - 20) / 2
  // = 40, centred vertically at (50 - 10) / 2 = 20, and against the right edge at 80. Codes 0 and
  // 6 leave it in the corner, 1 and 2 centre it horizontally, 3 and 4 in both directions, and 5
  // puts it at the right. With an item shown, 4 loses its vertical centring and 3 keeps it.
  const Case cases[] = {
      {0, "", 0.0f, 0.0f},     {1, "", 40.0f, 0.0f},     {2, "", 40.0f, 0.0f},  {3, "", 40.0f, 20.0f},
      {4, "", 40.0f, 20.0f},   {5, "", 80.0f, 0.0f},     {6, "", 0.0f, 0.0f},   {4, "key", 40.0f, 0.0f},
      {3, "key", 40.0f, 20.0f},
  };
  for (const Case& c : cases) {
    ref->m_nTextAlign = c.align;
    ASSERT_EQ(m_popups.ShowPopupMessage(0, "short", c.item), 0);
    EXPECT_EQ(m_popups.m_vMessageOffset[0], c.x) << c.align << " " << c.item;
    EXPECT_EQ(m_popups.m_vMessageOffset[1], c.y) << c.align << " " << c.item;
  }
}

// On a window of another shape than the design's the screen fit of one axis differs from the
// interface's scale, at which the panels and their pictures are drawn: the boxes of the texts go
// where their items are drawn, so that a text fills its panel as on the design's screen and
// keeps off its frame.
TEST_F(PopupManager, TextBoxesGoWhereTheirItemsAreDrawnOnAWindowOfAnotherShape) {
  // As wide as the design and lower: the interface keeps its size.
  ex->m_fScaleX = 1.0f;
  ex->m_fScaleY = 0.5f;
  // Indices 0, 5, 10 and 15 are the diagonal, so this is the identity: the interface is drawn at
  // design size although the vertical screen fit is 0.5.
  for (u32 i = 0; i < 16; ++i) ex->m_mUiScale[i] = i % 5 == 0 ? 1.0f : 0.0f;
  AddGroup("owner", {0});
  ElementInfo* label = m_labelsObject->GetElement(0);
  label->m_rcDesign[2] = 100.0f;  // ten characters by three lines
  label->m_rcDesign[3] = 30.0f;
  AddText("three", u"\\L=owner\\aaaa bbbb cccc dddd eeee ffff");
  ASSERT_EQ(m_popups.ShowPopupTextByName("three"), 0);
  // The six words need three lines of 10. If the box were halved by the screen fit, 15 units would
  // hold one line and the text would take three pages.
  ASSERT_EQ(m_popups.m_nPageCount, 1u);
  EXPECT_EQ(std::u16string(m_popups.m_ppPages[0]), u"aaaa bbbb\ncccc dddd\neeee ffff");

  ElementInfo* ref = m_popupsObject->GetElement(3);
  const f32 design[4] = {10.0f, 100.0f, 110.0f, 150.0f};
  std::copy(std::begin(design), std::end(design), ref->m_rcDesign);
  f32 box[4];
  PopupElementBox(m_popupsObject, 3, box);
  EXPECT_EQ(std::vector<f32>(box, box + 4), std::vector<f32>(design, design + 4));
}

TEST_F(PopupManager, AFailedMessageLeavesNoOwnerBehind) {
  AddText("found", u"found it");
  ASSERT_EQ(m_popups.ShowPopupMessage(0, "found", "key"), 0);
  // The earlier message is gone after the failure, so a failed open does not leave the old text or
  // item on screen.
  EXPECT_EQ(m_popups.ShowPopupMessage(0, "unknown", "key"), ERR_FAILED);
  EXPECT_EQ(m_popups.m_nMessageOwner, -1);
  EXPECT_EQ(m_popups.m_nMessageItem, -1);
  EXPECT_EQ(m_popups.m_szMessage, nullptr);
  EXPECT_EQ(m_popups.ShowPopupMessage(9, "found", "key"), ERR_FAILED) << "no such owner";
  EXPECT_EQ(m_popups.m_nMessageOwner, -1);
}

// ---- Pointer -----------------------------------------------------------------------------------------

TEST_F(PopupManager, ReleasesActOnTheButtonUnderThePointer) {
  AddText("book", u"aaaa bbbb cccc dddd eeee ffff gggg#last");
  ASSERT_EQ(m_popups.ShowPopupTextByName("book"), 0);
  Wait(5);
  struct Step {
    u32 button;
    i32 answer;
    std::u16string shown;
  };
  // The steps run in order from the first page. Previous goes back one page, and the other two
  // button values go forward, from the last page of a section into the next section.
  const Step steps[] = {
      {POPUP_BUTTON_NEXT, 0, u"gggg"},
      {POPUP_BUTTON_PREVIOUS, 0, u"aaaa bbbb\ncccc dddd\neeee ffff"},
      {POPUP_BUTTON_NONE, 0, u"gggg"},  // a click outside the buttons advances too
      {POPUP_BUTTON_NEXT, 0, u"last"},
  };
  for (const Step& step : steps) {
    m_popupsObject->button = step.button;
    // ERR_FAILED here means the press was not taken, so the popup acts on releases alone.
    ASSERT_EQ(m_popups.OnPointerDown(1.0f, 1.0f, 0), ERR_FAILED) << "the interface takes no press";
    EXPECT_EQ(m_popups.OnPointerUp(1.0f, 1.0f, 0), step.answer);
    EXPECT_EQ(Shown(), step.shown);
  }
  EXPECT_EQ(Completions(), 0u);
  m_popupsObject->button = POPUP_BUTTON_NEXT;
  // Set by hand to stand for the release that the rest of the frame would still see. The popup
  // must clear it when it closes, or the same click would also act on the scene behind.
  s->m_bMouseLeftUp = 1;
  EXPECT_EQ(m_popups.OnPointerUp(1.0f, 1.0f, 0), 0);
  EXPECT_EQ(m_popups.m_szText, nullptr);
  EXPECT_EQ(Completions(), 1u);
  EXPECT_EQ(s->m_bMouseLeftUp, 0) << "the click that closed does nothing else";
  EXPECT_EQ(m_popups.OnPointerUp(1.0f, 1.0f, 0), ERR_FAILED) << "no popup left";
}

// ---- Saved state ---------------------------------------------------------------------------------------

// The manager's chunk written to memory and read back as the profile reader sees it.
struct SavedChunk {
  // The tree reads from the stream, so the stream is declared first: members are built in this
  // order and destroyed in reverse. The chunk is what the tree returned from its first read.
  CUtilsStreamStatic stream{UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr};
  CUtilsStreamChunkTree tree{&stream, nullptr};
  CUtilsStreamChunk* chunk = nullptr;
  std::vector<u8> bytes;

  // Writes a top chunk through the given function, keeps a copy of the raw bytes for comparison,
  // then rewinds and reads the chunk back. The damaged chunks below are built through this
  // constructor as well.
  explicit SavedChunk(const std::function<bool(CUtilsStreamChunkTree*, CUtilsStreamChunk*)>& write) {
    stream.Open();
    {
      // The writer has a block of its own, so it is gone before the stream is rewound for reading.
      CUtilsStreamChunkTree writer(&stream, nullptr);
      CUtilsStreamChunk* top = writer.CreateChunk(POPUP_MANAGER_CHUNK, nullptr);
      EXPECT_TRUE(write(&writer, top));
      EXPECT_TRUE(writer.Write());
    }
    bytes.assign(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
    stream.Rewind();
    chunk = tree.ReadFirst();
  }
  // Saves a whole manager by passing its SaveState to the constructor above.
  explicit SavedChunk(CPopupManager& popups)
      : SavedChunk([&](CUtilsStreamChunkTree* t, CUtilsStreamChunk* c) { return popups.SaveState(t, c) == 0; }) {}
};

TEST_F(PopupManager, APopupSavedMidRevealComesBackAsItWas) {
  AddGroup("pictures", {0});
  m_labelsObject->GetElement(0)->m_rcDesign[2] = 100.0f;
  m_labelsObject->GetElement(0)->m_rcDesign[3] = 30.0f;
  AddText("story", u"\\L=pictures\\aaaa bbbb cccc dddd eeee ffff gggg#second part");
  AddText("found", u"found it");
  AddText("voice", u"\\narrator\\spoken");
  ASSERT_EQ(m_popups.ShowPopupTextByName("story"), 0);
  ASSERT_EQ(m_popups.ShowPopupMessage(0, "found", "vase"), 0);
  // Opens the third kind of popup too, so that text, message and narrator line are all in the
  // saved chunk.
  m_popups.ShowPopupTextByName("voice");
  Wait(11);
  // Five frames leave the first page partly revealed, which is the state that is hardest to
  // restore.
  for (u32 f = 0; f < 5; ++f) Frame();
  ASSERT_NE(m_popups.m_pReveal, nullptr);
  const std::u16string before = Shown();

  SavedChunk saved(m_popups);
  EXPECT_EQ(Shown(), before) << "saving changes nothing";
  CPopupManager loaded(s);
  ASSERT_EQ(loaded.Load(), 0);
  ASSERT_EQ(loaded.LoadState(saved.chunk), 0);
  EXPECT_EQ(std::u16string(loaded.m_szPage), before) << "the hidden part stays hidden";
  // Saving the loaded manager again must give the same bytes, which covers the saved fields that
  // are not compared one by one.
  EXPECT_EQ(SavedChunk(loaded).bytes, saved.bytes);
  EXPECT_EQ(loaded.m_nMessageOwner, 0);
  EXPECT_EQ(loaded.m_nMessageItem, 2);
  EXPECT_EQ(loaded.m_nLabelGroup, 0);
  // The waiting script call is saved with the popup. Without it the script would never resume
  // after a load.
  ASSERT_EQ(loaded.m_pCommands->m_nHandles, 1u);

  // The next frames are the same in both.
  m_world.m_pPopupManager = &loaded;
  // Both managers are stepped side by side, so a difference in the restored reveal position or
  // narrator clock shows up within a few frames.
  for (u32 f = 0; f < 3; ++f) {
    loaded.Update();
    m_popups.Update();
    EXPECT_EQ(std::u16string(loaded.m_szPage), Shown()) << "frame " << f;
    EXPECT_EQ(loaded.m_fNarratorFade, m_popups.m_fNarratorFade);
  }
  // Both managers hold the waiter now, but just the loaded one is closed, so exactly one
  // completion is expected.
  loaded.CloseTextPopup(false);
  EXPECT_EQ(Completions(), 1u) << "the loaded waiter resumes when the loaded popup closes";
  loaded.Release();
  // Puts the fixture's own manager back before the local one goes out of scope.
  m_world.m_pPopupManager = &m_popups;
}

// Writers of chunk 70000 with one field set to a bad value.
struct TextFields {
  std::u16string text = u"one#two";
  // Offsets are counted in characters from the start of the text: in "one#two" the separator is at
  // 3. The section offset is stored twice, and the two must agree.
  i32 section = 0, again = 0, separator = 3;
  u16 separatorChar = u'#';
  std::u16string page = u"one";
  // The first hidden character of the page. 1 in "one" is the n, so a loaded popup shows "o". The
  // character is saved next to its offset and has to match it.
  i32 reveal = 1;
  u16 revealChar = u'n';
  u32 pageCount = 1, page_number = 0;
  f32 clock = 0.0f;
};

// Writes the fields in the order the loader reads them: one byte and a count of waiting calls in
// the top chunk, then the text sub-chunk. For a page count of 0 or above 4 no page string is
// written, so the huge count in the table claims far more than the chunk holds.
bool WriteText(CUtilsStreamChunkTree* t, CUtilsStreamChunk* top, const TextFields& f) {
  const u8 taken = 0;
  const u32 noHandles = 0;
  if (!top->Write(&taken, 1, 1) || !top->Write(&noHandles, 4, 1)) return false;
  CUtilsStreamChunk* c = t->CreateChunk(POPUP_TEXT_CHUNK, top);
  const f32 offset[3] = {};
  const i32 index = 2;
  return c->WriteStringW(f.text.c_str(), false) && c->Write(&f.section, 4, 1) && c->Write(&f.again, 4, 1) &&
         c->Write(&f.separator, 4, 1) && c->Write(&f.separatorChar, 2, 1) && c->WriteStringW(f.page.c_str(), false) &&
         c->Write(&f.reveal, 4, 1) && c->Write(&f.revealChar, 2, 1) && c->Write(&f.pageCount, 4, 1) &&
         c->Write(&f.page_number, 4, 1) && (f.pageCount == 0 || f.pageCount > 4 || c->WriteStringW(u"one", false)) &&
         c->Write(offset, 4, 3) && c->Write(&f.clock, 4, 1) && c->Write(&index, 4, 1);
}

TEST_F(PopupManager, DamagedChunksAreRefusedAndChangeNothing) {
  AddText("plain", u"kept");
  // This popup stays open through the whole test and shows whether a refused load has touched
  // anything.
  ASSERT_EQ(m_popups.ShowPopupTextByName("plain"), 0);
  struct Case {
    const char* what;
    std::function<void(TextFields&)> damage;
  };
  const Case cases[] = {
      {"section beyond the text", [](TextFields& f) { f.section = f.again = 9; }},
      {"section offsets that differ", [](TextFields& f) { f.again = 1; }},
      {"negative section", [](TextFields& f) { f.section = f.again = -5; }},
      {"separator beyond the text", [](TextFields& f) { f.separator = 7; }},
      {"separator before the section", [](TextFields& f) { f.section = f.again = 4, f.separator = 3; }},
      {"separator not the saved character", [](TextFields& f) { f.separatorChar = u'x'; }},
      {"reveal beyond the page", [](TextFields& f) { f.reveal = 4; }},
      {"reveal not the saved character", [](TextFields& f) { f.revealChar = u'q'; }},
      {"page number past the pages", [](TextFields& f) { f.page_number = 1; }},
      {"more pages than bytes", [](TextFields& f) { f.pageCount = 0x40000000; }},
      {"a clock that is no number", [](TextFields& f) { f.clock = std::numeric_limits<f32>::quiet_NaN(); }},
  };
  {
    // Loads the default fields first. It proves that the refusals below come from the damaged
    // field and not from the way the chunk is built.
    SavedChunk good([](CUtilsStreamChunkTree* t, CUtilsStreamChunk* c) { return WriteText(t, c, TextFields{}); });
    CPopupManager fresh(s);
    ASSERT_EQ(fresh.Load(), 0);
    ASSERT_EQ(fresh.LoadState(good.chunk), 0) << "the undamaged chunk loads";
    EXPECT_EQ(std::u16string(fresh.m_szPage), u"o");
  }
  for (const Case& c : cases) {
    TextFields fields;
    // One fault is put into an otherwise valid set, so each check of the loader is exercised by
    // itself.
    c.damage(fields);
    SavedChunk bad([&](CUtilsStreamChunkTree* t, CUtilsStreamChunk* top) { return WriteText(t, top, fields); });
    EXPECT_LT(m_popups.LoadState(bad.chunk), 0) << c.what;
    EXPECT_EQ(Shown(), u"kept") << c.what;
  }
  // The other sub-chunks: bad states and indices the world can tell.
  const std::vector<std::function<bool(CUtilsStreamChunkTree*, CUtilsStreamChunk*)>> others = {
      [](CUtilsStreamChunkTree* t, CUtilsStreamChunk* top) {  // message owner not an object
        // The same head as in WriteText, a zero byte and no waiting calls, so that the loader gets
        // as far as the sub-chunk.
        const u32 head[2] = {0, 0};
        top->Write(head, 1, 1), top->Write(&head[1], 4, 1);
        CUtilsStreamChunk* c = t->CreateChunk(POPUP_MESSAGE_CHUNK, top);
        const i32 words[4] = {9, -1, 0, 0};
        const f32 offset[3] = {};
        const i32 index = -1;
        return c->Write(words, 4, 4) && c->WriteStringW(nullptr, false) && c->Write(offset, 4, 3) && c->Write(&index, 4, 1);
      },
      [](CUtilsStreamChunkTree* t, CUtilsStreamChunk* top) {  // message item beyond the owner's items
        const u32 head[2] = {0, 0};
        top->Write(head, 1, 1), top->Write(&head[1], 4, 1);
        CUtilsStreamChunk* c = t->CreateChunk(POPUP_MESSAGE_CHUNK, top);
        const i32 words[4] = {0, 3, 0, 0};
        const f32 offset[3] = {};
        const i32 index = -1;
        return c->Write(words, 4, 4) && c->WriteStringW(nullptr, false) && c->Write(offset, 4, 3) && c->Write(&index, 4, 1);
      },
      [](CUtilsStreamChunkTree* t, CUtilsStreamChunk* top) {  // fade state 4
        const u32 head[2] = {0, 0};
        top->Write(head, 1, 1), top->Write(&head[1], 4, 1);
        CUtilsStreamChunk* c = t->CreateChunk(POPUP_GROUPS_CHUNK, top);
        // 0xFFFFFFFF is -1, meaning no label group, so the fade state is the one bad word here.
        const u32 words[4] = {4, 0, 0xFFFFFFFFu, 0};
        return c->Write(words, 4, 4);
      },
      [](CUtilsStreamChunkTree* t, CUtilsStreamChunk* top) {  // label group the labels lack
        const u32 head[2] = {0, 0};
        top->Write(head, 1, 1), top->Write(&head[1], 4, 1);
        CUtilsStreamChunk* c = t->CreateChunk(POPUP_GROUPS_CHUNK, top);
        const u32 words[4] = {0, 0, 5, 0};
        return c->Write(words, 4, 4);
      },
      [](CUtilsStreamChunkTree* t, CUtilsStreamChunk* top) {  // more shown groups than bytes
        const u32 head[2] = {0, 0};
        top->Write(head, 1, 1), top->Write(&head[1], 4, 1);
        CUtilsStreamChunk* c = t->CreateChunk(POPUP_GROUPS_CHUNK, top);
        // The count is followed by no group data. The loader has to compare it with the bytes left
        // before it reserves memory for it.
        const u32 words[4] = {0, 0, 0xFFFFFFFFu, 0x7FFFFFFF};
        return c->Write(words, 4, 4);
      },
      [](CUtilsStreamChunkTree* t, CUtilsStreamChunk* top) {  // a sub-chunk twice
        const u32 head[2] = {0, 0};
        top->Write(head, 1, 1), top->Write(&head[1], 4, 1);
        // These words are acceptable taken once, so the refusal is about the repetition.
        const u32 words[4] = {0, 0, 0xFFFFFFFFu, 0};
        return t->CreateChunk(POPUP_GROUPS_CHUNK, top)->Write(words, 4, 4) &&
               t->CreateChunk(POPUP_GROUPS_CHUNK, top)->Write(words, 4, 4);
      },
  };
  for (size_t i = 0; i < others.size(); ++i) {
    SavedChunk bad(others[i]);
    EXPECT_LT(m_popups.LoadState(bad.chunk), 0) << i;
    EXPECT_EQ(Shown(), u"kept") << i;
  }
}

// ---- Script functions ---------------------------------------------------------------------------------

TEST_F(PopupManager, WaitForPopupTextWaitsUntilTheTextCloses) {
  AddText("plain", u"plain");
  AddText("voice", u"\\narrator\\spoken");
  // The script function is called directly on a hand-made call: args holds the script words, and
  // callRecord identifies the call to resume later.
  ScriptWord words[7] = {};
  ScriptHostCall call{};
  call.args = words;
  call.callRecord = 12;
  call.argCount = 1;
  struct Case {
    const char* name;
    i32 answer;
  };
  // Suspending is right only if something will complete the call. An unknown name and a narrator
  // line open no text popup, so both answer SCRIPT_DONE, or the script would wait forever.
  const Case cases[] = {{"unknown", SCRIPT_DONE}, {"voice", SCRIPT_DONE}, {"plain", SCRIPT_SUSPEND}};
  for (const Case& c : cases) {
    words[0] = ScriptWordFromString(c.name);
    EXPECT_EQ(m_level->_waitForPopupText(&call), c.answer) << c.name;
  }
  // Of the three calls, the one that suspended has registered a waiter.
  EXPECT_EQ(m_popups.m_pCommands->m_nHandles, 1u);
  Frame(false, true);
  ASSERT_EQ(Completions(), 1u);
  EXPECT_EQ(m_recorder.completions[0][0], 0u);
}

TEST_F(PopupManager, WaitForPopupMessageShowsTheInterfaceOnlyForAMessageThatOpens) {
  AddText("found", u"found it");
  m_popupsObject->m_bModelLoaded = 1;
  ScriptWord words[7] = {};
  ScriptHostCall call{};
  call.args = words;
  call.callRecord = 14;
  call.argCount = 3;
  struct Case {
    const char* object;
    const char* text;
    i32 answer;
    std::vector<u32> events;
  };
  // An unknown object is an error for the script, while an unknown text lets it go on. The message
  // is opened before the interface gets focus and is shown, so a refused one leaves no events
  // behind.
  const Case cases[] = {
      {"nothing", "found", ERR_FAILED, {}},
      {"popups", "unknown", SCRIPT_DONE, {}},  // refused before OnFocus and OnShow
      {"popups", "found", SCRIPT_SUSPEND, {SCRIPT_EVENT_START, SCRIPT_EVENT_FOCUS, SCRIPT_EVENT_SHOW}},
  };
  for (const Case& c : cases) {
    // Events are compared for each call by itself, so those of the call before are dropped.
    m_popupsObject->events.clear();
    words[0] = ScriptWordFromString(c.object);
    words[1] = ScriptWordFromString(c.text);
    words[2] = ScriptWordFromString("vase");
    EXPECT_EQ(m_level->_waitForPopupMessage(&call), c.answer) << c.object << " " << c.text;
    EXPECT_EQ(m_popupsObject->events, c.events) << c.object << " " << c.text;
  }
  // The owner is the level that made the call, object 0, and not the interface object named in the
  // first argument.
  EXPECT_EQ(m_popups.m_nMessageOwner, 0);
  EXPECT_EQ(m_popups.m_nMessageItem, 2);
  Frame(true);
  ASSERT_EQ(Completions(), 1u);
  // Closing the message hides the interface again, and this is the last event it receives.
  EXPECT_EQ(m_popupsObject->events.back(), static_cast<u32>(SCRIPT_EVENT_HIDE));
}

}  // namespace
