// The wheel stack and the tubing: keys, the click rules, the turn and move animations, the
// drawing of the pieces, the end of the game and the saved state.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "MiniGames/ObjectsLevelTubing.h"
#include "MiniGames/ObjectsLevelWheelStack.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/LevelHarness.h"
#include "Seekwell/MiniGames/LevelFields.h"

namespace {

using StackKeys = std::vector<std::pair<const char*, const char*>>;
using StackLevel = RecordingLevel<CObjectsLevelWheelStack>;

// Items: the wheel at (200, 0), four pieces, the four row places at x = -400 .. -100, and the
// two level places 50 and 100 left of the wheel's centre.
enum : u32 { kWheel = 0, kP1, kP2, kP3, kP4, kS1, kS2, kS3, kS4, kL1, kL2, kStackItems };

// The game of the usual script: p1 and p2 in the row, p3 on arm 0 and p4 on arm 1; the row must
// end as p1, p2, p3, p4.
const StackKeys kStackKeys = {{"wheel_item_name", "wheel"},
                       {"item_list_name", "p1, p2, p3, p4"},
                       {"horizontal_stack_count", "4"},
                       {"horizontal_stack_ref_pos", "s1, s2, s3, s4"},
                       {"horizontal_stack_ref_start", "p1, p2"},
                       {"horizontal_stack_ref_finished", "p1, p2, p3, p4"},
                       {"wheel_stack_count", "4"},
                       {"wheel_stack_sub_count", "2"},
                       {"wheel_stack_sub_ref_pos", "l1, l2"},
                       {"wheel_stack_ref_start", "p3, p4"}};

class WheelStackTest : public LevelHarness {
 protected:
  void SetUp() override {
    LevelHarness::SetUp();
    s->m_dFrameFactor = 1.0;
  }
  // A frame of one frame unit: a click reads the world's frame clock, which must not decide
  // how far an animation runs here.
  std::vector<u32> Frame(CObjectsBase* level) {
    s->m_dFrameFactor = 1.0;
    return LevelHarness::Frame(level);
  }

  static std::vector<LevelItem> Room() {
    std::vector<LevelItem> items = {{"wheel", -60, -60, 60, 60, 200.0f, 0.0f, 3}};
    for (u32 i = 1; i <= 4; ++i)
      items.push_back({"p" + std::to_string(i), -20, -20, 20, 20, -300.0f + 100.0f * i, 300.0f});
    for (u32 i = 1; i <= 4; ++i) items.push_back({"s" + std::to_string(i), -5, -5, 5, 5, -500.0f + 100.0f * i, 0.0f});
    items.push_back({"l1", -5, -5, 5, 5, 150.0f, 0.0f});
    items.push_back({"l2", -5, -5, 5, 5, 100.0f, 0.0f});
    return items;
  }

