// The wheels: keys and their refusals, the mesh and its pictures, the deal, click steps with
// linked wheels, drags and their snap, the win tests, drawing and the saved state.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "MiniGames/ObjectsLevelWheels.h"
#include "Orvane3D/3DTexture.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/LevelHarness.h"
#include "Seekwell/OverlayPictures.h"

namespace {

using WheelsKeys = std::vector<std::pair<std::string, std::string>>;
using Level = RecordingLevel<CObjectsLevelWheels>;

// A mesh that records, for every entry drawn, the turn about z (degrees) put on it since its
// matrix was last reset.
class TurnMesh : public C3DObject {
 public:
  using C3DObject::C3DObject;
  f32* ResetMatrixPointer() override {
    turn = 0.0f;
    return C3DObject::ResetMatrixPointer();
  }
  f32* RotateZ(f32 angle) override {
    turn += angle;
    return C3DObject::RotateZ(angle);
  }
  void RenderEntry(u32 entry) override { drawn.push_back({entry, turn / 0.017453292f}); }
  f32 turn = 0.0f;
  std::vector<std::pair<u32, f32>> drawn;
};

// Three wheels in click play, outermost first: 8 steps over the whole board (radius 200), 4
// steps at 60 % (radius 120), 7 steps at 30 % (radius 60); wheel 1's row turns wheel 2.
const WheelsKeys kClickWheels = {
    {"wheel_game_play", "board"}, {"wheel_nb_count", "3"},        {"wheel_angle", "8"},
    {"wheel_angle", "4"},         {"wheel_angle", "7"},           {"wheel_pourcent", "100"},
    {"wheel_pourcent", "60"},     {"wheel_pourcent", "30"},       {"wheel_finish_marge", "1"},
    {"wheel_finish_marge", "1"},  {"wheel_finish_marge", "1"},    {"wheel_attached", "2"},
    {"wheel_text_name", "rings"}};
// Two wheels in drag play: 36 steps (radius 200) and 12 steps (radius 100), margins 2 and 1,
// snap step 4; wheel 1's row turns wheel 2.
const WheelsKeys kDragWheels = {
    {"wheel_game_play", "board"}, {"wheel_nb_count", "2"},   {"wheel_angle", "36"},      {"wheel_angle", "12"},
    {"wheel_pourcent", "100"},    {"wheel_pourcent", "50"},  {"wheel_finish_marge", "2"}, {"wheel_finish_marge", "1"},
    {"wheel_attached", "2"},      {"wheel_snap_drag", "4"},  {"wheel_dragged", "1"},     {"wheel_text_name", "rings"}};

WheelsKeys Without(WheelsKeys keys, const std::string& key, const std::string& value = "") {
  const auto at = std::find_if(keys.begin(), keys.end(), [&](const auto& k) {
    return k.first == key && (value.empty() || k.second == value);
  });
  if (at != keys.end()) keys.erase(at);
  return keys;
}
WheelsKeys With(WheelsKeys keys, const std::string& key, const std::string& value) {
  for (auto& k : keys) {
    if (k.first == key) k.second = value;
  }
  return keys;
}

class WheelsTest : public LevelHarness {
 protected:
  void SetUp() override {
    LevelHarness::SetUp();
    s->m_dFrameFactor = 1.0;
    for (const char* name : {"levels/rings_01.png", "levels/rings_02.png", "levels/rings_03.png"}) {
      packed.push_back(WhitePicture(name, 8));
    }
  }
  void TearDown() override {
    for (auto& [level, mesh] : swapped) level->m_pWheelMesh = mesh;
    LevelHarness::TearDown();
  }

