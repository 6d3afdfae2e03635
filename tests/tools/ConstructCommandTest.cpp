/*
 * Takes a construction description through its text, struct and raw file forms, and compares exact
 * bytes or messages at each stage. The construct command turns text into a raw file, and the check
 * command reads that file back. ParseConstructText is also called directly, so that its messages
 * can be compared without a file name in front. Each test works in its own temporary folder, which
 * must be valid before the test body starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "SeekData/ConstructWriter.h"
#include "tools/SeekdataRun.h"
#include "tools/TestFolder.h"

namespace {

class ConstructCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }
  TestFolder m_folder;
};

TEST_F(ConstructCommand, TextBecomesTheFileLaidOutFieldByField) {
  m_folder.Write("game.txt", BytesOf("# a menu and one scene\n"
                                     "signature = Game\n"
                                     "id = 0x12\n"
                                     "value = 3\n"
                                     "start_level = 0\n"
                                     "popups = 2\n"
                                     "chapter = 7 1\n"
                                     "object = MENU\n"
                                     "object = 513 9   # the scene\n"
                                     "object = POPUPS\n"));
  const std::string out = m_folder.Path("_raw.full.Win32/_construct.raw");
  // The empty neighbour makes the output folder exist before construct has to open a file in it.
  m_folder.Write("_raw.full.Win32/keep", {});
  const CommandRun run = Seekdata({"construct", m_folder.Path("game.txt"), out});
  ASSERT_EQ(run.status, 0) << run.err;

  // 0xDE 0x01 is 478 in little-endian order. The length 5 counts the four letters of Game and the
  // closing zero.
  Bytes expected = {0xDE, 0x01, 5, 0, 0, 0, 'G', 'a', 'm', 'e', 0};
  // One chapter (7, 1) and the object count 3 follow the three leading words. Then start_level
  // gives 0, popups gives 2, and the references the text doesn't name are ~0. Each object takes
  // three words: type, position in the list and the optional number, so "513 9" in second place
  // becomes 513, 1, 9.
  for (u32 word : {478u, 0x12u, 3u, 1u, 7u, 1u, 3u, 0u, ~0u, 2u, ~0u, ~0u, ~0u, ~0u, 257u, 0u, 0u, 513u, 1u, 9u, 259u,
                   2u, 0u})
    AppendU32(expected, word);
  Bytes written;
  ASSERT_TRUE(ReadFileBytes(out, &written));
  EXPECT_EQ(written, expected);

  // The game's reader takes it, under the file's own signature.
  const CommandRun check = Seekdata({"check", out});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out, out + ": construct: signature \"Game\", id 18, 1 chapters, 3 objects (1 levels, 2 interfaces), "
                             "start level 0\n");
}

TEST_F(ConstructCommand, UnsoundTextIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Faults seen while reading a line carry its number. References are judged once the whole text
  // is known, since objects may follow the chapter that names them, so those messages have none.
  // With a single object the valid index is 0, and level 1 is refused.
  const Case cases[] = {
      {"chapter = 1 0\nobject = EXPLO\nlevel = 2\n", "line 3: unknown key level"},
      {"chapter = 1 0\nobject EXPLO\n", "line 2: expected 'key = value'"},
      {"chapter = 1 0\nobject = 266\n", "line 2: object: unknown type 266"},
      {"chapter = 1 0\nobject = BOGUS\n", "line 2: object: unknown type BOGUS"},
      {"chapter = 1\nobject = EXPLO\n", "line 1: chapter: expected ID LEVEL"},
      {"labels = -1\n", "line 1: labels: not an object index"},
      {"object = EXPLO\n", "no chapter"},
      {"chapter = 1 1\nobject = EXPLO\n", "chapter 1: level 1 is not an object"},
      {"chapter = 1 0\nobject = EXPLO\ntoolbox = 1\n", "toolbox: 1 is not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConstructDescription description;
    std::string error;
    EXPECT_FALSE(ParseConstructText(c.text, &description, &error));
    EXPECT_EQ(error, c.error);
  }
  m_folder.Write("bad.txt", BytesOf("object = EXPLO\n"));
  const CommandRun run = Seekdata({"construct", m_folder.Path("bad.txt"), m_folder.Path("x_construct.raw")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "seekdata: " + m_folder.Path("bad.txt") + ": no chapter\n");
}

TEST_F(ConstructCommand, CheckReportsTheReadersRefusal) {
  ConstructDescription good;
  good.chapters = {{1, 0}};
  good.objects = {{513, 0, 0}};
  struct Case {
    const char* name;
    // A lambda without captures converts to this plain function pointer. Each row spoils one field
    // in a fresh copy of the good description.
    void (*damage)(ConstructDescription&);
    const char* found;
  };
  const Case cases[] = {
      {"good", [](ConstructDescription&) {}, "signature \"Seekwell\", id 0, 1 chapters, 1 objects (1 levels, 0 interfaces), start level -1"},
      {"version", [](ConstructDescription& d) { d.version = 477; },
       "error: Invalid construction, a new construction must be made"},
      {"raw version", [](ConstructDescription& d) { d.rawVersion = 477; },
       "error: The raw version files changed, a new construction must be made"},
      {"type", [](ConstructDescription& d) { d.objects[0].type = 512; },
       "error: Invalid construction, a new construction must be made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConstructDescription d = good;
    c.damage(d);
    const std::string path = m_folder.Write(std::string(c.name) + "_construct.raw", WriteConstruction(d));
    const CommandRun run = Seekdata({"check", path});
    EXPECT_EQ(run.out, path + ": construct: " + c.found + "\n");
  }
}

}  // namespace