  template <class L = CObjectsLevelWheelStack>
  RecordingLevel<L>* Make(const StackKeys& keys, u32 index = 0) {
    auto* level = MakeLevel<L>(index, Room());
    EXPECT_EQ(level->LoadReleaseModel(0), 0);
    for (const auto& [key, value] : keys) {
      EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {key, value}), SCRIPT_DONE) << key;
    }
    return level;
  }
  // The usual game, laid out by one frame.
  StackLevel* Game(u32 index = 0) {
    StackLevel* level = Make(kStackKeys, index);
    EXPECT_EQ(level->CheckParameters(), 0);
    EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
    Frame(level);
    return level;
  }
  // Where an item was drawn (its matrix's translation; the design views are identities).
  static vec3 At(CObjectsBase* level, u32 item) {
    const f32* m = level->GetElement(item)->m_mFinal;
    return {m[12], m[13], m[14]};
  }
  // A click on the item where it was drawn last.
  static i32 ClickOn(CObjectsBase* level, u32 item) {
    const vec3 p = At(level, item);
    return level->OnClick(p.x, p.y, 0);
  }
  // Frames until the level is idle again: how many it took (at most 30).
  u32 RunAnimation(StackLevel* level) {
    u32 frames = 0;
    while (level->m_nAnimState != WHEEL_STACK_IDLE && frames < 30) {
      Frame(level);
      ++frames;
    }
    return frames;
  }
  static std::vector<i32> Row(const CObjectsLevelWheelStack* level) {
    std::vector<i32> row;
    for (const HorizontalStack& slot : level->m_row) row.push_back(slot.m_nPiece);
    return row;
  }
  // Arm 0 level 0, arm 0 level 1, arm 1 level 0, ...
  static std::vector<i32> Arms(const CObjectsLevelWheelStack* level) {
    std::vector<i32> arms;
    for (const auto& arm : level->m_arms) {
      for (const WheelStackSlot& slot : arm) arms.push_back(slot.m_nPiece);
    }
    return arms;
  }
  static f32 WheelAngle(CObjectsBase* level) { return level->GetElement(kWheel)->m_pRotations[0].m_fValue; }
  static void SetPieces(CObjectsLevelWheelStack* level, const std::vector<i32>& row, const std::vector<i32>& arms) {
    for (u32 i = 0; i < 4; ++i) level->m_row[i].m_nPiece = row[i];
    for (u32 i = 0; i < 8; ++i) level->m_arms[i / 2][i % 2].m_nPiece = arms[i];
  }
};

TEST_F(WheelStackTest, BothTypeIdsAreOneGame) {
  auto* stack = Make<CObjectsLevelWheelStack>(kStackKeys, 0);
  auto* tubing = Make<CObjectsLevelTubing>(kStackKeys, 1);
  EXPECT_EQ(stack->m_nType, 523u);
  EXPECT_EQ(tubing->m_nType, 525u);
  EXPECT_EQ(ClassFields(stack), ClassFields(tubing));
}

TEST_F(WheelStackTest, KeysArrangeTheGameInTheirOrderOfNeed) {
  StackLevel* level = Make({});
  struct Case {
    const char* key;
    const char* value;
    i32 answer;
  } cases[] = {
      {"wheel_item_name", "nothing", ERR_FAILED},
      {"horizontal_stack_ref_start", "p1", ERR_FAILED},   // no pieces yet
      {"wheel_stack_sub_ref_pos", "l1", ERR_FAILED},      // no wheel yet
      {"item_list_name", "p1, nothing, p2", ERR_FAILED},  // p1 stays
      {"item_list_name", "p1,p2, p3, p4", SCRIPT_DONE},   // p1 is not listed twice
      {"wheel_item_name", "wheel", SCRIPT_DONE},
      {"wheel_stack_ref_start", "p3", ERR_FAILED},                     // no row yet
      {"horizontal_stack_count", "3", SCRIPT_DONE},                    // still four slots
      {"wheel_stack_ref_start", "p3", ERR_FAILED},                     // no arms yet
      {"wheel_stack_sub_count", "2", ERR_FAILED},                      // no arms yet
      {"horizontal_stack_ref_pos", "s1, s2, s3, s4, l1", ERR_FAILED},  // the first four are set
      {"horizontal_stack_ref_start", "p1, s2", ERR_FAILED},            // s2 is no piece; p1 stays
      {"horizontal_stack_ref_finished", "p1, p2, p3, p4, p1", ERR_FAILED},
      {"wheel_stack_count", "9", SCRIPT_DONE},
      {"wheel_stack_ref_start", "p3", ERR_FAILED},            // arms without levels
      {"wheel_stack_sub_count", "5", SCRIPT_DONE},            // still two levels
      {"wheel_stack_sub_ref_pos", "l1, l2, s1", ERR_FAILED},  // two levels: the distances are set
      {"wheel_stack_ref_start", "p3, wheel", ERR_FAILED},
      {"something_else", "1", SCRIPT_DONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {c.key, c.value}), c.answer) << c.key << " " << c.value;
  }
  EXPECT_EQ(level->m_nWheelItem, static_cast<i32>(kWheel));
  EXPECT_EQ(level->m_pieces, (std::vector<i32>{kP1, kP2, kP3, kP4}));
  ASSERT_EQ(level->m_row.size(), 4u);
  EXPECT_EQ(Row(level), (std::vector<i32>{0, -1, -1, -1}));
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(level->m_row[i].m_fX, -400.0f + 100.0f * i);
    EXPECT_EQ(level->m_row[i].m_fY, 0.0f);
    EXPECT_EQ(level->m_row[i].m_nFinishedPiece, static_cast<i32>(i));
  }
  EXPECT_EQ(level->m_levelDistances, (std::vector<f32>{50.0f, 100.0f}));
  EXPECT_EQ(Arms(level), (std::vector<i32>{2, -1, -1, -1, -1, -1, -1, -1}));
  // Each arm's levels hold its direction and angle.
  const f32 poses[4][3] = {
      {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 4.712389f}, {1.0f, 0.0f, 3.1415927f}, {0.0f, -1.0f, 1.5707964f}};
  ASSERT_EQ(level->m_arms.size(), 4u);
  for (u32 arm = 0; arm < 4; ++arm) {
    ASSERT_EQ(level->m_arms[arm].size(), 2u);
    for (const WheelStackSlot& slot : level->m_arms[arm]) {
      EXPECT_EQ(slot.m_fDirectionX, poses[arm][0]);
      EXPECT_EQ(slot.m_fDirectionY, poses[arm][1]);
      EXPECT_EQ(slot.m_fAngle, poses[arm][2]);
    }
  }
  // The arm start fills level 0 of every arm, then level 1, then level 0 again.
  EXPECT_EQ(
      Call(level, &CObjectsBase::setObjectParameters, {"wheel_stack_ref_start", "p1, p2, p3, p4, p4, p3, p2, p1, p2"}),
      SCRIPT_DONE);
  EXPECT_EQ(Arms(level), (std::vector<i32>{1, 3, 1, 2, 2, 1, 3, 0}));
}