  // A background, the 400 x 400 board at the origin (a click sound of its own) and a button over
  // the outer wheel, both taking clicks.
  Level* Make(const WheelsKeys& keys, u32 index = 0) {
    const std::vector<LevelItem> items = {{"background", -512, -384, 512, 384},
                                          {"board", -200, -200, 200, 200, 0.0f, 0.0f, 2},
                                          {"button", -20, -20, 20, 20, 100.0f, -100.0f}};
    auto* level = MakeLevel<CObjectsLevelWheels>(index, items);
    EXPECT_EQ(level->LoadReleaseModel(0), 0);
    for (u32 i = 0; i < items.size(); ++i) {
      f32* rect = level->GetElement(i)->m_rcDesign;
      rect[0] = items[i].left, rect[1] = items[i].top, rect[2] = items[i].right, rect[3] = items[i].bottom;
    }
    for (u32 i : {1u, 2u}) {
      level->GetElement(i)->m_bEnabled = 1;
      level->GetElement(i)->m_nState |= ITEM_CLICKABLE;
    }
    for (const auto& [key, value] : keys) {
      EXPECT_EQ(Key(level, key, value), SCRIPT_DONE) << key << " " << value;
    }
    return level;
  }
  // Started and dealt, then the wheels set at these angles, and one frame drawn.
  Level* Started(const WheelsKeys& keys, const std::vector<f32>& angles = {}, u32 index = 0) {
    auto* level = Make(keys, index);
    EXPECT_EQ(level->CheckParameters(), 0);
    EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
    for (u32 i = 0; i < angles.size(); ++i) level->m_wheels[i].m_fAngle = angles[i];
    Frame(level);  // the items' matrices, which picking reads
    return level;
  }
  static i32 Key(CObjectsBase* level, const std::string& key, const std::string& value) {
    return Call(level, &CObjectsBase::setObjectParameters, {key.c_str(), value.c_str()});
  }
  // A press and its release as the objects manager hands them on: the release goes to the
  // level that took the press, else it is offered as a click.
  static i32 Click(CObjectsBase* level, f32 x, f32 y) {
    if (level->OnPointerDown(x, y, 0) == 0) return level->OnPointerUp(x, y, 0);
    return level->OnClick(x, y, 0);
  }
  static std::vector<f32> Angles(const Level* level) {
    std::vector<f32> angles;
    for (const WheelRecord& w : level->m_wheels) angles.push_back(w.m_fAngle);
    return angles;
  }
  // The level draws through a turn-recording mesh from now on.
  TurnMesh* Record(Level* level) {
    auto mesh = std::make_unique<TurnMesh>(s);
    mesh->m_nEntryCount = level->m_pWheelMesh->m_nEntryCount;
    swapped.push_back({level, level->m_pWheelMesh});
    level->m_pWheelMesh = mesh.get();
    meshes.push_back(std::move(mesh));
    return meshes.back().get();
  }
  // The degrees drawn for each wheel in one frame's drawing.
  static std::vector<f32> Drawn(Level* level, TurnMesh* mesh) {
    mesh->drawn.clear();
    level->Draw();
    std::vector<f32> degrees;
    for (const auto& [entry, turn] : mesh->drawn) degrees.push_back(turn);
    return degrees;
  }

