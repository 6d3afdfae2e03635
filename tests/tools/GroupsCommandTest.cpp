// "seekdata groups" writes the construction's group files from text; "seekdata check" reads item
// and label groups against the construction of their data folder, and the popups group file with
// the extra text manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SeekData/ConstructWriter.h"
#include "SeekData/GroupsWriter.h"
#include "SeekData/ObjectWriter.h"
#include "tools/SeekdataRun.h"
#include "tools/TestFolder.h"

namespace {

// Builds the start that the three group kinds share: the raw header for version 20 with its
// signature, then the number 20 once more as a separate word.
Bytes Header(const char* signature) {
  Bytes out;
  AppendRawHeader(out, 20, signature);
  AppendU32(out, 20);
  return out;
}

// Writes a length and then the bytes. With zero set, the length counts the closing zero too:
// @room@rug has 9 letters and is stored as 10, while the group name rugs is stored as 4 with no
// zero after it.
void AppendText(Bytes& out, const std::string& text, bool zero) {
  AppendU32(out, static_cast<u32>(text.size() + (zero ? 1 : 0)));
  AppendBytes(out, text.data(), text.size());
  if (zero) AppendU8(out, 0);
}

// An element file naming these items.
ObjectDescription Items(const std::string& name, const std::vector<std::string>& items) {
  ObjectDescription object;
  object.name = name;
  object.chapters = {1};
  for (u32 i = 0; i < items.size(); ++i) {
    ObjectItemDesc item;
    item.name = items[i];
    // The draw index follows the order of the names, so an item's place in the list is also its
    // index.
    item.drawIndex = i;
    item.width = item.height = 10.0f;
    item.positions = {{0.0f, 0.0f, 0.0f, ""}};
    item.rotations = {{0.0f, ""}};
    item.scales = {{1.0f, ""}};
    object.items.push_back(item);
  }
  object.positions = {{0.0f, 0.0f, 0.0f, ""}};
  return object;
}

// Gives each test its own folder and the two helpers that fill it: one builds a data folder to
// resolve members against, the other runs the groups command.
class GroupsCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

  // A data folder: a scene "room" (lamp, rug) and the labels object (face, hand).
  void WriteDataFolder(const std::string& data) {
    ConstructDescription construct;
    construct.chapters = {{1, 0}};
    // An object's place in this list has to match the number in its _object_N.raw name below. The
    // members are then resolved through the names stored inside those files, room and labels.
    construct.objects = {{513, 0, 0}, {258, 1, 0}};
    // Marks object 1 as the labels object. Label numbers in a labels group count that object's
    // items, so 0 is face, 1 is hand and 2 is out of range.
    construct.objectIndices[1] = 1;
    m_folder.Write(data + "/_raw.full.Win32/_construct.raw", WriteConstruction(construct));
    m_folder.Write(data + "/_raw.full.Win32/_object_0.raw", WriteObjectFile(Items("room", {"lamp", "rug"})));
    m_folder.Write(data + "/_raw.full.Win32/_object_1.raw", WriteObjectFile(Items("labels", {"face", "hand"})));
  }

  // seekdata groups KIND over the text; the path written.
  std::string Groups(const char* kind, const std::string& text, const std::string& out) {
    // The same input file is overwritten on each call, so a test can call this repeatedly with
    // different kinds and outputs.
    m_folder.Write("in.txt", BytesOf(text));
    std::filesystem::create_directories(std::filesystem::path(m_folder.Path(out)).parent_path());
    const CommandRun run = Seekdata({"groups", kind, m_folder.Path("in.txt"), m_folder.Path(out)});
    // The ASSERT macros need a function that returns void, so a failed run is recorded here and
    // the path is still returned.
    EXPECT_EQ(run.status, 0) << run.err;
    return m_folder.Path(out);
  }

  TestFolder m_folder;
};