TEST_F(WheelStackTest, TheGameNeedsAWheelArmsLevelsAndARow) {
  // Each key left out leaves a game whose clicks would index nothing.
  for (u32 missing = 0; missing <= kStackKeys.size(); ++missing) {
    StackKeys keys = kStackKeys;
    const char* left = missing < keys.size() ? keys[missing].first : "none";
    if (missing < keys.size()) keys.erase(keys.begin() + missing);
    StackLevel* level = MakeLevel<CObjectsLevelWheelStack>(missing, Room());
    for (const auto& [key, value] : keys) Call(level, &CObjectsBase::setObjectParameters, {key, value});
    const bool needed = std::string(left) == "wheel_item_name" || std::string(left) == "horizontal_stack_count" ||
                        std::string(left) == "wheel_stack_count" || std::string(left) == "wheel_stack_sub_count";
    EXPECT_EQ(level->CheckParameters(), needed ? ERR_FAILED : 0) << left;
  }
  // Without arms a turn has no quarter to go to: refused.
  StackLevel* bare = Make({{"wheel_item_name", "wheel"}}, 20);
  EXPECT_EQ(bare->TurnWheel(), ERR_FAILED);
  EXPECT_EQ(bare->m_nQuarter, 0u);
  EXPECT_EQ(bare->m_nAnimState, WHEEL_STACK_IDLE);
}