  std::vector<std::pair<Level*, C3DObject*>> swapped;
  std::vector<std::unique_ptr<TurnMesh>> meshes;
};

void ExpectDegrees(const std::vector<f32>& drawn, const std::vector<f32>& expected) {
  ASSERT_EQ(drawn.size(), expected.size());
  for (u32 i = 0; i < drawn.size(); ++i) EXPECT_NEAR(drawn[i], expected[i], 1e-3) << "wheel " << i;
}

TEST_F(WheelsTest, KeysFillTheWheelsInOrderAndRefuseWhatDoesNotFit) {
  auto* level = Make({});
  EXPECT_EQ(level->m_nType, 522u);
  const std::string tooLong(250, 'x');
  struct Case {
    std::string key, value;
    i32 answer;
  } cases[] = {
      {"wheel_angle", "8", ERR_FAILED},  // no wheels yet
      {"wheel_attached", "1", ERR_FAILED},
      {"wheel_game_play", "nothing", ERR_FAILED},
      {"wheel_game_play", "board", SCRIPT_DONE},
      {"wheel_nb_count", "256", ERR_FAILED},  // beyond the count byte
      {"wheel_nb_count", "2", SCRIPT_DONE},
      {"wheel_angle", "0", SCRIPT_DONE},  // below 1 counts as 1
      {"wheel_angle", "70000", ERR_FAILED},  // beyond 16 bits, not counted
      {"wheel_angle", "12", SCRIPT_DONE},
      {"wheel_angle", "6", ERR_FAILED},  // a third value for two wheels
      {"wheel_pourcent", "80", SCRIPT_DONE},
      {"wheel_finish_marge", "-2", SCRIPT_DONE},
      {"wheel_attached", "3", ERR_FAILED},  // no wheel 3: the row is not taken
      {"wheel_attached", "1,2", SCRIPT_DONE},
      {"wheel_attached", "2,", ERR_FAILED},
      {"wheel_attached", "2", SCRIPT_DONE},
      {"wheel_attached", "1", ERR_FAILED},  // a third row
      {"wheel_text_name", "rings", SCRIPT_DONE},
      {"wheel_text_name", tooLong, ERR_FAILED},  // no file name holds it: the names stay
      {"wheel_snap_drag", "260", SCRIPT_DONE},
      {"wheel_dragged", "2", SCRIPT_DONE},
      {"wheel_random_count", "-1", SCRIPT_DONE},
      {"wheel_other", "1", SCRIPT_DONE},
  };
  for (const Case& c : cases) EXPECT_EQ(Key(level, c.key, c.value), c.answer) << c.key << " " << c.value;
  EXPECT_EQ(level->m_nGamePlayElement, 1);
  EXPECT_EQ(level->m_nWheelCount, 2u);
  EXPECT_EQ(level->m_nWheelCountByte, 2);
  EXPECT_EQ(level->m_steps, (std::vector<u16>{1, 12}));
  EXPECT_EQ(level->m_sizes, (std::vector<u16>{80, 0}));
  EXPECT_EQ(level->m_margins, (std::vector<u16>{1, 0}));
  EXPECT_EQ(level->m_links, (std::vector<u8>{1, 1, 0, 1}));
  EXPECT_EQ(level->m_nStepsAdded, 2u);
  EXPECT_EQ(level->m_nLinksAdded, 2u);
  EXPECT_EQ(level->m_wheels[0].m_sTextureName, "levels/rings_01.png");
  EXPECT_EQ(level->m_wheels[1].m_sTextureName, "levels/rings_02.png");
  EXPECT_EQ(level->m_nSnapStep, 4);  // kept in a byte
  EXPECT_EQ(level->m_bDragMode, 0);
  EXPECT_EQ(level->m_nRandomCount, 1);
  ASSERT_EQ(level->m_textures.size(), 2u);
  EXPECT_NE(level->m_textures[1], nullptr);

  // A new count starts a new set: zeroed values, no links, no names, a picture per wheel.
  EXPECT_EQ(Key(level, "wheel_nb_count", "3"), SCRIPT_DONE);
  EXPECT_EQ(level->m_steps, (std::vector<u16>(3, 0)));
  EXPECT_EQ(level->m_links, (std::vector<u8>(9, 0)));
  EXPECT_EQ(level->m_nStepsAdded + level->m_nMarginsAdded + level->m_nSizesAdded + level->m_nLinksAdded, 0u);
  EXPECT_TRUE(level->m_wheels[2].m_sTextureName.empty());
  EXPECT_EQ(level->m_textures.size(), 3u);
  // The script's own text is read, never cut: the same literal twice gives the same row.
  const std::string text = "1,3";
  EXPECT_EQ(Key(level, "wheel_attached", text), SCRIPT_DONE);
  EXPECT_EQ(Key(level, "wheel_attached", text), SCRIPT_DONE);
  EXPECT_EQ(text, "1,3");
  EXPECT_EQ(level->m_links, (std::vector<u8>{1, 0, 1, 1, 0, 1, 0, 0, 0}));
  EXPECT_EQ(Key(level, "wheel_dragged", "1"), SCRIPT_DONE);
  EXPECT_EQ(level->m_bDragMode, 1);
}

TEST_F(WheelsTest, TheLevelStartsOnlyWithWhatItsGameNeeds) {
  struct Case {
    const char* what;
    WheelsKeys keys;
    i32 reset;  // the answer of "reset" on the level that did not start
  } cases[] = {
      {"no play item", Without(kClickWheels, "wheel_game_play"), ERR_FAILED},
      {"a wheel without steps", Without(kClickWheels, "wheel_angle", "7"), ERR_FAILED},
      {"no wheels", {{"wheel_game_play", "board"}, {"wheel_text_name", "rings"}}, SCRIPT_DONE},
      {"no picture names", Without(kClickWheels, "wheel_text_name"), SCRIPT_DONE},
      {"a picture that is not there", With(kClickWheels, "wheel_text_name", "absent"), SCRIPT_DONE},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* level = Make(c.keys, index++);
    EXPECT_EQ(level->CheckParameters(), ERR_FAILED);
    EXPECT_FALSE(level->m_bMeshBuilt);
    EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), c.reset);
  }

  // Each wheel a rectangle of its share of the board, with its own picture.
  auto* level = Make(kClickWheels, index);
  ASSERT_EQ(level->CheckParameters(), 0);
  EXPECT_TRUE(level->m_bMeshBuilt);
  C3DObject* mesh = level->m_pWheelMesh;
  ASSERT_EQ(mesh->m_nEntryCount, 3u);
  struct Corner {
    u32 vertex;
    f32 x, y;
  } corners[] = {{0, -200, -200}, {3, 200, 200}, {4, -120, -120}, {7, 120, 120}, {9, 60, -60}, {10, -60, 60}};
  for (const Corner& c : corners) {
    vec3 p;
    mesh->GetVertexPosition(&p, c.vertex);
    EXPECT_FLOAT_EQ(p.x, c.x) << c.vertex;
    EXPECT_FLOAT_EQ(p.y, c.y) << c.vertex;
  }
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(mesh->GetEntryTexture(i, 0), level->m_textures[i]) << i;
    EXPECT_TRUE(level->m_textures[i]->HasImage()) << i;
  }
}

