/*
 * Runs scripted key histories through HeldKeys and compares what it reports, in order, with a list
 * of short texts. Each step becomes one PlatformEvent and goes in as the display's key event, the
 * library's key event, an unrelated event or a gain of focus. HeldKeys appends to one output list,
 * which Describe turns into text such as "Enter up" once the whole script has run. A display event
 * counts only for the library event directly after it, so the order of steps is part of each case.
 */
#include "HeldKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::HeldKeys;

// A key by its display code and SDL's usage (as the display and SDL number Enter, Alt and X).
struct Key {
  unsigned code;
  int usage;
  const char* name;
};
constexpr Key kEnter{36, 40, "Enter"}, kAlt{64, 226, "Alt"}, kX{53, 27, "X"};

// The kind decides which fields count: an Other step carries an empty key that is not passed on,
// and heldOnDisplay is read for Focus alone.
struct Step {
  enum Kind { Display, Library, Other, Focus } kind;
  Key key;
  bool down = false;
  bool repeat = false;        // SDL's repeat flag
  bool heldOnDisplay = false;  // Focus: whether the display still holds the key
};

Step DisplayPress(Key key) { return {Step::Display, key, true}; }
Step DisplayRelease(Key key) { return {Step::Display, key, false}; }
Step LibraryDown(Key key, bool repeat = false) { return {Step::Library, key, true, repeat}; }
Step LibraryUp(Key key) { return {Step::Library, key, false}; }
Step OtherEvent() { return {Step::Other, {}}; }
Step FocusGained(Key key, bool heldOnDisplay) { return {Step::Focus, key, false, false, heldOnDisplay}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> reported;
};

// The release is tested before the repeat flag, so a release reads " up" even if its repeat flag
// is set. A usage outside the given keys reads "?" and so fails the comparison.
std::string Describe(const PlatformEvent& e, const std::vector<Key>& keys) {
  std::string name = "?";
  for (const Key& k : keys) {
    if (k.usage == e.vk) name = k.name;
  }
  return name + (!e.down ? " up" : e.repeat ? " repeat" : " down");
}

TEST(HeldKeysTest, KeysFollowTheDisplayWhateverSdlForgets) {
  const Case cases[] = {
      {"held through a window made anew: SDL's release left out, its fresh press a repeat, the "
       "release it drops reported",
       {DisplayPress(kEnter), LibraryDown(kEnter), LibraryUp(kEnter), DisplayPress(kEnter), LibraryDown(kEnter),
        DisplayPress(kEnter), LibraryDown(kEnter, true), DisplayRelease(kEnter)},
       {"Enter down", "Enter repeat", "Enter repeat", "Enter up"}},
      {"SDL's release and new press of a modifier the display holds are left out",
       {DisplayPress(kAlt), LibraryDown(kAlt), LibraryUp(kAlt), LibraryDown(kAlt), DisplayRelease(kAlt),
        LibraryUp(kAlt)},
       {"Alt down", "Alt up"}},
      {"let go while no window had the focus: released when one gains it",
       {DisplayPress(kEnter), LibraryDown(kEnter), LibraryUp(kEnter), FocusGained(kEnter, false),
        DisplayPress(kEnter), LibraryDown(kEnter)},
       {"Enter down", "Enter up", "Enter down"}},
      {"still held when a window gains the focus: nothing released",
       {DisplayPress(kEnter), LibraryDown(kEnter), FocusGained(kEnter, true), DisplayRelease(kEnter), LibraryUp(kEnter)},
       {"Enter down", "Enter up"}},
      {"a key only SDL told of (an input method's) passes as SDL gives it",
       {LibraryDown(kX), LibraryDown(kX, true), FocusGained(kX, false), LibraryUp(kX)},
       {"X down", "X repeat", "X up"}},
      {"a press SDL did not translate holds nothing; the display's event pairs with the next only",
       {DisplayPress(kX), OtherEvent(), LibraryDown(kX), DisplayRelease(kX), LibraryUp(kX), DisplayPress(kX),
        LibraryDown(kX)},
       {"X down", "X up", "X down"}},
      {"released, pressed before the window had the focus",
       {DisplayRelease(kEnter), LibraryUp(kEnter)},
       {"Enter up"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tracker for each case, so that a key left held at the end of one script cannot change
    // the next.
    HeldKeys keys;
    std::vector<PlatformEvent> out;
    for (const Step& step : c.steps) {
      PlatformEvent e;
      e.kind = PlatformEvent::Kind::Key;
      e.vk = step.key.usage;
      e.down = step.down;
      e.repeat = step.repeat;
      switch (step.kind) {
        case Step::Display:
          // Ends any pairing still open from an earlier display event. The Library step below
          // makes no such call, since it is the one that may use the pairing.
          keys.Unpair();
          keys.DisplayKey(step.key.code, step.down, e, out);
          break;
        case Step::Library:
          keys.LibraryKey(step.key.usage, e, out);
          break;
        case Step::Other:
          keys.Unpair();
          break;
        case Step::Focus:
          keys.Unpair();
          // The lambda answers for the display: only this step's key can be held, and only if the
          // step says so. The event passed along has down false, so it already has the form of a
          // release.
          keys.FocusGained(e, [&](unsigned code) { return code == step.key.code && step.heldOnDisplay; }, out);
          break;
      }
    }
    std::vector<std::string> reported;
    for (const PlatformEvent& e : out) reported.push_back(Describe(e, {kEnter, kAlt, kX}));
    EXPECT_EQ(reported, c.reported);
  }
}

}  // namespace
