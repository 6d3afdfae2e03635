// The manager states of a profile as `seekdata check` reads them: the objectives' and the
// popups' and the toolbox's chunks, and the particles' empty one.
#include <gtest/gtest.h>

#include <string>

#include "OrvaneUtils/UtilsStreamChunk.h"
#include "SeekData/ChunkWriter.h"
#include "SeekData/StateCheck.h"

namespace {

// The summary CheckManagerStates gives for a file of those bytes, and its verdict.
std::string Summary(Bytes file, bool* ok) {
  CUtilsStreamStatic stream(UTILS_STREAM_READ, file.data(), static_cast<u32>(file.size()), nullptr);
  EXPECT_EQ(stream.Open(), 0);
  CUtilsStreamChunkTree tree(&stream, nullptr);
  EXPECT_EQ(tree.ReadChildren(tree.ReadFirst()), 0);
  std::string summary;
  *ok = CheckManagerStates(&tree, &summary);
  return summary;
}

TEST(StateCheck, ObjectivesAreReadByTheirManager) {
  // Serial counter 3; an open objective with one done sub-objective, and a done objective.
  const Bytes objectives = {3, 0, 0, 0, 2, 0, 0, 0,
                            0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 6, 0, 0, 0, 2, 0, 0, 0,
                            0, 1, 7, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  Bytes badFlag = objectives;
  badFlag[33] = 2;
  bool ok = false;
  EXPECT_EQ(Summary(BuildChunkFile({ChunkNode{10001, {}, {ChunkNode{220000, objectives, {}}}}}), &ok),
            "; objective state: 2 objectives (1 open), 1 sub-objectives");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Summary(BuildChunkFile({ChunkNode{220000, badFlag, {}}}), &ok), "damaged objective state (chunk 220000)");
  EXPECT_FALSE(ok);
}

TEST(StateCheck, ToolboxIsReadByItsManager) {
  // No waiting script; open over object 4, shown (fade 1.0), no text, offset 0, no text index.
  const Bytes data = {0, 0, 0, 0, 0};
  const Bytes open = {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0,
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  Bytes badFade = open;
  badFade[8] = 5;
  bool ok = false;
  EXPECT_EQ(Summary(BuildChunkFile({ChunkNode{80000, data, {ChunkNode{80001, open, {}}}}}), &ok),
            "; toolbox state: open over object 4, 0 waiting scripts");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Summary(BuildChunkFile({ChunkNode{80000, {}, {}}}), &ok), "; toolbox state: closed, 0 waiting scripts");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Summary(BuildChunkFile({ChunkNode{80000, data, {ChunkNode{80001, badFade, {}}}}}), &ok),
            "damaged toolbox state (chunk 80000)");
  EXPECT_FALSE(ok);
}

TEST(StateCheck, ParticlesSaveAnEmptyChunk) {
  bool ok = false;
  EXPECT_EQ(Summary(BuildChunkFile({ChunkNode{170000, {}, {}}}), &ok), "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Summary(BuildChunkFile({ChunkNode{170000, {1, 2, 3, 4}, {}}}), &ok),
            "damaged particle state (chunk 170000)");
  EXPECT_FALSE(ok);
}

// Little-endian words and wide string records of a chunk's data.
void Word(Bytes* b, u32 v) {
  for (u32 i = 0; i < 4; ++i) b->push_back(static_cast<u8>(v >> (8 * i)));
}
void Text(Bytes* b, const std::u16string& t) {
  Word(b, static_cast<u32>(t.size() + 1));
  b->push_back(2);
  for (char16_t c : t) b->push_back(static_cast<u8>(c)), b->push_back(static_cast<u8>(c >> 8));
  b->push_back(0), b->push_back(0);
}

TEST(StateCheck, PopupsAreReadByTheirManagerWithTheirOffsetsChecked) {
  const Bytes head = {0, 0, 0, 0, 0};  // pointer not taken, no waiting script
  // A text "ab#c" on its first section, its page "ab" revealed up to 'b', one page.
  const auto text = [](u32 reveal) {
    Bytes b;
    Text(&b, u"ab#c");
    Word(&b, 0), Word(&b, 0), Word(&b, 2);
    b.push_back('#'), b.push_back(0);
    Text(&b, u"ab");
    Word(&b, reveal);
    b.push_back('b'), b.push_back(0);
    Word(&b, 1), Word(&b, 0);
    Text(&b, u"ab");
    for (u32 i = 0; i < 5; ++i) Word(&b, 0);
    return b;
  };
  bool ok = false;
  EXPECT_EQ(Summary(BuildChunkFile({ChunkNode{70000, head, {ChunkNode{70001, text(1), {}}}}}), &ok),
            "; popup state: a text popup (1 pages), no message, no narrator line, 0 waiting scripts");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Summary(BuildChunkFile({ChunkNode{70000, head, {ChunkNode{70001, text(7), {}}}}}), &ok),
            "damaged popup state (chunk 70000)")
      << "a reveal offset outside the page";
  EXPECT_FALSE(ok);
}

}  // namespace