// The wheel step table: which wheel a click turns, which way, and how its row follows.
TEST_F(WheelsTest, ClickStepsTurnTheWheelAndItsRow) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;  // "wheel_attached" of wheels 1, 2, 3
    f32 x, y;                       // the click
    std::vector<f32> before, after;
    u32 clicked;
    bool forward;
    f32 linkedRatio;  // the step ratio of the row's wheel
  } cases[] = {
      {"8 steps from 7 come round to 0; the 4-step wheel of its row turns 2 steps", {"2", "", ""}, 160, 0,
       {7, 1, 3}, {0, 3, 3}, 0, true, 2.0f},
      {"left of the centre: from 0 back to the last step; its row from 1 back to 3", {"2", "", ""}, -160, 20,
       {0, 1, 3}, {7, 3, 3}, 0, false, 2.0f},
      {"a 4-step wheel turns an 8-step one half a step, from 0 back to 7.5", {"", "1", ""}, -90, 0,
       {0, 2, 0}, {7.5f, 1, 0}, 1, false, 0.5f},
      {"a 7-step wheel from 6 forward to 0", {"", "", ""}, 0, 30, {0, 0, 6}, {0, 0, 0}, 2, true, 0.0f},
      {"a wheel whose row marks itself turns twice", {"", "", "3"}, 30, 0, {0, 0, 3}, {0, 0, 5}, 2, true, 1.0f},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WheelsKeys keys = Without(kClickWheels, "wheel_attached");
    for (const std::string& row : c.rows) keys.push_back({"wheel_attached", row});
    auto* level = Started(keys, c.before, index++);
    surround.calls.clear();
    const std::string sound = "item:" + std::to_string(level->m_nIndex) + ":2";
    EXPECT_EQ(Click(level, c.x, c.y), 0);
    EXPECT_EQ(Angles(level), c.after);
    const WheelRecord& w = level->m_wheels[c.clicked];
    EXPECT_EQ(w.m_bCheckWhenDone, 1);
    EXPECT_EQ(c.forward ? w.m_bTurningForward : w.m_bTurningBackward, 1);
    EXPECT_EQ(w.m_fStepTime, c.forward ? 0.0f : 1.0f);
    for (u32 j = 0; j < 3; ++j) {
      if (level->Linked(c.clicked, j)) EXPECT_EQ(level->m_wheels[j].m_fStepRatio, c.linkedRatio) << j;
    }
    EXPECT_EQ(surround.calls, std::vector<std::string>{sound});
  }
}