TEST_F(WheelStackTest, ClickRules) {
  // Pieces are list positions: 0 = p1 ... 3 = p4; arms list arm 0 level 0, level 1, arm 1 ...
  struct Case {
    const char* what;
    std::vector<i32> row, arms;
    u32 clicked;
    i32 answer;
    const char* sound;
    std::vector<i32> rowAfter, armsAfter;
  } cases[] = {
      {"a row piece with a later piece",
       {0, 1, -1, -1},
       {-1, -1, -1, -1, -1, -1, -1, -1},
       kP1,
       0,
       "null:0:",
       {0, 1, -1, -1},
       {-1, -1, -1, -1, -1, -1, -1, -1}},
      {"the last row piece",
       {0, 1, -1, -1},
       {-1, -1, -1, -1, -1, -1, -1, -1},
       kP2,
       0,
       "default:0:",
       {0, -1, -1, -1},
       {1, -1, -1, -1, -1, -1, -1, -1}},
      {"onto the outer level",
       {0, 1, -1, -1},
       {2, -1, -1, -1, -1, -1, -1, -1},
       kP2,
       0,
       "default:0:",
       {0, -1, -1, -1},
       {2, 1, -1, -1, -1, -1, -1, -1}},
      {"onto a full arm",
       {0, 1, -1, -1},
       {2, 3, -1, -1, -1, -1, -1, -1},
       kP2,
       0,
       "null:0:",
       {0, 1, -1, -1},
       {2, 3, -1, -1, -1, -1, -1, -1}},
      {"the inner piece of an arm",
       {0, 1, -1, -1},
       {2, 3, -1, -1, -1, -1, -1, -1},
       kP3,
       0,
       "null:0:",
       {0, 1, -1, -1},
       {2, 3, -1, -1, -1, -1, -1, -1}},
      {"the outer piece of the facing arm",
       {0, 1, -1, -1},
       {2, 3, -1, -1, -1, -1, -1, -1},
       kP4,
       0,
       "default:0:",
       {0, 1, 3, -1},
       {2, -1, -1, -1, -1, -1, -1, -1}},
      {"the outermost piece of another arm",
       {0, -1, -1, -1},
       {-1, -1, 2, -1, -1, -1, -1, -1},
       kP3,
       0,
       "null:0:",
       {0, -1, -1, -1},
       {-1, -1, 2, -1, -1, -1, -1, -1}},
      {"into a row whose last slot is taken",
       {0, -1, -1, 1},
       {2, -1, -1, -1, -1, -1, -1, -1},
       kP3,
       0,
       "null:0:",
       {0, -1, -1, 1},
       {2, -1, -1, -1, -1, -1, -1, -1}},
      {"into the first empty slot",
       {-1, 0, -1, -1},
       {1, -1, -1, -1, -1, -1, -1, -1},
       kP2,
       0,
       "default:0:",
       {1, 0, -1, -1},
       {-1, -1, -1, -1, -1, -1, -1, -1}},
      {"the wheel",
       {0, -1, -1, -1},
       {-1, -1, -1, -1, -1, -1, -1, -1},
       kWheel,
       0,
       "item",
       {0, -1, -1, -1},
       {-1, -1, -1, -1, -1, -1, -1, -1}},
      {"a level place, which is no piece",
       {0, -1, -1, -1},
       {-1, -1, -1, -1, -1, -1, -1, -1},
       kL2,
       ERR_FAILED,
       "",
       {0, -1, -1, -1},
       {-1, -1, -1, -1, -1, -1, -1, -1}},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StackLevel* level = Game(index++);
    SetPieces(level, c.row, c.arms);
    Frame(level);
    surround.calls.clear();
    EXPECT_EQ(ClickOn(level, c.clicked), c.answer);
    // The wheel's own click sound (position 3 in the object's sound list), played for this object.
    const std::string sound = c.clicked == kWheel ? "item:" + std::to_string(level->m_nIndex) + ":3" : c.sound;
    EXPECT_EQ(surround.calls, sound.empty() ? std::vector<std::string>{} : std::vector<std::string>{sound});
    EXPECT_EQ(Row(level), c.rowAfter);
    EXPECT_EQ(Arms(level), c.armsAfter);
    const bool moved = Row(level) != c.row;
    EXPECT_EQ(level->m_nAnimState, c.clicked == kWheel ? WHEEL_STACK_TURN
                                   : moved             ? WHEEL_STACK_MOVE
                                                       : WHEEL_STACK_IDLE);
    // Any click while something moves is refused, with the null click sound.
    if (level->m_nAnimState != WHEEL_STACK_IDLE) {
      surround.calls.clear();
      EXPECT_EQ(level->OnClick(At(level, kWheel).x, At(level, kWheel).y, 0), ERR_FAILED);
      EXPECT_EQ(surround.calls, std::vector<std::string>{"null:0:"});
      EXPECT_EQ(Row(level), c.rowAfter);
    }
  }
}