TEST_F(GroupsCommand, TextBecomesTheFilesLaidOutFieldByField) {
  Bytes written;
  // Items: the sorted index orders the names by bytes.
  ASSERT_TRUE(ReadFileBytes(Groups("items", "signature = Game\ngroup = rugs\nmember = @room@rug\n"
                                            "group = Lamps  # a comment\nmember = @room@lamp\nmember = @room@rug\n",
                                   "items.raw"),
                            &written));
  // Groups stay in the order of the text, and members are repeated under each group that lists
  // them.
  Bytes items = Header("Game");
  AppendU32(items, 2);
  AppendText(items, "rugs", false);
  AppendU32(items, 1);
  AppendText(items, "@room@rug", true);
  AppendText(items, "Lamps", false);
  AppendU32(items, 2);
  AppendText(items, "@room@lamp", true);
  AppendText(items, "@room@rug", true);
  // The closing index lists group positions in name order. Capital L (0x4C) sorts before small r
  // (0x72), so Lamps, group 1, comes first and rugs, group 0, second.
  AppendU32(items, 1);
  AppendU32(items, 0);
  EXPECT_EQ(written, items);

  // Labels: a label item with its marker, and none.
  ASSERT_TRUE(ReadFileBytes(Groups("labels", "group = b\nlabel = 1\nmember = @labels@face\ngroup = a\nlabel = none\n",
                                   "labels.raw"),
                            &written));
  Bytes labels = Header("Seekwell");
  AppendU32(labels, 2);
  AppendText(labels, "b", false);
  // The label item is 1, its marker is 0 because the text gives none, and one member follows.
  for (u32 word : {1u, 0u, 1u}) AppendU32(labels, word);
  AppendText(labels, "@labels@face", true);
  AppendText(labels, "a", false);
  // With label none, both the item and the marker are ~0, and the member count is 0. The last two
  // words are already the sorted index: a is group 1 and b is group 0.
  for (u32 word : {~0u, ~0u, 0u, 1u, 0u}) AppendU32(labels, word);
  EXPECT_EQ(written, labels);

  // Popups: names without their zero and a value, no index.
  ASSERT_TRUE(ReadFileBytes(Groups("popups", "group = intro\nvalue = 7\ngroup = outro\n", "popups.raw"), &written));
  Bytes popups = Header("Seekwell");
  AppendU32(popups, 2);
  AppendText(popups, "intro", false);
  AppendU32(popups, 7);
  AppendText(popups, "outro", false);
  // The second group has no value line, so 0 is stored.
  AppendU32(popups, 0);
  EXPECT_EQ(written, popups);
}