TEST_F(WheelsTest, APressSelectsTheInnermostWheelUnderIt) {
  // The drag wheels: radius 200 and, inside it, radius 100. A press that selects a wheel is taken.
  struct Case {
    const char* what;
    f32 x, y;
    i32 selected;  // -1: none, the press goes to the game object
  } cases[] = {
      {"outer ring", 0, 190, 0},          {"on the inner rim", 0, -100, 1},
      {"inner wheel", 60, 0, 1},          {"the centre", 0, 0, 1},
      {"off every wheel", 0, 201, -1},    {"the button over the outer ring", 100, -100, -1},
  };
  auto* level = Started(kDragWheels, {0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(level->OnPointerDown(c.x, c.y, 0) == 0, c.selected >= 0);
    for (u32 i = 0; i < 2; ++i) {
      EXPECT_EQ(level->m_wheels[i].m_bSelected, static_cast<i32>(i) == c.selected ? 1 : 0) << i;
    }
  }

  // Click play: a click off every wheel, or a press while a wheel still turns, goes to the game
  // object and turns nothing.
  auto* clicks = Started(kClickWheels, {1, 1, 1}, 1);
  EXPECT_EQ(Click(clicks, 0, 60), 0);
  clicks->Update();
  const std::vector<f32> turning = Angles(clicks);
  Click(clicks, 0, 30);
  EXPECT_EQ(Angles(clicks), turning);
  EXPECT_EQ(clicks->m_wheels[2].m_bSelected, 0);
  for (u32 frame = 0; frame < 6; ++frame) clicks->Update();
  Click(clicks, 0, 250);
  EXPECT_EQ(Angles(clicks), turning);
}

TEST_F(WheelsTest, AClickStepEndsOnItsSeventhFrameAndOnlyThenTestsTheWin) {
  auto* level = Started(kClickWheels, {7, 2, 0});
  ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"finished"}), SCRIPT_SUSPEND);
  TurnMesh* mesh = Record(level);
  EXPECT_EQ(Click(level, 160, 0), 0);
  EXPECT_EQ(Angles(level), (std::vector<f32>{0, 0, 0}));
  // The step is drawn from where the wheels stood: a step of 45 degrees back from 0 (7 x 45)
  // and two of 90 (2 x 90).
  ExpectDegrees(Drawn(level, mesh), {-45, -180, 0});
  for (u32 frame = 0; frame < 6; ++frame) {
    level->Update();
    EXPECT_EQ(level->m_bFinished, 0) << frame;
  }
  EXPECT_EQ(level->m_bFinishedWaiter, 1);
  level->Update();
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(level->m_bFinishedWaiter, 0);  // the waiting call was resumed
  for (const WheelRecord& w : level->m_wheels) {
    EXPECT_EQ(w.m_bTurningForward + w.m_bSelected + w.m_bCheckWhenDone, 0);
    EXPECT_EQ(w.m_fStepTime, 0.0f);
  }
  // Solved wheels vanish; "reset" deals them again.
  EXPECT_TRUE(Drawn(level, mesh).empty());
  EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 0);
  EXPECT_EQ(Drawn(level, mesh).size(), 3u);
}

TEST_F(WheelsTest, AStepTurnsByThreeHundredSixtyDivStepsDegrees) {
  // A 7-step wheel turns 51 degrees a step and jumps from 306 back to 0.
  auto* level = Started(kClickWheels, {1, 3, 1});
  TurnMesh* mesh = Record(level);
  ExpectDegrees(Drawn(level, mesh), {45, 270, 51});
  level->m_wheels[2].m_fAngle = 6;
  ExpectDegrees(Drawn(level, mesh), {45, 270, 306});
  Click(level, 30, 0);
  for (u32 frame = 0; frame < 7; ++frame) level->Update();
  ExpectDegrees(Drawn(level, mesh), {45, 270, 0});
  // Half-way through a backward step of the 8-step wheel (and its row): 1.5 and 4 steps.
  Click(level, -160, 0);
  for (u32 frame = 0; frame < 3; ++frame) level->Update();
  const f32 t = level->m_wheels[0].m_fStepTime;
  ExpectDegrees(Drawn(level, mesh), {45 * (0 + 1 + (t - 1)), 90 * (1 + 2 + (t - 1) * 2), 0});
}