TEST_F(WheelStackTest, FourTurnsBringTheWheelBackToItsStartingPicture) {
  StackLevel* level = Game();
  std::vector<std::vector<f32>> start;
  for (u32 item : {kP3, kP4})
    start.emplace_back(level->GetElement(item)->m_mFinal, level->GetElement(item)->m_mFinal + 16);
  // At quarter 0, arm 0 holds p3 one level distance (50) left of the centre, arm 1 holds p4 50
  // along +y.
  EXPECT_NEAR(At(level, kP3).x, 150.0f, 1e-4f);
  EXPECT_NEAR(At(level, kP3).y, 0.0f, 1e-4f);
  EXPECT_NEAR(At(level, kP4).x, 200.0f, 1e-4f);
  EXPECT_NEAR(At(level, kP4).y, 50.0f, 1e-4f);
  const f32* angle = &level->GetElement(kWheel)->m_pRotations[0].m_fValue;
  for (u32 turn = 1; turn <= 4; ++turn) {
    ASSERT_EQ(ClickOn(level, kWheel), 0);
    EXPECT_EQ(level->m_nQuarter, turn % 4);
    Frame(level);
    // The turn starts from the previous quarter and goes on towards the new one.
    EXPECT_NEAR(*angle, static_cast<f32>(turn % 4) * 1.5707964f - 0.9f * 1.5707964f, 1e-5f);
    const u32 frames = 1 + RunAnimation(level);
    EXPECT_GE(frames, 10u);
    EXPECT_LE(frames, 11u);
    EXPECT_EQ(*angle, static_cast<f32>(turn % 4) * 1.5707964f);
    EXPECT_EQ(level->m_fTurnDirection, 0.0f);
  }
  Frame(level);
  for (u32 i = 0; i < 2; ++i) {
    for (u32 k = 0; k < 16; ++k)
      EXPECT_NEAR(level->GetElement(kP3 + i)->m_mFinal[k], start[i][k], 1e-4f) << i << " " << k;
  }
}

TEST_F(WheelStackTest, AMovingPieceStartsWhereItWasAndEndsInItsPlace) {
  StackLevel* level = Game();
  // Row to wheel: p2 leaves slot 2 (-300, 0) for arm 0, level 1 (p3 is on level 0), 100 left of
  // the wheel.
  ASSERT_EQ(ClickOn(level, kP2), 0);
  EXPECT_FLOAT_EQ(level->m_vMoveVector.x, -300.0f - 100.0f);
  EXPECT_FLOAT_EQ(level->m_vMoveVector.y, 0.0f);
  EXPECT_EQ(level->m_nMovingPiece, 1);
  Frame(level);  // time 0.9
  EXPECT_NEAR(At(level, kP2).x, 100.0f + 0.9f * -400.0f, 1e-3f);
  RunAnimation(level);
  Frame(level);
  EXPECT_NEAR(At(level, kP2).x, 100.0f, 1e-4f);
  EXPECT_NEAR(At(level, kP2).y, 0.0f, 1e-4f);
  EXPECT_EQ(level->m_nMovingPiece, -1);
  EXPECT_EQ(level->m_vOffset.x, 0.0f);
  EXPECT_EQ(Arms(level), (std::vector<i32>{2, 1, 3, -1, -1, -1, -1, -1}));
  // Wheel to row: from level 1 (x 100) to the first empty slot (-300).
  ASSERT_EQ(ClickOn(level, kP2), 0);
  EXPECT_FLOAT_EQ(level->m_vMoveVector.x, 100.0f - -300.0f);
  Frame(level);
  EXPECT_NEAR(At(level, kP2).x, -300.0f + 0.9f * 400.0f, 1e-3f);
  RunAnimation(level);
  Frame(level);
  EXPECT_NEAR(At(level, kP2).x, -300.0f, 1e-4f);
  EXPECT_NEAR(At(level, kP2).y, 0.0f, 1e-4f);
  EXPECT_EQ(Row(level), (std::vector<i32>{0, 1, -1, -1}));
}

