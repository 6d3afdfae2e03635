// The grid puzzles' fixture: a level of either grid class with a 300 x 300 picture at the
// origin, its keys, clicks and drags at cell centres, a recording mesh, and the saved state
// read back.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "Seekwell/ChunkFile.h"
#include "Seekwell/LevelHarness.h"
#include "Seekwell/MiniGames/LevelFields.h"
#include "MiniGames/ObjectsLevelJigsaw.h"
#include "MiniGames/ObjectsLevelSwitch.h"

using KeyList = std::vector<std::pair<const char*, const char*>>;

class GridTest : public LevelHarness {
 protected:
  void SetUp() override {
    LevelHarness::SetUp();
    s->m_dFrameFactor = 1.0;
  }
  void TearDown() override {
    for (auto& [level, mesh] : swappedMeshes) level->m_pGridMesh = mesh;
    LevelHarness::TearDown();
  }

  // A background and a 300 x 300 picture at the origin (a click sound of its own).
  static std::vector<LevelItem> Room() {
    return {{"background", -512, -384, 512, 384}, {"picture", -150, -150, 150, 150, 0.0f, 0.0f, 2}};
  }
  // A level of these items with its model, each item's rectangle as given.
  template <class Level>
  RecordingLevel<Level>* MakeWithModel(u32 index, const std::vector<LevelItem>& items) {
    auto* level = MakeLevel<Level>(index, items);
    EXPECT_EQ(level->LoadReleaseModel(0), 0);
    for (u32 i = 0; i < items.size(); ++i) {
      f32* rect = level->GetElement(i)->m_rcDesign;
      rect[0] = items[i].left, rect[1] = items[i].top, rect[2] = items[i].right, rect[3] = items[i].bottom;
    }
    // The picture takes clicks, as its data makes it.
    level->GetElement(1)->m_bEnabled = 1;
    level->GetElement(1)->m_nState |= ITEM_CLICKABLE;
    return level;
  }
  template <class Level>
  RecordingLevel<Level>* Make(const KeyList& keys, u32 index = 0) {
    auto* level = MakeWithModel<Level>(index, Room());
    for (const auto& [key, value] : keys) {
      EXPECT_EQ(Call(level, &CObjectsBase::setObjectParameters, {key, value}), SCRIPT_DONE) << key;
    }
    return level;
  }
  // A started 3x3 level, dealt, then given these cells (piece numbers; no turns).
  template <class Level>
  RecordingLevel<Level>* Dealt(const KeyList& keys, const std::vector<u16>& pieces = {}, u32 index = 0) {
    auto* level = Make<Level>(keys, index);
    EXPECT_EQ(level->CheckParameters(), 0);
    EXPECT_EQ(Call(level, &CObjectsBase::_waitForEvent, {"reset"}), SCRIPT_DONE);
    for (u32 i = 0; i < pieces.size(); ++i) level->m_cells[i] = GridCell{pieces[i], 0, 0};
    Frame(level);
    return level;
  }
  // The screen point of a cell's centre (the design views are identities, the picture at 0).
  static f32 X(u32 column) { return -150.0f + 100.0f * static_cast<f32>(column) + 50.0f; }
  static f32 Y(u32 row) { return -150.0f + 100.0f * static_cast<f32>(row) + 50.0f; }
  // A press and its release as the objects manager hands them on: the release goes to the
  // level that took the press, else it is offered as a click.
  static i32 Click(CGridLevel* level, u32 column, u32 row) {
    if (level->OnPointerDown(X(column), Y(row), 0) == 0) return level->OnPointerUp(X(column), Y(row), 0);
    return level->OnClick(X(column), Y(row), 0);
  }
  // The level draws through a recording mesh from now on.
  RecordingMesh* Record(CGridLevel* level) {
    auto mesh = std::make_unique<RecordingMesh>(s);
    mesh->m_nEntryCount = level->m_pGridMesh->m_nEntryCount;
    swappedMeshes.push_back({level, level->m_pGridMesh});
    level->m_pGridMesh = mesh.get();
    recorders.push_back(std::move(mesh));
    return recorders.back().get();
  }
  static std::vector<u16> Pieces(const CGridLevel* level) {
    std::vector<u16> pieces;
    for (const GridCell& c : level->m_cells) pieces.push_back(c.m_nPiece);
    return pieces;
  }

  std::vector<std::pair<CGridLevel*, C3DObject*>> swappedMeshes;
  std::vector<std::unique_ptr<RecordingMesh>> recorders;
};

// A 3 x 3 switch grid whose lists link the first row and the first two cells of the second.
inline const KeyList kSwitchKeys = {{"switch_game_play", "picture"}, {"switch_row_col", "3x3"},
                                    {"switch_game_type", "switch"},  {"switch_random_count", "3"},
                                    {"switch_link_count", "2"},      {"switch_link_list", "1,2,3"},
                                    {"switch_link_list", "4,5"}};
// A 3 x 3 jigsaw played by swaps of any two cells.
inline const KeyList kJigsawSwitchKeys = {{"jigsaw_game_play", "picture"}, {"jigsaw_row_col", "3x3"},
                                          {"jigsaw_game_type", "switch"}, {"jigsaw_random_count", "3"}};
// A 3 x 3 jigsaw whose rows and columns turn like rings.
inline const KeyList kJigsawKeys = {{"jigsaw_game_play", "picture"},
                                    {"jigsaw_row_col", "3x3"},
                                    {"jigsaw_game_type", "slide_x,slide_y,slide_repeat"},
                                    {"jigsaw_random_count", "4"}};
inline const std::vector<u16> kSolved = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// Where the bytes first appear in the file.
inline size_t Find(const std::vector<u8>& file, const std::vector<u8>& bytes) {
  const auto at = std::search(file.begin(), file.end(), bytes.begin(), bytes.end());
  EXPECT_NE(at, file.end());
  return static_cast<size_t>(at - file.begin());
}