TEST_F(WheelsTest, DragsTurnTheWheelAndItsRowBySideAndSnapOnRelease) {
  struct Case {
    const char* what;
    f32 pressX, pressY, moveX, moveY;
    std::vector<f32> moved, released;
  } cases[] = {
      {"right half, down: forward", 150, 0, 150, 3, {3, 3}, {4, 4}},
      {"lower half, left: forward", 150, 0, 140, 0, {10, 10}, {8, 8}},
      {"left half, down: backward", -150, 0, -150, 3, {33, 9}, {32, 8}},
      {"upper half, right: forward", 0, -150, 5, -150, {5, 5}, {4, 4}},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* level = Started(kDragWheels, {0, 0}, index++);
    ASSERT_EQ(level->OnPointerDown(c.pressX, c.pressY, 0), 0);
    EXPECT_EQ(level->OnPointerMove(c.moveX, c.moveY, 0), 0);
    EXPECT_EQ(Angles(level), c.moved);
    surround.calls.clear();
    EXPECT_EQ(level->OnPointerUp(c.moveX, c.moveY, 0), 0);
    EXPECT_EQ(Angles(level), c.released);
    EXPECT_EQ(surround.calls, std::vector<std::string>{"item:" + std::to_string(level->m_nIndex) + ":2"});
    EXPECT_EQ(level->m_bFinished, 0);
  }
  // A drag that ends within the margins finishes the level.
  auto* level = Started(kDragWheels, {34.5f, 11.5f}, index);
  ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"finished"}), SCRIPT_SUSPEND);
  ASSERT_EQ(level->OnPointerDown(150, 0, 0), 0);
  EXPECT_EQ(level->OnPointerUp(150, 0, 0), 0);
  EXPECT_EQ(Angles(level), (std::vector<f32>{0, 0}));
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(level->m_bFinishedWaiter, 0);
}

TEST_F(WheelsTest, SnapAndWinTables) {
  auto* level = Make(kDragWheels);
  struct Snap {
    u8 s;
    f32 angle;
    u32 steps;
    f32 snapped;
  } snaps[] = {
      {1, 2.9f, 36, 2},  {1, 0.5f, 36, 0},    {4, 2.5f, 36, 4},   {4, 1.9f, 36, 0},  {4, 35.5f, 36, 0},
      {10, 14.9f, 36, 10}, {10, 15.5f, 36, 20}, {10, 11.5f, 12, 10}, {4, 10.5f, 11, 1},  // 12 is a turn and 1
  };
  for (const Snap& c : snaps) {
    level->m_nSnapStep = c.s;
    EXPECT_EQ(level->SnapAngle(c.angle, c.steps), c.snapped) << int{c.s} << " " << c.angle;
  }
  // The deal rounds a whole angle up when a tenth of a snap step's fraction beats s div 2.
  struct Deal {
    f32 angle;
    u32 s;
    f32 dealt;
  } deals[] = {{5, 4, 8}, {4, 4, 4}, {6, 4, 8}, {7, 4, 8}, {1, 10, 0}, {5, 10, 0}, {6, 10, 10}, {3, 1, 3}};
  for (const Deal& c : deals) EXPECT_EQ(CObjectsLevelWheels::DealSnap(c.angle, c.s), c.dealt) << c.angle << " " << c.s;

  struct Win {
    u8 drag;
    f32 first, second;
    bool solved;
  } wins[] = {{1, 0, 0, true},    {1, 2, 1, true},     {1, 2.5f, 0, false}, {1, 34, 11, true},
              {1, 33.9f, 0, false}, {1, 0, 10.9f, false}, {0, 0, 0, true},     {0, 1, 0, false},
              {0, 0, 11.5f, false}};
  for (const Win& c : wins) {
    level->m_bDragMode = c.drag;
    level->m_wheels[0].m_fAngle = c.first;
    level->m_wheels[1].m_fAngle = c.second;
    EXPECT_EQ(level->IsSolved(), c.solved) << int{c.drag} << " " << c.first << " " << c.second;
  }
}

TEST_F(WheelsTest, TheDealGivesWholeAnglesSnappedInDragPlay) {
  auto* clicks = Started(kClickWheels);
  auto* drags = Started(kDragWheels, {}, 1);
  for (u32 seed = 1; seed <= 20; ++seed) {
    Seed(seed);
    ASSERT_EQ(clicks->ResetWheels(), 0);
    ASSERT_EQ(drags->ResetWheels(), 0);
    for (u32 i = 0; i < 3; ++i) {
      const f32 a = clicks->m_wheels[i].m_fAngle;
      EXPECT_TRUE(a == std::floor(a) && a >= 0 && a <= clicks->m_steps[i] - 2) << seed << " " << a;
    }
    for (u32 i = 0; i < 2; ++i) {
      const f32 a = drags->m_wheels[i].m_fAngle;
      EXPECT_TRUE(std::fmod(a, 4.0f) == 0 && a >= 0 && a < drags->m_steps[i]) << seed << " " << a;
    }
  }
  EXPECT_FLOAT_EQ(clicks->m_wheels[1].m_fRadius, 120.0f);
}

