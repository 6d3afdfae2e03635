// The manager states of a profile as `seekdata check` reads them: the objectives' and the
// popups' and the toolbox's chunks, and the particles' empty one; and the interface objects'
// own saved fields, read by their classes.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <memory>
#include <string>

#include "Interfaces/ObjectsInterfaceEffects.h"
#include "Interfaces/ObjectsInterfaceHint.h"
#include "Interfaces/ObjectsInterfaceMonitor.h"
#include "Interfaces/ObjectsInterfaceToolbarInventory.h"
#include "Interfaces/ObjectsInterfaceToolbox.h"
#include "Kest/ScriptStatus.h"
#include "Managers/EffectManager.h"
#include "Managers/ScreenEffect.h"
#include "MiniGames/ObjectsLevelJigsaw.h"
#include "MiniGames/ObjectsLevelLabyrinthe.h"
#include "MiniGames/ObjectsLevelMatch3.h"
#include "MiniGames/ObjectsLevelPuzzle.h"
#include "MiniGames/ObjectsLevelSliding.h"
#include "MiniGames/ObjectsLevelSwitch.h"
#include "MiniGames/ObjectsLevelTubing.h"
#include "MiniGames/ObjectsLevelWheelStack.h"
#include "MiniGames/ObjectsLevelWheels.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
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

