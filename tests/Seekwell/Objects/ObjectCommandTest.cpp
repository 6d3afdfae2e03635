// "seekdata object" (text description to element file) and the "object" and "modifiers" rows
// of "seekdata check", which read with the game's own loaders.
#include <gtest/gtest.h>

#include "Orvane3D/3DObjectModifier.h"
#include "SeekData/Check.h"
#include "SeekData/MeshWriter.h"
#include "SeekData/ObjectWriter.h"
#include "tools/SeekdataRun.h"
#include "tools/TestFolder.h"

namespace {

// Keys before the first [item] describe the object, and each [item] line starts a new item that
// takes the keys after it. References are written as names: the door asks for the rectangle "hit",
// the key for its parent "door".
constexpr char kKitchen[] =
    "# two items\n"
    "name = kitchen\n"
    "chapters = 1 0 1\n"
    "sound = door.wav\n"
    "position = 0 0 0\n"
    "position = 5 6 7 by the door\n"
    "rect = 0 0 100 50 hit word 4\n"
    "[item]\n"
    "name = door\n"
    "kind = 8\n"
    "color = 0xFF808080\n"
    "hit_rect = hit\n"
    "effect = 4 30 10 200 90\n"
    "position = 1 2 3\n"
    "position = 4 5 6 open\n"
    "animation = 2 1.5 0 3 open flag 1\n"
    "size = 100 50\n"
    "pivot = 0.5 0.25\n"
    "value = 9\n"
    "[item]\n"
    "name = key\n"
    "kind = 21\n"
    "parent = door\n"
    "collision = 0\n"
    "hidden = 1\n"
    "draw_index = 0\n";

// Both descriptions go through WriteObjectFile and the bytes are compared, so one check covers
// whatever the writer puts in the file. The second half runs the same text through the command
// line and reads the result back with check.
TEST(ObjectCommand, TextBecomesTheFileTheDescriptionWrites) {
  ObjectDescription parsed;
  std::string error;
  ASSERT_TRUE(ParseObjectText(kKitchen, &parsed, &error)) << error;

  // The same object built in code: every key lands in its field.
  ObjectDescription expected;
  expected.name = "kitchen";
  expected.chapters = {1, 0, 1};
  expected.sounds = {"door.wav"};
  expected.positions = {{0, 0, 0, ""}, {5, 6, 7, "by the door"}};
  // The text puts the four coordinates first, then the name and the word; the struct starts with
  // the name and the word.
  expected.rects = {{"hit", 4, 0, 0, 100, 50}};
  ObjectItemDesc door;
  door.name = "door";
  door.kind = 8;
  door.color = 0xFF808080;
  // The name "hit" has become the index of that rectangle in the object's list.
  door.hitRect = 0;
  door.effectKind = 4;
  // The first number of "effect = 4 30 10 200 90" is the kind; the other four are these values.
  door.effect = {30, 10, 200, 90};
  door.positions = {{1, 2, 3, ""}, {4, 5, 6, "open"}};
  // The text has no rotation or scale line for the door, yet the file must match one with an
  // unnamed rotation of 0 and an unnamed scale of 1.
  door.rotations = {{0, ""}};
  door.scales = {{1, ""}};
  // "2 1.5 0 3 open flag 1" is reordered: the flag moves up to second place, before the 1.5.
  door.animations = {{2, 1, 1.5f, 0, 3, "open"}};
  door.width = 100;
  door.height = 50;
  door.pivot = {0.5f, 0.25f};
  door.value = 9;
  ObjectItemDesc key;
  key.name = "key";
  key.kind = 21;
  key.parent = 0;
  key.collisionRef = 0;
  key.hidden = 1;
  key.drawIndex = 0;
  key.positions = {{}};
  key.rotations = {{0, ""}};
  key.scales = {{1, ""}};
  expected.items = {door, key};
  EXPECT_EQ(WriteObjectFile(parsed), WriteObjectFile(expected));

  TestFolder folder;
  // The minus one leaves out the literal's terminating zero, which is not part of the text.
  const std::string in = folder.Write("kitchen.txt", Bytes(kKitchen, kKitchen + sizeof(kKitchen) - 1));
  const std::string out = folder.Path("x_object_3.raw");
  CommandRun run = Seekdata({"object", in, out});
  ASSERT_EQ(run.status, 0) << run.err;
  run = Seekdata({"check", out});
  EXPECT_EQ(run.status, 0);
  // The chapters {1, 0, 1} are printed as the digits 101. The 2 positions are the object's own;
  // the door's two are not added.
  EXPECT_EQ(run.out, out + ": object: \"kitchen\", 2 items (door, key), 1 rectangles, 2 positions, chapter scripts 101, "
                           "1 sounds\n");
}

TEST(ObjectCommand, UnsoundTextIsRefusedWithItsLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"name = a\n[item]\nparent = nobody\n", "line 3: no item named 'nobody'"},
      {"name = a\n[item]\nhit_rect = nowhere\n", "line 3: no rectangle named 'nowhere'"},
      {"name = a\n[item]\nkind = 0x1FFFFFFFF\n", "line 3: '0x1FFFFFFFF' is not a number of the field's size"},
      {"name = a\n[item]\nhidden = 256\n", "line 3: '256' is not a number of the field's size"},
      {"name = a\n[item]\nsize = 1\n", "line 3: expects 2 values"},
      {"name = a\n[item]\nbase = 1 2 x\n", "line 3: 'x' is not a float"},
      {"colour = 1\n", "line 1: unknown object key 'colour'"},
      {"[item]\nkind 3\n", "line 2: expected 'key = value'"},
      {"[item]\nwobble = 1\n", "line 2: unknown item key 'wobble'"},
  };
  for (const auto& c : cases) {
    ObjectDescription object;
    std::string error;
    EXPECT_FALSE(ParseObjectText(c.text, &object, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  TestFolder folder;
  const CommandRun run = Seekdata({"object", folder.Path("missing.txt"), folder.Path("out.raw")});
  EXPECT_EQ(run.status, 1);
}

TEST(ObjectCommand, CheckReadsObjectAndModifierFilesWithTheGameLoaders) {
  TestFolder folder;
  ObjectDescription object;
  object.name = "room";
  object.items.resize(2);
  object.items[0].name = "a";
  object.items[1].name = "b";
  object.items[1].drawIndex = 1;
  // Copied once the items are complete, so the version is the one difference from the good object.
  ObjectDescription bad = object;
  bad.version = 477;
  std::vector<ModifierSlots> two(2);
  // One modifier in each of the two items, in different slots, gives the "2 items, 2 modifiers" of
  // the report.
  two[0][MODIFIER_SCALE] = MakeSampleModifier(MODIFIER_SCALE);
  two[1][MODIFIER_ROTATION] = MakeSampleModifier(MODIFIER_ROTATION);
  // Three items without modifiers: refused beside r_object_2.raw, which has two items, but
  // accepted as lone.ani.raw, which has no element file to disagree with.
  std::vector<ModifierSlots> three(3);
  folder.Write("r_object_1.raw", WriteObjectFile(object));
  folder.Write("r_object_1.ani.raw", BuildModifierFile(two));
  folder.Write("r_object_2.raw", WriteObjectFile(object));
  folder.Write("r_object_2.ani.raw", BuildModifierFile(three));
  folder.Write("lone.ani.raw", BuildModifierFile(three));
  folder.Write("r_object_4.raw", WriteObjectFile(bad));
  Bytes cut = WriteObjectFile(object);
  // Half the file is gone while the counts in the remaining half still speak of the whole, hence
  // the "count larger than the file" answer.
  cut.resize(cut.size() / 2);
  folder.Write("r_object_5.raw", cut);
  const struct {
    const char* name;
    bool ok;
    std::string line;
  } cases[] = {
      {"r_object_1.raw", true, "object: \"room\", 2 items (a, b), 0 rectangles, 0 positions, chapter scripts none, 0 sounds"},
      {"r_object_1.ani.raw", true, "modifiers: 2 items (as its element file has), 2 modifiers"},
      {"r_object_2.ani.raw", false,
       "modifiers: error: another item count, or short or damaged modifier data (0x80000001)"},
      {"lone.ani.raw", true, "modifiers: 3 items, 0 modifiers"},
      // The game's own text, naming the file and what of it was refused.
      {"r_object_4.raw", false,
       "object: error: Damaged file: " + folder.Path("r_object_4.raw") + " (another version of the file) (0x80000003)"},
      {"r_object_5.raw", false, "object: error: Damaged file: " + folder.Path("r_object_5.raw") + " (a count larger than the file) (0x80000001)"},
      {"r_object_6.raw", false, "object: error: cannot be opened"},
  };
  // The last case, r_object_6.raw, is deliberately never written, so it reaches the answer for a
  // file that cannot be opened.
  for (const auto& c : cases) {
    const std::string path = folder.Path(c.name);
    bool ok = false;
    EXPECT_EQ(CheckFile(path, &ok), path + ": " + c.line);
    EXPECT_EQ(ok, c.ok) << c.name;
  }
}

}  // namespace