TEST_F(GroupsCommand, UnsoundTextIsRefusedWithItsLine) {
  struct Case {
    GroupFileKind kind;
    std::string text;
    const char* error;
  };
  // The kind decides which keys exist, so label is unknown in an items text and member is unknown
  // in a popups text. The two long rows sit one byte past their limits: 4097 against 4096 for a
  // name, and 32 against 31 for a signature.
  const Case cases[] = {
      {GroupFileKind::Items, "member = @room@rug\n", "line 1: member: no group before it"},
      {GroupFileKind::Items, "group = a\nmember = room@rug\n", "line 2: member: expected @OBJECT@ITEM"},
      {GroupFileKind::Items, "group = a\nmember = @room@\n", "line 2: member: expected @OBJECT@ITEM"},
      {GroupFileKind::Items, "group = a\ngroup = a\n", "line 2: group: a is named twice"},
      {GroupFileKind::Items, "group = " + std::string(4097, 'a') + "\n", "line 1: group: a name of 1 to 4096 bytes"},
      {GroupFileKind::Items, "group = a\nlabel = 1\n", "line 2: unknown key label"},
      {GroupFileKind::Labels, "group = a\nlabel = -1\n", "line 2: label: expected ITEM [MARKER] or none"},
      {GroupFileKind::Labels, "group = a\nlabel = none 3\n", "line 2: label: expected ITEM [MARKER] or none"},
      {GroupFileKind::Popups, "group = a\nmember = @room@rug\n", "line 2: unknown key member"},
      {GroupFileKind::Popups, "group = a\nvalue = x\n", "line 2: value: not a number"},
      {GroupFileKind::Popups, "signature = " + std::string(32, 's') + "\n", "line 1: signature: 1 to 31 bytes"},
  };
  for (const Case& c : cases) {
    // One row holds more than 4096 letters, so the trace is cut to 40.
    SCOPED_TRACE(c.text.substr(0, 40));
    GroupFileDescription description;
    std::string error;
    EXPECT_FALSE(ParseGroupText(c.text, c.kind, &description, &error));
    EXPECT_EQ(error, c.error);
  }
  // The text is sound for an items file, so the refusal can come only from the kind. The message
  // names that word instead of the input file.
  m_folder.Write("in.txt", BytesOf("group = a\n"));
  const CommandRun run = Seekdata({"groups", "sounds", m_folder.Path("in.txt"), m_folder.Path("out.raw")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "seekdata: sounds: expected items, labels or popups\n");
}

// Writes each group file with the groups command, then lets check look for the construction in the
// data folder above groups/. Only data/ is given one. Rows that share a file name overwrite each
// other, so each file is checked right after it is written.
TEST_F(GroupsCommand, CheckResolvesEveryMemberAgainstTheDataFolder) {
  WriteDataFolder("data");
  struct Case {
    const char* kind;
    const char* file;
    std::string text;
    bool ok;
    std::string found;
  };
  // The chair and label 2 rows are written without complaint, because the groups command sees only
  // the text. It takes check and the object files to find that room has no chair and that labels
  // ends at item 1. The elsewhere row fails although its group has no members: the construction is
  // needed in any case.
  const Case cases[] = {
      {"items", "data/groups/_items_groups.raw", "group = all\nmember = @room@lamp\nmember = @labels@hand\n", true,
       "groups: 1 item groups, 2 members, all resolved"},
      {"items", "data/groups/_items_groups.raw", "group = all\nmember = @room@lamp\nmember = @room@chair\n", false,
       "groups: error: short file, other version word, or a member that names no item (0x80000001): Invalid "
       "construction, a new construction must be made"},
      {"labels", "data/groups/_labels_groups.raw", "group = p\nlabel = 1\nmember = @labels@face\ngroup = q\n", true,
       "groups: 2 label groups (1 with a label item), 1 members, all resolved"},
      {"labels", "data/groups/_labels_groups.raw", "group = p\nlabel = 2\n", false,
       "groups: error: refused content (a text over 4096 bytes, a count the file cannot hold, a sorted index out of "
       "order or a label item outside the labels object) (0x80000003): Invalid construction, a new construction must "
       "be made"},
      {"items", "elsewhere/groups/_items_groups.raw", "group = all\n", false,
       "groups: error: no construction of this game at elsewhere/_raw.full.Win32/_construct.raw to resolve the "
       "members against"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Groups(c.kind, c.text, c.file);
    const CommandRun check = Seekdata({"check", path});
    EXPECT_EQ(check.status, c.ok ? 0 : 1);
    std::string expected = path + ": " + c.found + "\n";
    // The construction is named as the reader builds its path, from the data folder.
    const std::string root = m_folder.Path("");
    const size_t at = expected.find("at elsewhere/");
    // Skips the three characters of "at " so that the temporary folder's path lands directly
    // before elsewhere/. Rows without that phrase stay as they are.
    if (at != std::string::npos) expected.insert(at + 3, root);
    EXPECT_EQ(check.out, expected);
  }
}

TEST_F(GroupsCommand, CheckReadsThePopupsGroupFileWhereTheGameLooks) {
  // No construction is written in this test, since popups groups name no items that would have to
  // be resolved.
  const std::string good = Groups("popups", "group = intro\ngroup = outro\n", "data/groups/_popups_groups.raw");
  const CommandRun read = Seekdata({"check", good});
  EXPECT_EQ(read.status, 0) << read.out;
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the row and leaves its ending open.
  EXPECT_EQ(read.out.rfind(good + ": popups_groups: ", 0), 0u) << read.out;

  const std::string aside = Groups("popups", "group = intro\n", "data/_popups_groups.raw");
  EXPECT_EQ(Seekdata({"check", aside}).out,
            aside + ": popups_groups: error: not in a groups/ folder, where the game looks for it\n");

  GroupFileDescription older;
  older.kind = GroupFileKind::Popups;
  // The description is filled directly because the version is set here in the struct, and
  // WriteGroupFile stores the 19 as given.
  older.rawVersion = 19;
  const std::string other = m_folder.Write("old/groups/_popups_groups.raw", WriteGroupFile(older));
  EXPECT_EQ(Seekdata({"check", other}).out,
            other + ": popups_groups: error: raw-file header refused: not version 20\n");
}

}  // namespace