// The splash screens' chunk is empty in games saved before it was kept; a mode beyond the four
// pictures or a short record is damage.
TEST(StateCheck, SplashScreenState) {
  bool ok = false;
  EXPECT_EQ(Summary(BuildChunkFile({ChunkNode{160000, {}, {}}}), &ok), "");
  EXPECT_TRUE(ok);
  Bytes badMode(25, 0);
  badMode[0] = 9;
  for (const Bytes& data : {badMode, Bytes{1, 0, 0, 0, 0}}) {
    EXPECT_EQ(Summary(BuildChunkFile({ChunkNode{160000, data, {}}}), &ok), "damaged splash screen state (chunk 160000)");
    EXPECT_FALSE(ok);
  }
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

// ---- The interface objects' own fields ----

// Gives the object four blank items "i0".."i3", as its files would.
void GiveItems(CObjectsBase* object) {
  object->m_pElements = object->AllocElements(4);
  object->m_nElementCount = 4;
  for (u32 i = 0; i < 4; ++i) {
    object->InitElement(i);
    object->GetElement(i)->m_nEntry = i;
    object->GetElement(i)->m_szName = UtilsStrDupA(("i" + std::to_string(i)).c_str(), 0);
  }
}

// The object's chunk 20000 as the profile writer makes it: type, state number 1, name "obj",
// then its record, its class's fields and its items.
Bytes SavedObject(CObjectsBase* object) {
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  EXPECT_EQ(stream.Open(), 0);
  {
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* chunk = tree.CreateChunk(OBJECT_STATE_CHUNK, nullptr);
    const u32 words[2] = {object->m_nType, 1};
    EXPECT_TRUE(chunk->Write(words, 4, 2) && chunk->WriteStringA("obj", true));
    EXPECT_EQ(object->SaveState(&tree, chunk), 0);
    EXPECT_EQ(object->SaveElementsToProfile(&tree, chunk), 0);
    EXPECT_TRUE(tree.Write());
  }
  return Bytes(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
}

// The byte offset of the first class field: just after the record's end marker.
size_t ClassFields(const Bytes& file) {
  for (size_t i = 0; i + 4 <= file.size(); ++i) {
    if (file[i] == 0xBE && file[i + 1] == 0xBA && file[i + 2] == 0xFE && file[i + 3] == 0xCA) return i + 4;
  }
  ADD_FAILURE() << "no end marker";
  return 0;
}

// The byte offset of the last word of the first item record's data (a chunk header starts with
// its own file position).
size_t LastItemWord(const Bytes& file) {
  const auto word = [&file](size_t at) {
    return u32{file[at]} | u32{file[at + 1]} << 8 | u32{file[at + 2]} << 16 | u32{file[at + 3]} << 24;
  };
  for (size_t i = 0; i + 20 <= file.size(); ++i) {
    if (word(i) == i && word(i + 8) == ELEMENT_STATE_CHUNK) return i + 20 + word(i + 16) - 4;
  }
  ADD_FAILURE() << "no item record";
  return 0;
}

// What CheckObjectState says about the object chunk of that file, of the object at that index
// ("" when it passes).
std::string ObjectCheck(Bytes file, u32 objectIndex = 0) {
  CUtilsStreamStatic stream(UTILS_STREAM_READ, file.data(), static_cast<u32>(file.size()), nullptr);
  EXPECT_EQ(stream.Open(), 0);
  CUtilsStreamChunkTree tree(&stream, nullptr);
  CUtilsStreamChunk* chunk = tree.ReadFirst();
  if (!chunk) return "no chunk";
  SavedObjectSummary saved{};
  std::string reason;
  return CheckObjectState(chunk, objectIndex, &saved, &reason) ? std::string() : reason;
}

struct Released {
  void operator()(CObjectsBase* object) const {
    object->Release();
    delete object;
  }
};

TEST(StateCheck, InterfaceObjectsFieldsAreReadByTheirClasses) {
  CSharedInfos shared{};
  std::unique_ptr<CObjectsInterfaceToolbarInventory, Released> inventory(
      new CObjectsInterfaceToolbarInventory(&shared, 0, 0));
  GiveItems(inventory.get());
  inventory->m_nPrevButton = 0, inventory->m_nNextButton = 1, inventory->m_nBoundingBox = 3;
  inventory->m_pSlots = new InventorySlot[INVENTORY_SLOT_COUNT];
  inventory->m_nSlotCount = INVENTORY_SLOT_COUNT;
  inventory->m_pSlots[0] = {2, 3, 1.0f, 2.0f, 0.0f};  // three of item 2
  for (u32 i = 1; i < INVENTORY_SLOT_COUNT; ++i) inventory->m_pSlots[i] = {0xFFFFFFFFu, 0, 0.0f, 0.0f, 0.0f};
  std::unique_ptr<CObjectsInterfaceMonitor, Released> monitor(new CObjectsInterfaceMonitor(&shared, 0, 0));
  GiveItems(monitor.get());
  monitor->m_nMonitorItem = 2;
  monitor->m_records.resize(2);
  monitor->m_records[1] = std::make_unique<MonitorRecord>();
  monitor->m_records[1]->m_nMonitorType = MONITOR_TYPE_SCORE_COUNT;
  std::unique_ptr<CObjectsInterfaceToolbox, Released> toolbox(new CObjectsInterfaceToolbox(&shared, 0, 0));
  GiveItems(toolbox.get());
  toolbox->m_nCloseButton = 1;
  // A hint shown over item 1 of object 3 (not looked up without a world).
  std::unique_ptr<CObjectsInterfaceHint, Released> hint(new CObjectsInterfaceHint(&shared, 0, 0));
  GiveItems(hint.get());
  hint->m_nHintButton = 0, hint->m_nHintEffect = 2;
  hint->m_nEffectState = HINT_EFFECT_SHOWN;
  hint->m_fEffectTime = 0.5f;
  hint->m_nHintedObject = 3, hint->m_nHintedElement = 1;

  // A click-effects template on item 2 (the object's index is not known without a world).
  std::unique_ptr<CObjectsInterfaceEffects, Released> effects(new CObjectsInterfaceEffects(&shared, 0, 0));
  GiveItems(effects.get());
  effects->m_nTemplateObject = 17, effects->m_nTemplateElement = 2;

  const Bytes inventoryFile = SavedObject(inventory.get());
  const Bytes monitorFile = SavedObject(monitor.get());
  const Bytes toolboxFile = SavedObject(toolbox.get());
  const Bytes hintFile = SavedObject(hint.get());
  const Bytes effectsFile = SavedObject(effects.get());
  for (const Bytes* intact : {&inventoryFile, &monitorFile, &toolboxFile, &hintFile, &effectsFile})
    EXPECT_EQ(ObjectCheck(*intact), "");

  struct Case {
    const char* what;
    const Bytes* file;
    std::function<size_t(const Bytes&)> at;  // the word to damage
    u32 value;
  };
  const auto field = [](size_t word) { return [word](const Bytes& f) { return ClassFields(f) + 4 * word; }; };
  const Case cases[] = {
      {"a toolbar button past the items", &inventoryFile, field(1), 4},
      {"an inventory of five slots", &inventoryFile, field(3), 5},
      {"a held item that is the box", &inventoryFile, field(4), 3},
      {"an item placed under itself", &inventoryFile, LastItemWord, 0},
      {"a monitor item past the items", &monitorFile, field(0), 9},
      {"a monitor table larger than its bytes", &monitorFile, field(1), 0x7FFFFFFF},
      // Item, table size, an absent record, a present one: three floats, no callback, the type.
      {"a monitor type past the last", &monitorFile, [](const Bytes& f) { return ClassFields(f) + 26; }, 7},
      {"a close button past the items", &toolboxFile, field(0), 4},
      {"a hint effect state past the last", &hintFile, field(0), 4},
      {"a hint button past the items", &hintFile, field(3), 4},
      {"a click-effects template past the items", &effectsFile, field(1), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = *c.file;
    const size_t at = c.at(damaged);
    for (u32 i = 0; i < 4; ++i) damaged[at + i] = static_cast<u8>(c.value >> (8 * i));
    const std::string reason = ObjectCheck(damaged);
    EXPECT_NE(reason.find("damaged object state of \"obj\""), std::string::npos) << reason;
    EXPECT_NE(reason.find("its class's fields"), std::string::npos) << reason;
  }
}

// A grid of 3 x 3 cells in play: pieces moved and turned, item 1 the picture, a swap running.
void GridInPlay(CGridLevel* grid) {
  grid->m_nGamePlayElement = 1;
  grid->m_nColumns = grid->m_nRows = 3;
  grid->m_fCellWidth = grid->m_fCellHeight = 100.0f;
  grid->m_nRandomCount = 4;
  grid->m_cells.assign(9, GridCell{0, 0, 0});
  for (u16 i = 0; i < 9; ++i) grid->m_cells[i] = GridCell{static_cast<u16>((i + 4) % 9), static_cast<u8>(i % 4), 0};
  grid->m_nAnimKind = GRID_ANIM_SWAP;
  grid->m_nAnimCellA = 2;
  grid->m_nAnimCellB = 5;
}

TEST(StateCheck, PuzzleLevelsInPlayAreReadByTheirClasses) {
  CSharedInfos shared{};
  std::unique_ptr<CObjectsLevelSwitch, Released> grid(new CObjectsLevelSwitch(&shared, 0, 0));
  GiveItems(grid.get());
  GridInPlay(grid.get());
  grid->m_nGameMode = GRID_MODE_SWITCH;
  grid->m_nGameFlags = GRID_SWITCH;
  grid->m_nSelectedCell = 7;
  grid->m_nLinkCount = grid->m_nLinkListsRead = 1;
  grid->m_linkLists = {1, 1, 0, 0, 1, 0, 0, 0, 0};
  std::unique_ptr<CObjectsLevelJigsaw, Released> jigsaw(new CObjectsLevelJigsaw(&shared, 0, 0));
  GiveItems(jigsaw.get());
  GridInPlay(jigsaw.get());
  jigsaw->m_nGameMode = GRID_MODE_SLIDE;
  jigsaw->m_nGameFlags = GRID_SLIDE | GRID_SLIDE_X | GRID_SLIDE_REPEAT;
  for (CObjectsBase* level : std::initializer_list<CObjectsBase*>{grid.get(), jigsaw.get()}) {
    SCOPED_TRACE(level->m_nType);
    Bytes file = SavedObject(level);
    EXPECT_EQ(ObjectCheck(file), "");
    file[ClassFields(file) + 4] = 7;  // a game mode past the last
    const std::string reason = ObjectCheck(file);
    EXPECT_NE(reason.find("its class's fields"), std::string::npos) << reason;
  }
}

TEST(StateCheck, EveryClassChecksItsOwnSaveWithoutAWorld) {
  CSharedInfos shared{};
  u32 classes = 0;
  for (u32 type = 257; type <= 525; ++type) {
    std::unique_ptr<CObjectsBase, Released> object(MakeObjectOfType(&shared, type, 0, 0));
    if (!object) continue;
    SCOPED_TRACE(type);
    ++classes;
    GiveItems(object.get());
    if (auto* inventory = dynamic_cast<CObjectsInterfaceToolbarInventory*>(object.get())) {
      // Six free slots, as its Load leaves them.
      inventory->m_pSlots = new InventorySlot[INVENTORY_SLOT_COUNT];
      inventory->m_nSlotCount = INVENTORY_SLOT_COUNT;
      for (u32 i = 0; i < INVENTORY_SLOT_COUNT; ++i) inventory->m_pSlots[i] = {0xFFFFFFFFu, 0, 0.0f, 0.0f, 0.0f};
    }
    EXPECT_EQ(ObjectCheck(SavedObject(object.get())), "");
  }
  EXPECT_EQ(classes, 24u);
}

// A room with a screen effect (a flickering item) is checked as the object of its own index,
// which its effect names: a room other than the construction's first one passes, as the game
// loads it; the same record taken for another object's is refused.
TEST(StateCheck, ALevelsScreenEffectsNameItsOwnIndex) {
  CSharedInfos shared{};
  constexpr u32 kNook = 2;
  std::unique_ptr<CObjectsBase, Released> nook(MakeObjectOfType(&shared, 518, kNook, 0));
  ASSERT_TRUE(nook);
  GiveItems(nook.get());
  nook->m_pEffects = new CEffectManager(&shared);
  ASSERT_EQ(nook->m_pEffects->AddEffect(EFFECT_TYPE_FLICKER, kNook, 1), 1u);
  const Bytes file = SavedObject(nook.get());
  EXPECT_EQ(ObjectCheck(file, kNook), "");
  const std::string reason = ObjectCheck(file, kNook + 1);
  EXPECT_NE(reason.find("its class's fields"), std::string::npos) << reason;
}

TEST(StateCheck, AMatchThreeLevelSavedMidGameChecksWithoutAWorld) {
  // A resumed room does not run "OnStart" again: the settings and the board in play are saved
  // and read by the level's class; a damaged board is refused.
  CSharedInfos shared{};
  std::unique_ptr<CObjectsLevelMatch3, Released> level(new CObjectsLevelMatch3(&shared, 0, 0));
  GiveItems(level.get());
  const Bytes fresh = SavedObject(level.get());
  level->m_nBoardElement = 1;
  level->m_nAtlasColumns = 4;
  level->m_nAtlasRows = level->m_nGridColumns = level->m_nGridRows = 4;
  level->m_pGrid = static_cast<Match3Cell*>(UTILS_CALLOC(16, sizeof(Match3Cell)));
  level->m_nGridCells = 16;
  level->m_nCellColumns = level->m_nCellRows = 4;
  level->m_nPhase = MATCH3_REMOVING;
  level->m_nScore = 120;
  level->m_popups.push_back({0.5f, {0, 0, 0}, 30});
  level->m_bFinishedWaiter = 1;
  Bytes midGame = SavedObject(level.get());
  EXPECT_EQ(ObjectCheck(fresh), "");
  EXPECT_EQ(ObjectCheck(midGame), "");
  EXPECT_GT(midGame.size(), fresh.size() + 16 * 10);
  // The waiter (5 bytes), the settings (31), the grid's size (8) and its cells: the phase.
  midGame[ClassFields(midGame) + 5 + 31 + 8 + 160] = 9;
  const std::string reason = ObjectCheck(midGame);
  EXPECT_NE(reason.find("its class's fields"), std::string::npos) << reason;
}

TEST(StateCheck, ASlidingLevelSavedMidGameChecksWithoutAWorld) {
  CSharedInfos shared{};
  std::unique_ptr<CObjectsLevelSliding, Released> level(new CObjectsLevelSliding(&shared, 0, 0));
  GiveItems(level.get());
  const std::pair<const char*, const char*> keys[] = {
      {"sliding_game_play", "i1"}, {"sliding_row_col", "2x1"}, {"sliding_grid_row_col", "3x1"},
      {"sliding_shape", "x,0:0,1:0"}, {"sliding_row", "0/0/1k,1/0/1k,.t"}};
  for (const auto& [key, value] : keys) ASSERT_EQ(level->LoadEventsFromParam(key, value), SCRIPT_DONE) << key;
  ASSERT_EQ(level->ResetGrid(), 0);
  ASSERT_TRUE(level->m_Board.MoveBlock(0, 0, 1, 0));
  level->m_bExiting = 1;
  level->m_bFinishedWaiter = 1;
  Bytes saved = SavedObject(level.get());
  EXPECT_EQ(ObjectCheck(saved), "");
  // The board is read by its class: its dealt flag, before the three grid cells of 12 bytes
  // that end the chunk's data, damaged.
  const u32 dataLength = saved[16] | saved[17] << 8 | saved[18] << 16 | static_cast<u32>(saved[19]) << 24;
  saved[UTILS_CHUNK_HEADER_SIZE + dataLength - 37] = 2;
  EXPECT_NE(ObjectCheck(saved), "");
}

TEST(StateCheck, APiecePuzzleSavedMidGameChecksWithoutAWorld) {
  CSharedInfos shared{};
  std::unique_ptr<CObjectsLevelPuzzle, Released> level(new CObjectsLevelPuzzle(&shared, 0, 0));
  GiveItems(level.get());
  const std::pair<const char*, const char*> keys[] = {{"puzzle_game_play", "i0"}, {"puzzle_number_element", "3"},
                                                      {"puzzle_rotate", "1"},      {"puzzle_snap_range", "12"},
                                                      {"puzzle_snap", "3"},        {"snap_piece", "2"},
                                                      {"snap_piece", "1,3"},       {"snap_piece", "2"}};
  for (const auto& [key, value] : keys) ASSERT_EQ(level->LoadEventsFromParam(key, value), SCRIPT_DONE) << key;
  // Pieces 1 and 2 joined and turned once, piece 3 home, piece 1 being dragged.
  for (u32 k = 0; k < 3; ++k) {
    PuzzlePiece& p = level->m_pieces[k];
    p = PuzzlePiece{static_cast<i32>(k + 1), 2 - k, static_cast<u8>(k < 2), static_cast<u8>(k == 0),
                    {10.0f * k, 0, 0}, {100.0f + k, 50.0f, 0}, static_cast<u8>(k == 2), static_cast<u8>(k < 2), 0.5f};
  }
  for (u32 k : {0u, 1u}) {
    for (u32 m : {0u, 1u}) level->Cell(level->m_joins, k, m) = 1;
  }
  level->m_permissions = level->m_joinTable;
  level->m_bFinishedWaiter = 1;
  Bytes saved = SavedObject(level.get());
  EXPECT_EQ(ObjectCheck(saved), "");
  // Board, finished, count, then the first piece's item, layer and quarter turns: a fifth turn.
  saved[ClassFields(saved) + 9 + 8] = 4;
  const std::string reason = ObjectCheck(saved);
  EXPECT_NE(reason.find("its class's fields"), std::string::npos) << reason;
}

TEST(StateCheck, AWheelsLevelSavedMidGameChecksWithoutAWorld) {
  // Two wheels turning a click step, the first one's row turning the second, and a call
  // waiting for the end: read by the class without a world (no mesh, no pictures to load).
  CSharedInfos shared{};
  std::unique_ptr<CObjectsLevelWheels, Released> level(new CObjectsLevelWheels(&shared, 0, 0));
  GiveItems(level.get());
  level->m_nGamePlayElement = 1;
  level->m_nWheelCount = level->m_nWheelCountByte = 2;
  level->m_nStepsAdded = level->m_nSizesAdded = level->m_nMarginsAdded = 2;
  level->m_nLinksAdded = 1;
  level->m_steps = {8, 4};
  level->m_sizes = {100, 50};
  level->m_margins = {1, 1};
  level->m_links = {0, 1, 0, 0};
  level->m_wheels.resize(2);
  for (u32 i = 0; i < 2; ++i) {
    WheelRecord& w = level->m_wheels[i];
    w.m_sTextureName = "levels/rings_0" + std::to_string(i + 1) + ".png";
    w.m_fAngle = static_cast<f32>(i + 1);
    w.m_bTurningForward = 1;
    w.m_fStepTime = 0.3f;
    w.m_fStepRatio = static_cast<f32>(i + 1);
  }
  level->m_bFinishedWaiter = 1;
  Bytes saved = SavedObject(level.get());
  EXPECT_EQ(ObjectCheck(saved), "");
  // The wheel count's byte (after the play item, finished, the count and four counters, and
  // three bytes) made to disagree with its word.
  saved[ClassFields(saved) + 28] = 3;
  const std::string reason = ObjectCheck(saved);
  EXPECT_NE(reason.find("its class's fields"), std::string::npos) << reason;
}

TEST(StateCheck, AWheelStackSavedMidGameChecksWithoutAWorld) {
  // Both type ids of the game, through the factory: the wheel is item 0, the pieces items 1 to
  // 3, one piece on the wheel's arm 0 and a move running (not saved).
  CSharedInfos shared{};
  for (u32 type : {523u, 525u}) {
    SCOPED_TRACE(type);
    std::unique_ptr<CObjectsBase, Released> object(MakeObjectOfType(&shared, type, 0, 0));
    auto* level = dynamic_cast<CObjectsLevelWheelStack*>(object.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_nType, type);
    EXPECT_EQ(dynamic_cast<CObjectsLevelTubing*>(level) != nullptr, type == 525u);
    GiveItems(level);
    const Bytes fresh = SavedObject(level);
    for (const char* key : {"horizontal_stack_count", "wheel_stack_count", "wheel_stack_sub_count"}) {
      ASSERT_EQ(level->LoadEventsFromParam(key, "4"), SCRIPT_DONE) << key;
    }
    level->m_nWheelItem = 0;
    level->m_pieces = {1, 2, 3};
    for (u32 i = 0; i < 4; ++i) {
      const i32 piece = static_cast<i32>(i);
      level->m_row[i] = {i < 2 ? piece : -1, i < 3 ? piece : -1, -400.0f + 100.0f * i, 0.0f, 0.0f};
    }
    level->m_arms[0][0].m_nPiece = 2;
    level->m_levelDistances = {50.0f, 100.0f};
    level->m_nQuarter = 3;
    level->m_nAnimState = WHEEL_STACK_MOVE;
    level->m_fAnimTime = 0.5f;
    level->m_bFinishedWaiter = 1;
    Bytes midGame = SavedObject(level);
    EXPECT_EQ(ObjectCheck(fresh), "");
    EXPECT_EQ(ObjectCheck(midGame), "");
    // The wheel item, the first of the class's fields, beyond the four items.
    midGame[ClassFields(midGame)] = 4;
    const std::string reason = ObjectCheck(midGame);
    EXPECT_NE(reason.find("its class's fields"), std::string::npos) << reason;
  }
}

TEST(StateCheck, AMazeSavedMidGameChecksWithoutAWorld) {
  CSharedInfos shared{};
  std::unique_ptr<CObjectsLevelLabyrinthe, Released> level(new CObjectsLevelLabyrinthe(&shared, 0, 0));
  GiveItems(level.get());
  const std::pair<const char*, const char*> keys[] = {
      {"labyrinthe_item_name", "i1"},
      {"labyrinthe_add_col_row", "4x1"},
      {"labyrinthe_register_token", "char=T, item=i2"},
      {"labyrinthe_register_goal", "char=G"},
      {"labyrinthe_register_switch_and_gate", "char_gate=D, item_gate_on=i0, char_switch=S, item_switch_on=i3, mode=push"},
      {"labyrinthe_add_row", "TSDG"}};
  for (const auto& [key, value] : keys) ASSERT_EQ(level->LoadEventsFromParam(key, value), SCRIPT_DONE) << key;
  ASSERT_EQ(level->ResetLayout(), 0);
  ASSERT_EQ(level->MoveToken(level->m_pToken, LABYRINTHE_RIGHT), 0);  // onto the switch: the gate opens
  level->m_bFinishedWaiter = 1;
  Bytes saved = SavedObject(level.get());
  EXPECT_EQ(ObjectCheck(saved), "");
  // The maze is read by its class: the token's index, before the goal's and the level base's
  // tail that end the chunk's data, naming the gate.
  const u32 dataLength = saved[16] | saved[17] << 8 | saved[18] << 16 | static_cast<u32>(saved[19]) << 24;
  saved[UTILS_CHUNK_HEADER_SIZE + dataLength - 13] = 2;
  EXPECT_NE(ObjectCheck(saved), "");
}

}  // namespace