TEST_F(WheelStackTest, TheWheelAndThePiecesAreDrawnAfterTheOtherItems) {
  StackLevel* level = Game();
  // The places first (element pass), then the wheel, the row pieces, the arm pieces.
  EXPECT_EQ(Frame(level), (std::vector<u32>{kS1, kS2, kS3, kS4, kL1, kL2, kWheel, kP1, kP2, kP3, kP4}));
  for (u32 item = 0; item < kStackItems; ++item) {
    const bool own = item <= kP4;
    EXPECT_EQ(level->DrawElement(item), own ? ERR_FAILED : 0) << item;
  }
}

TEST_F(WheelStackTest, TheLevelEndsWhenTheLastMoveHasEnded) {
  StackLevel* level = Game();
  ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"finished"}, 0), SCRIPT_SUSPEND);
  // p3 (outer piece of arm 0) to slot 3; turn; p4 to slot 4.
  ASSERT_EQ(ClickOn(level, kP3), 0);
  RunAnimation(level);
  EXPECT_EQ(level->m_bFinished, 0);
  ASSERT_EQ(ClickOn(level, kWheel), 0);
  RunAnimation(level);
  Frame(level);
  ASSERT_EQ(ClickOn(level, kP4), 0);
  EXPECT_EQ(Row(level), (std::vector<i32>{0, 1, 2, 3}));
  EXPECT_TRUE(level->IsSolved());
  const u32 completions = levelServices.completions;
  u32 frames = 0;
  while (level->m_nAnimState != WHEEL_STACK_IDLE) {
    EXPECT_EQ(level->m_bFinished, 0);
    EXPECT_EQ(level->m_bFinishedWaiter, 1);
    Frame(level);
    ++frames;
    ASSERT_LE(frames, 11u);
  }
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(level->m_bFinishedWaiter, 0);
  EXPECT_EQ(levelServices.completions, completions + 1);
  // A move that leaves the row unsolved ends without finishing.
  StackLevel* other = Game(1);
  ASSERT_EQ(ClickOn(other, kP3), 0);
  RunAnimation(other);
  EXPECT_FALSE(other->IsSolved());
  EXPECT_EQ(other->m_bFinished, 0);
}

TEST_F(WheelStackTest, ResetChangesNothingAndSkipFinishes) {
  StackLevel* level = Game();
  const std::vector<u8> before = ClassFields(level);
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"shuffle"}), ERR_FAILED);
  EXPECT_EQ(ClassFields(level), before);
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {"event", "later"}), SCRIPT_DONE_NOVALUE);
  EXPECT_EQ(level->m_bFinished, 0);
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {"event", "skip"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 1);
  StackLevel* skipped = Game(1);
  EXPECT_EQ(skipped->OnSkip(), 0);
  EXPECT_EQ(skipped->m_bFinished, 1);
}

TEST_F(WheelStackTest, EnteringTheLevelAgainDoesNotListThePiecesAgain) {
  StackLevel* level = Game();
  ClickOn(level, kWheel);
  // The level's entry reads its items again, and its script sets the game up again.
  ASSERT_EQ(level->ReloadElementInfos(), 0);
  EXPECT_TRUE(level->m_pieces.empty());
  EXPECT_TRUE(level->m_row.empty());
  EXPECT_TRUE(level->m_arms.empty());
  EXPECT_EQ(level->m_nWheelItem, -1);
  EXPECT_EQ(level->m_nQuarter, 0u);
  EXPECT_EQ(level->m_nAnimState, WHEEL_STACK_IDLE);
  for (const auto& [key, value] : kStackKeys) Call(level, &CObjectsBase::setObjectParameters, {key, value});
  EXPECT_EQ(level->m_pieces.size(), 4u);
  // A saved game loaded at the entry, then the script's keys: still four pieces.
  const std::vector<u8> file = SavedObjectFile(level);
  ASSERT_EQ(LoadObjectFile(level, file), 0);
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {"item_list_name", "p1, p2, p3, p4"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_pieces.size(), 4u);
}