TEST_F(WheelsTest, SkipFinishesTheLevel) {
  auto* level = Started(kClickWheels);
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {"event", "other"}), SCRIPT_DONE_NOVALUE);
  EXPECT_EQ(level->m_bFinished, 0);
  ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"finished"}), SCRIPT_SUSPEND);
  EXPECT_EQ(Call(level, &CObjectsBase::setObjectExtraRender, {"event", "skip"}), SCRIPT_DONE);
  EXPECT_EQ(level->m_bFinished, 1);
  EXPECT_EQ(level->m_bFinishedWaiter, 0);
  auto* other = Started(kClickWheels, {}, 1);
  EXPECT_EQ(other->OnSkip(), 0);
  EXPECT_EQ(other->m_bFinished, 1);
}

size_t ClassFields(const std::vector<u8>& file) {
  const std::vector<u8> marker = {0xBE, 0xBA, 0xFE, 0xCA};
  const auto at = std::search(file.begin(), file.end(), marker.begin(), marker.end());
  EXPECT_NE(at, file.end());
  return static_cast<size_t>(at - file.begin()) + 4;
}

TEST_F(WheelsTest, StateRoundTripsRebuildsThePicturesAndRefusesDamage) {
  auto* level = Started(kClickWheels, {7, 2, 5});
  ASSERT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"finished"}), SCRIPT_SUSPEND);
  Click(level, 160, 0);
  level->Update();  // mid-step
  const std::vector<u8> file = SavedObjectFile(level);

  auto* copy = Make({}, 1);
  ASSERT_EQ(LoadObjectFile(copy, file), 0);
  EXPECT_EQ(SavedObjectFile(copy), file);
  EXPECT_EQ(Angles(copy), (std::vector<f32>{0, 0, 5}));
  EXPECT_EQ(copy->m_links, level->m_links);
  EXPECT_EQ(copy->m_wheels[2].m_sTextureName, "levels/rings_03.png");
  // The mesh and its pictures are made again, and the step goes on to the win.
  EXPECT_TRUE(copy->m_bMeshBuilt);
  ASSERT_EQ(copy->m_textures.size(), 3u);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(copy->m_pWheelMesh->GetEntryTexture(i, 0), copy->m_textures[i]) << i;
    EXPECT_TRUE(copy->m_textures[i]->HasImage()) << i;
  }
  EXPECT_EQ(copy->m_wheels[0].m_bTurningForward, 1);
  copy->m_wheels[2].m_fAngle = 0;
  for (u32 frame = 0; frame < 6; ++frame) copy->Update();
  EXPECT_EQ(copy->m_bFinished, 1);

  // A level saved before its keys loads too.
  auto* fresh = Make({}, 2);
  EXPECT_EQ(LoadObjectFile(Make({}, 3), SavedObjectFile(fresh)), 0);

  // Fields: play item 0, finished 4, count 5, the four counters 9, random count 25, snap 26,
  // drag 27, count byte 28, sizes 29, steps 35, margins 41, links 47, wheel 0 from 56 (its
  // angle at 60, its name's length at 73).
  const size_t at = ClassFields(file);
  struct Case {
    const char* what;
    size_t offset;
    std::vector<u8> bytes;
  } cases[] = {
      {"a count other than its byte", 5, {4, 0, 0, 0}},
      {"a count byte of 0 for three wheels", 28, {0}},
      {"a play item beyond the items", 0, {9, 0, 0, 0}},
      {"more steps given than wheels", 9, {4, 0, 0, 0}},
      {"more rows given than wheels", 21, {4, 0, 0, 0}},
      {"finished 2", 4, {2}},
      {"drag mode 2", 27, {2}},
      {"an angle beyond the turn", 60, {0, 0, 0x10, 0x41}},    // 9.0 of 8 steps
      {"an angle below 0", 60, {0, 0, 0x80, 0xBF}},            // -1.0
      {"an angle that is no number", 60, {0, 0, 0xC0, 0x7F}},
      {"a name longer than the record", 73, {0xFF, 0xFF, 0, 0}},
  };
  u32 index = 4;
  for (const Case& c : cases) {
    std::vector<u8> damaged = file;
    std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + static_cast<long>(at + c.offset));
    auto* target = Make({}, index++);
    EXPECT_EQ(LoadObjectFile(target, damaged), ERR_FAILED) << c.what;
    EXPECT_EQ(target->m_nWheelCount, 0u) << c.what;
  }
}

}  // namespace
