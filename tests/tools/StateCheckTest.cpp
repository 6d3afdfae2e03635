// The manager states of a profile as `seekdata check` reads them: the objectives' and the
// toolbox's chunks.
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

}  // namespace