TEST_F(WheelStackTest, StateRoundTripsAndRefusesDamage) {
  StackLevel* level = Game();
  ClickOn(level, kP3);  // a move running
  Frame(level);
  ClickOn(level, kWheel);  // refused while moving
  const std::vector<u8> file = SavedObjectFile(level);
  StackLevel* copy = Make({}, 1);
  ASSERT_EQ(LoadObjectFile(copy, file), 0);
  EXPECT_EQ(SavedObjectFile(copy), file);
  EXPECT_EQ(Row(copy), (std::vector<i32>{0, 1, 2, -1}));
  EXPECT_EQ(Arms(copy), (std::vector<i32>{-1, -1, 3, -1, -1, -1, -1, -1}));
  EXPECT_EQ(copy->m_nAnimState, WHEEL_STACK_MOVE);
  EXPECT_EQ(copy->m_nMovingPiece, 2);

  // The fields: wheel 4, 4 + 16 pieces, 4 + 4 x 20 row, quarter 4, counts 8, 8 x 16 arm levels,
  // 2 x 4 distances, the level base's 5 bytes, then the play: finished 1, state 4, time 4, turn
  // 4, offset 12, move vector 12, moving piece 4.
  const std::vector<u8> fields = ClassFields(level);
  ASSERT_EQ(fields.size(), 4u + 20 + 84 + 4 + 8 + 128 + 8 + 5 + 41);
  const size_t at =
      static_cast<size_t>(std::search(file.begin(), file.end(), fields.begin(), fields.end()) - file.begin());
  ASSERT_LT(at, file.size());
  const size_t rowCount = at + 24, row = rowCount + 4, quarter = rowCount + 84, arms = quarter + 12;
  const size_t play = arms + 128 + 8 + 5;
  auto word = [](u32 v) {
    return std::vector<u8>{static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16),
                           static_cast<u8>(v >> 24)};
  };
  f32 nan = NAN;
  std::vector<u8> nanBytes(4);
  std::memcpy(nanBytes.data(), &nan, 4);
  struct Case {
    const char* what;
    size_t at;
    std::vector<u8> bytes;
  } cases[] = {
      {"a wheel beyond the items", at, word(kStackItems)},
      {"a piece count beyond the chunk", at + 4, word(0x40000000u)},
      {"a piece beyond the items", at + 8, word(kStackItems)},
      {"a negative piece item", at + 8, word(0xFFFFFFFFu)},
      {"three row slots", rowCount, word(3)},
      {"a row piece beyond the list", row, word(4)},
      {"a finished piece below -1", row + 4, word(0xFFFFFFFEu)},
      {"a row place that is no number", row + 8, nanBytes},
      {"a quarter beyond the arms", quarter, word(4)},
      {"five arms", quarter + 4, word(5)},
      {"three levels", quarter + 8, word(3)},
      {"an arm piece beyond the list", arms, word(7)},
      {"an arm angle not its own", arms + 4, word(0x3F800000u)},
      {"a distance that is no number", arms + 128, nanBytes},
      {"a finished flag of 2", play, {2}},
      {"an animation state of 3", play + 1, word(3)},
      {"an animation time above 1", play + 5, word(0x3FC00000u)},
      {"an animation time that is no number", play + 5, nanBytes},
      {"a turn forward", play + 9, word(0x3F800000u)},
      {"an offset that is no number", play + 13, nanBytes},
      {"a move vector that is no number", play + 33, nanBytes},
      {"a moving piece beyond the list", play + 37, word(4)},
  };
  u32 index = 2;
  for (const Case& c : cases) {
    std::vector<u8> damaged = file;
    std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + static_cast<long>(c.at));
    StackLevel* target = Make({}, index++);
    target->m_bFinishedWaiter = 1;
    target->m_hScriptResume.word1 = 7;
    EXPECT_EQ(LoadObjectFile(target, damaged), ERR_FAILED) << c.what;
    EXPECT_TRUE(target->m_pieces.empty()) << c.what;
    EXPECT_EQ(target->m_nAnimState, WHEEL_STACK_IDLE) << c.what;
    EXPECT_EQ(target->m_bFinishedWaiter, 1) << c.what;
    EXPECT_EQ(target->m_hScriptResume.word1, 7u) << c.what;
  }
  // A fresh level (no counts at all) saves and loads.
  StackLevel* fresh = Make({}, index++);
  const std::vector<u8> empty = SavedObjectFile(fresh);
  StackLevel* emptyCopy = Make({}, index++);
  ASSERT_EQ(LoadObjectFile(emptyCopy, empty), 0);
  EXPECT_EQ(SavedObjectFile(emptyCopy), empty);
}

// A game saved at any frame plays on as the game never left: the turn or the move under way
// goes on (a click is refused until it ends), the wheel stands at its quarter, the last move
// finishes the level when it ends, a finished level stays finished.
TEST_F(WheelStackTest, ASavedGamePlaysOnAsTheGameNeverLeft) {
  struct Case {
    const char* what;
    void (*play)(StackLevel*);
  } cases[] = {
      {"a turn under way", [](StackLevel* l) { ClickOn(l, kWheel); }},
      {"a turn half way",
       [](StackLevel* l) {
         ClickOn(l, kWheel);
         for (u32 i = 0; i < 5; ++i) l->Update();
       }},
      {"a turn ended",
       [](StackLevel* l) {
         ClickOn(l, kWheel);
         for (u32 i = 0; i < 12; ++i) l->Update();
       }},
      {"a move under way",
       [](StackLevel* l) {
         ClickOn(l, kP2);
         l->Update();
       }},
      {"the last move under way",
       [](StackLevel* l) {
         SetPieces(l, {0, 1, 2, -1}, {3, -1, -1, -1, -1, -1, -1, -1});
         ClickOn(l, kP4);
       }},
      {"skipped", [](StackLevel* l) { l->OnSkip(); }},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StackLevel* level = Game(index++);
    c.play(level);
    StackLevel* copy = Make({}, index++);
    ASSERT_EQ(LoadObjectFile(copy, SavedObjectFile(level)), 0);
    for (StackLevel* l : {level, copy}) ASSERT_EQ(Call(l, &CObjectsBase::_waitForEvent, {"finished"}, 0), SCRIPT_SUSPEND);
    for (u32 frame = 0; frame < 14; ++frame) {
      SCOPED_TRACE(frame);
      EXPECT_EQ(ClassFields(copy), ClassFields(level));
      EXPECT_EQ(WheelAngle(copy), WheelAngle(level));
      Frame(level), Frame(copy);
      if (frame == 1) EXPECT_EQ(ClickOn(copy, kWheel), ClickOn(level, kWheel));
    }
    EXPECT_EQ(copy->m_bFinished, level->m_bFinished);
    EXPECT_EQ(copy->m_bFinishedWaiter, level->m_bFinishedWaiter);
  }
}

// A level that saves as the game did before the play (41 bytes) was kept.
using SavedBeforeThePlay = SavedBefore<CObjectsLevelWheelStack, 41>;

TEST_F(WheelStackTest, AStateSavedBeforeThePlayLoadsIdle) {
  auto* old = Make<SavedBeforeThePlay>(kStackKeys, 0);
  old->m_nQuarter = 1;
  old->m_bFinishedWaiter = 1;
  old->m_hScriptResume.word1 = 7;
  StackLevel* level = Game(1);
  ClickOn(level, kP2);
  level->m_bFinished = 1;
  ASSERT_EQ(LoadObjectFile(level, SavedObjectFile(old)), 0);
  EXPECT_EQ(level->m_nQuarter, 1u);
  EXPECT_EQ(level->m_nAnimState, WHEEL_STACK_IDLE);
  EXPECT_EQ(level->m_nMovingPiece, -1);
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(level->m_bFinishedWaiter, 1);
  EXPECT_EQ(level->m_hScriptResume.word1, 7u);
  EXPECT_EQ(WheelAngle(level), WHEEL_STACK_QUARTER_TURN);
}

}  // namespace
