// A game resumed from a save plays on as the game never left.
//
// ResumedWalk: the sample is walked by pointer and keys from a new game through every room to
// the credits and back to the title screen. The save the game itself wrote at the door into each
// room is resumed by a fresh start, which goes through that door again, and is walked on the same
// way to the end. A crash at a random frame of a room leaves one of those saves on disk. At each
// room's entry and at the end, the resumed game holds what the game never left held there: its
// room and chapter, every list, the inventory, the puzzle boards, the scripts' exported values,
// the world's random source, the profile.
//
// RandomPlayResumed: a room or two played at random from a door's save, the game saved at a
// random frame, and that save resumed by a fresh start given the same input. The first frame at
// which the resumed game strays from the game never left is reported with its seed and what
// strayed. MomentResumed does the same with set gestures that bring about what random play once
// caught under way when it saved (a dissolve, a slide-back, the click-abuse penalty). A script
// failure in the game's log fails any of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfaceMonitor.h"
#include "Interfaces/ObjectsInterfaceToolbarInventory.h"
#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"
#include "Managers/ChaptersManager.h"
#include "Managers/DragDropManager.h"
#include "MiniGames/GridLevel.h"
#include "MiniGames/ObjectsLevelJigsaw.h"
#include "MiniGames/ObjectsLevelLabyrinthe.h"
#include "MiniGames/ObjectsLevelMatch3.h"
#include "MiniGames/ObjectsLevelPuzzle.h"
#include "MiniGames/ObjectsLevelSliding.h"
#include "MiniGames/ObjectsLevelWheelStack.h"
#include "MiniGames/ObjectsLevelWheels.h"
#include "Objects/Abuse.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/SharedInfos.h"
#include "Profiles/ProfileManager.h"
#include "Script/ScriptBaseKest.h"
#include "Script/ScriptManager.h"
#include "Seekwell/SamplePlay.h"
#include "World/SeekwellWorld.h"

namespace {

// {===================================================================================
// What the game holds at one point of play, compared between a resumed game and the game never
// left: one line per thing, "what" -> "value".

using Snapshot = std::map<std::string, std::string>;

std::string Text(const wchar* text) { return text ? UtilsUtf16ToUtf8(text) : ""; }

std::string Decimal(f32 value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(value));
  return text;
}

const char* NameOf(const CObjectsBase* object) { return object && object->m_szName ? object->m_szName : "?"; }

std::string ItemName(CObjectsBase* object, u32 element) {
  const ElementInfo* e = element < object->m_nElementCount ? object->GetElement(element) : nullptr;
  return e && e->m_szName ? e->m_szName : "#" + std::to_string(element);
}

// The exported values of the sample's scripts (rooms, hall, main script); a script without one
// of them has no line for it.
constexpr const char* kExported[] = {"dealt", "finished", "lit", "found", "open", "required", "solved", "ending"};
constexpr const char* kMainExported[] = {"tutorialOn", "tutorialShown"};

void AddScripts(CSeekwellWorld* world, Snapshot* s) {
  CObjectsManager* objects = world->m_pObjectsManager;
  for (u32 i = 0; i < objects->m_nObjectCount; ++i) {
    CObjectsBase* object = objects->GetObject(i);
    if (!object || !object->m_pScript || !object->m_pScript->m_bLoaded) continue;
    for (const char* name : kExported) {
      const u32 value = ScriptLong(object, name);
      if (value != kUnread) (*s)[std::string("script ") + NameOf(object) + "." + name] = std::to_string(value);
    }
  }
  CScriptBaseKest* main = world->m_pScriptManager ? world->m_pScriptManager->GetMainScript() : nullptr;
  for (const char* name : kMainExported) {
    u32 value = 0;
    if (main && main->GetGlobalLong(name, &value) == 0)
      (*s)[std::string("script main.") + name] = std::to_string(value);
  }
}

// Every level's list: its state, page and entries in the order shown.
void AddLists(CSeekwellWorld* world, Snapshot* s) {
  CObjectsInterfaceToolbarItemsList* list = ItemsList(world);
  CObjectsManager* objects = world->m_pObjectsManager;
  for (u32 i = 0; list && i < objects->m_nObjectCount; ++i) {
    const ToolbarItemsListRecord* record = list->GetRecord(i);
    if (!record) continue;
    CObjectsBase* level = objects->GetObject(i);
    const std::string key = std::string("list of ") + NameOf(level);
    (*s)[key] = "state " + std::to_string(record->m_nListState) + ", page " + std::to_string(record->m_nCurrentPage) +
                ", " + std::to_string(record->m_nRemaining) + " left";
    for (size_t p = 0; p < record->m_order.size(); ++p) {
      const u32 entry = record->m_order[p];
      if (entry >= record->m_entries.size()) continue;
      const ToolbarItemEntry& e = record->m_entries[entry];
      (*s)[key + " #" + std::to_string(p)] = ItemName(level, e.m_nItem) + " state " + std::to_string(e.m_nState) +
                                             ", " + std::to_string(e.m_nRemaining) + " to find";
    }
  }
}

void AddInventory(CSeekwellWorld* world, Snapshot* s) {
  CObjectsInterfaceToolbarInventory* inventory = Inventory(world);
  std::string held;
  for (u32 i = 0; inventory && i < inventory->m_nSlotCount; ++i) {
    const InventorySlot& slot = inventory->m_pSlots[i];
    if (slot.m_nItem == 0xFFFFFFFFu) continue;
    held += ItemName(inventory, slot.m_nItem) + " x" + std::to_string(slot.m_nCount) + " ";
  }
  (*s)["inventory"] = held;
}

// The world's random source, from which the puzzles deal and the lists take their order: where
// it stands in its sequence.
void AddRandomState(CSeekwellWorld* world, Snapshot* s) {
  const CSharedInfos* shared = world->m_pSharedInfos;
  u32 hash = 2166136261u;
  for (u32 word : shared->m_anRandomState) hash = (hash ^ word) * 16777619u;
  (*s)["random source"] = std::to_string(hash) + " at " + std::to_string(shared->m_nRandomIndex);
}

void AddProfile(CSeekwellWorld* world, Snapshot* s) {
  const ProfileRecord* p = world->m_pProfileManager ? world->m_pProfileManager->GetCurrentProfile() : nullptr;
  if (!p) return;
  (*s)["profile"] = "flags " + std::to_string(p->m_nFlags) + ", " + std::to_string(p->m_nCompletions) +
                    " completed, playing " + std::to_string(p->m_bPlaying) + ", level " + std::to_string(p->m_nLevel) +
                    " in chapter " + std::to_string(p->m_nChapter);
}

// }===================================================================================

// {===================================================================================
// The boards of the puzzle rooms, as the player sees them: where each piece stands

std::string GridBoard(const CGridLevel* grid) {
  std::string cells;
  for (const GridCell& c : grid->m_cells) cells += std::to_string(c.m_nPiece) + "/" + std::to_string(c.m_nTurns) + " ";
  return cells + "finished " + std::to_string(grid->m_bFinished) + ", selected " +
         std::to_string(grid->m_nSelectedCell);
}

std::string Match3Board(const CObjectsLevelMatch3* match3) {
  std::string kinds;
  for (u32 i = 0; match3->m_pGrid && i < match3->m_nGridCells; ++i) kinds += std::to_string(match3->m_pGrid[i].m_nKind);
  return kinds + " score " + std::to_string(match3->m_nScore) + ", finished " + std::to_string(match3->m_bFinished);
}

std::string SlidingBoard(const CObjectsLevelSliding* sliding) {
  const CSlidingBoard& board = sliding->m_Board;
  std::string cells;
  for (i32 row = 0; board.HasGrid() && row < board.Rows(); ++row) {
    for (i32 column = 0; column < board.Columns(); ++column) {
      const SlidingCell* c = board.GridCell(column, row);
      cells += c->IsEmpty() ? std::string(".") : std::to_string(c->m_nImage) + "/" + std::to_string(c->m_nBlock);
      cells += column + 1 < board.Columns() ? "," : " ";
    }
  }
  return cells + "finished " + std::to_string(sliding->m_bFinished);
}

std::string MazeBoard(const CObjectsLevelLabyrinthe* maze) {
  std::string pieces;
  for (const auto& element : maze->m_elements) {
    if (element->m_nKind == LABYRINTHE_WALL) continue;
    pieces += std::string(1, static_cast<char>(element->m_cCharacter)) + "@";
    for (const LabyrinthePosition& p : element->m_positions)
      pieces += std::to_string(p.column) + "," + std::to_string(p.row) + ";";
    pieces += "state " + std::to_string(element->m_nState) + " ";
  }
  return pieces + "finished " + std::to_string(maze->m_bFinished);
}

std::string WheelStackBoard(const CObjectsLevelWheelStack* stack) {
  std::string places = "quarter " + std::to_string(stack->m_nQuarter) + ", bench";
  for (const HorizontalStack& place : stack->m_row) places += " " + std::to_string(place.m_nPiece);
  for (const auto& arm : stack->m_arms) {
    places += ", arm";
    for (const WheelStackSlot& slot : arm) places += " " + std::to_string(slot.m_nPiece);
  }
  return places + ", finished " + std::to_string(stack->m_bFinished);
}

std::string PuzzleBoard(const CObjectsLevelPuzzle* puzzle) {
  std::string pieces;
  for (const PuzzlePiece& p : puzzle->m_pieces) {
    pieces += Decimal(p.m_vPosition[0]) + "," + Decimal(p.m_vPosition[1]) + " turned " + std::to_string(p.m_nRotation) +
              (p.m_bPlaced ? " placed" : "") + " layer " + std::to_string(p.m_nLayer) + "; ";
  }
  return pieces + "finished " + std::to_string(puzzle->m_bFinished);
}

std::string WheelsBoard(const CObjectsLevelWheels* wheels) {
  std::string angles;
  for (const WheelRecord& wheel : wheels->m_wheels) angles += Decimal(wheel.m_fAngle) + " ";
  return angles + "finished " + std::to_string(wheels->m_bFinished);
}

// The board of a puzzle level, empty for another kind of level.
std::string BoardText(CObjectsBase* level) {
  if (const auto* grid = dynamic_cast<const CGridLevel*>(level)) return GridBoard(grid);
  if (const auto* match3 = dynamic_cast<const CObjectsLevelMatch3*>(level)) return Match3Board(match3);
  if (const auto* sliding = dynamic_cast<const CObjectsLevelSliding*>(level)) return SlidingBoard(sliding);
  if (const auto* maze = dynamic_cast<const CObjectsLevelLabyrinthe*>(level)) return MazeBoard(maze);
  if (const auto* stack = dynamic_cast<const CObjectsLevelWheelStack*>(level)) return WheelStackBoard(stack);
  if (const auto* puzzle = dynamic_cast<const CObjectsLevelPuzzle*>(level)) return PuzzleBoard(puzzle);
  if (const auto* wheels = dynamic_cast<const CObjectsLevelWheels*>(level)) return WheelsBoard(wheels);
  return "";
}

// The state bits a player sees of an item: shown, usable, found.
constexpr u32 kSeenItemState =
    ITEM_HIDDEN | ITEM_CLICKABLE | ITEM_DRAGGABLE | ITEM_LOCKED | ITEM_IN_TOOLBAR | ITEM_CONSUMED;

// The level shown: which, in which chapter, started or not, its items and its board.
void AddLevel(CSeekwellWorld* world, Snapshot* s) {
  CObjectsBase* level = world->m_pObjectsManager->m_pCurrentLevel;
  (*s)["level"] =
      std::string(NameOf(level)) + " in chapter " + std::to_string(world->m_pChaptersManager->m_nCurrentChapter);
  if (!level) return;
  (*s)["level started"] = std::to_string(level->m_nRunState != 0) + ", script " +
                          std::to_string(level->m_pScript && level->m_pScript->m_bLoaded);
  for (u32 i = 0; i < level->m_nElementCount; ++i) {
    const ElementInfo* e = level->GetElement(i);
    (*s)["item " + ItemName(level, i)] =
        "state " + std::to_string(e->m_nState & kSeenItemState) + ", position " + std::to_string(e->m_nCurrentPosition);
  }
  const std::string board = BoardText(level);
  if (!board.empty()) (*s)["board"] = board;
  const i32 score = world->m_pObjectsManager->FindObjectByTypeAndName("score", 261);
  auto* monitor =
      score >= 0 ? dynamic_cast<CObjectsInterfaceMonitor*>(world->m_pObjectsManager->GetObject(static_cast<u32>(score)))
                 : nullptr;
  if (const MonitorRecord* record = monitor ? monitor->GetRecord(level->m_nIndex) : nullptr)
    (*s)["score plate"] = Text(record->m_szText);
}

// The popups, the tutorial's bubble and the penalty for clicks on nothing.
void AddWords(CSeekwellWorld* world, Snapshot* s) {
  const TutoView tuto = LookAtTheTutorial(world);
  (*s)["tutorial"] = tuto.text + " state " + std::to_string(tuto.state);
  if (const CAbuse* penalty = WorldAbuse(world->m_pSharedInfos))
    (*s)["click penalty"] =
        "state " + std::to_string(penalty->m_nState) + ", " + std::to_string(penalty->m_nClickCount) + " counted";
  (*s)["popups"] = std::string(world->IsTextPopupOpen() ? "text " : "") +
                   (world->IsMessagePopupOpen() ? "message " : "") + (world->IsToolboxOpen() ? "toolbox" : "");
}

Snapshot TakeSnapshot(CSeekwellWorld* world) {
  Snapshot s;
  if (!world->m_pObjectsManager || !world->m_pChaptersManager) return s;
  AddLevel(world, &s);
  AddScripts(world, &s);
  AddLists(world, &s);
  AddInventory(world, &s);
  AddProfile(world, &s);
  AddRandomState(world, &s);
  AddWords(world, &s);
  return s;
}

// The lines that differ, "what: expected | found", at most a dozen.
std::string Differences(const Snapshot& expected, const Snapshot& found) {
  constexpr int kShown = 12;
  std::string out;
  int shown = 0;
  auto note = [&](const std::string& key, const std::string& a, const std::string& b) {
    if (shown++ < kShown) out += "\n    " + key + ": " + a + " | " + b;
  };
  // Where the game is first: a change of room explains the rest.
  for (const char* key : {"level", "random source"}) {
    const auto a = expected.find(key), b = found.find(key);
    if (a != expected.end() && b != found.end() && a->second != b->second) note(key, a->second, b->second);
  }
  for (const auto& [key, value] : expected) {
    const auto it = found.find(key);
    if (it == found.end())
      note(key, value, "(none)");
    else if (it->second != value && key != "level" && key != "random source")
      note(key, value, it->second);
  }
  for (const auto& [key, value] : found)
    if (!expected.count(key)) note(key, "(none)", value);
  if (shown > kShown) out += "\n    and " + std::to_string(shown - kShown) + " more";
  return out;
}

// }===================================================================================

// {===================================================================================
// The game's log: a script that fails says so there

// Where the game writes its log, in the test's folder.
std::string GameLogPath(const std::string& folder) { return folder + "/user/Seekwell Seekwell/Seekwell.log"; }

// The log's failure lines since it was last emptied (the splash screens' pictures, which the
// test's data folder leaves out, are missed on purpose).
std::vector<std::string> FailureLines(const std::string& folder) {
  std::vector<std::string> failures;
  std::ifstream log(GameLogPath(folder));
  for (std::string line; std::getline(log, line);) {
    if (line.find("splashscreen_") != std::string::npos) continue;
    if (line.find("failed!") != std::string::npos || line.find("ERROR LINE") != std::string::npos)
      failures.push_back(line);
  }
  return failures;
}

void EmptyTheLog(const std::string& folder) { std::filesystem::remove(GameLogPath(folder)); }

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n    " + line;
  return out;
}

// }===================================================================================

// {===================================================================================
// Gestures: a click, or a drag one event a frame, through the back end in use

constexpr int kGestureGap = 3;  // frames a gesture waits after the last one ended

struct Gesture {
  std::vector<std::pair<int, int>> path;  // the points a drag still moves through, released at the last
  int idle = kGestureGap;                 // frames since the last gesture ended
};
Gesture g_gesture;

void Click(std::pair<int, int> point) {
  InjectClick(g_run.window, point);
  g_gesture.idle = 0;
}

void Drag(std::pair<int, int> from, std::pair<int, int> to) {
  InjectMove(g_run.window, from);
  InjectButton(g_run.window, from, true);
  g_gesture.path.clear();
  for (int k = 1; k <= kDragSteps; ++k)
    g_gesture.path.push_back({from.first + (to.first - from.first) * k / kDragSteps,
                              from.second + (to.second - from.second) * k / kDragSteps});
}

// Moves a drag under way on by one event; true while one is.
bool DragUnderWay() {
  if (g_gesture.path.empty()) {
    ++g_gesture.idle;
    return false;
  }
  const std::pair<int, int> point = g_gesture.path.front();
  g_gesture.path.erase(g_gesture.path.begin());
  InjectMove(g_run.window, point);
  if (g_gesture.path.empty()) {
    InjectButton(g_run.window, point, false);
    g_gesture.idle = 0;
  }
  return true;
}

bool ReadyForAGesture() { return g_gesture.path.empty() && g_gesture.idle >= kGestureGap; }

// A point of an item's own plane, as the level reads the pointer there (through the item's
// view and its place in the world), in window pixels.
std::pair<int, int> ItemPlanePoint(CSeekwellWorld* world, CObjectsBase* level, u32 element, f32 x, f32 y) {
  vec3 place{};
  level->GetElementWorldPosition(&place, element);
  vec3 screen{};
  world->m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&screen, x + place.x, y + place.y, place.z,
                                                       level->GetElementViewMatrix(element));
  return VirtualWindowPoint(world, screen.x, screen.y);
}

// The same through the item's final matrix, as the sliding blocks read the pointer.
std::pair<int, int> ItemMatrixPoint(CSeekwellWorld* world, const ElementInfo* e, f32 x, f32 y) {
  vec3 screen{};
  world->m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&screen, x, y, 0.0f, e->m_mFinal);
  return VirtualWindowPoint(world, screen.x, screen.y);
}

// }===================================================================================

// {===================================================================================
// The walk: from a new game through every room, each puzzle solved or passed by its Skip plate
// after a move, to the credits and back to the title screen

struct Visit {
  std::string room;  // the object's name
  u32 chapter;
  std::vector<PlayStep> steps;  // played once the room shows; the last one leaves it
};

struct WalkPlay {
  std::vector<Visit> visits;
  size_t visit = 0;              // the visit under way
  bool entered = false;          // its room showed
  int waited = 0;                // frames waited for its room
  int inRoom = 0;                // frames since it showed
  int crashAt = 0;               // the frame of the room a crash comes at (the straight walk)
  size_t moveStep = ~size_t{0};  // the step the move counters below belong to
  int moves = 0;                 // gestures the step made
  int nextAt = 0;                // the step's frame before which it waits
  i32 piece = -1;                // the workshop's piece under way
  bool done = false;             // every visit played
  bool ended = false;            // the title screen showed after the game's end
  std::string failure;
  std::string savePath;
  std::map<size_t, Snapshot> entries;  // at each visit's entry
  std::map<size_t, Bytes> doorSaves;   // the save on disk at each entry: written at the door into it
  std::map<size_t, Bytes> crashSaves;  // the save on disk at the crash frame of each room
  Snapshot end;                        // on the title screen after the game's end
  std::mt19937 crashes;
};
WalkPlay g_resumeWalk;

const Visit& ThisVisit() { return g_resumeWalk.visits[g_resumeWalk.visit]; }
CObjectsBase* ThisRoom(CSeekwellWorld* world) { return NamedObject(world, ThisVisit().room.c_str()); }

// The visit's room is no longer the level shown.
bool Left(CSeekwellWorld* world) {
  return !Shows(world, ThisVisit().room.c_str()) || world->m_pChaptersManager->m_nCurrentChapter != ThisVisit().chapter;
}

bool Leave(CSeekwellWorld* world, const char* item) {
  return ClickOnceClickable(world, ThisRoom(world), item) && Left(world);
}
bool LeaveByTheDoor(CSeekwellWorld* world, int) { return Leave(world, "door"); }
bool LeaveByTheOpenDoor(CSeekwellWorld* world, int) { return Leave(world, "door_open"); }
bool PassBySkip(CSeekwellWorld* world, int) { return Leave(world, "skip"); }
bool ClickTheCrystalOnce(CSeekwellWorld* world, int) { return ClickOnceClickable(world, ThisRoom(world), "crystal"); }

// From the hall, the door of the next visit's room.
bool EnterTheNextRoom(CSeekwellWorld* world, int) {
  return g_resumeWalk.visit + 1 < g_resumeWalk.visits.size() && Leave(world, g_resumeWalk.visits[g_resumeWalk.visit + 1].room.c_str());
}

// The study of the second chapter has no tutorial: the drawer opens at its click.
bool OpenTheDrawerAgain(CSeekwellWorld* world, int) {
  CObjectsBase* study = Study(world);
  if (!ClickOnceClickable(world, study, "drawer")) return false;
  const Moment m = Look(study);
  return m.at("drawer").row == 1 && !m.at("drawer").moving && !m.at("key").hidden && world->IsMessagePopupOpen();
}

// The cellar's three finds, in the dark: each name shown on the list's page is clicked where its
// thing lies (the flashlight lights there and lets the click go on), the list's next button
// turns to the other page; done once every entry is found.
bool FindEverythingInTheCellar(CSeekwellWorld* world, int at) {
  CObjectsBase* cellar = ThisRoom(world);
  CObjectsInterfaceToolbarItemsList* list = ItemsList(world);
  const ToolbarItemsListRecord* record = list ? list->GetRecord(cellar->m_nIndex) : nullptr;
  if (!record || record->m_entries.empty()) return false;
  if (std::all_of(record->m_entries.begin(), record->m_entries.end(),
                  [](const ToolbarItemEntry& e) { return e.m_nState == ENTRY_FOUND; }))
    return true;
  constexpr int kRetry = 30;  // frames before the same thing is clicked again
  if (!ReadyForAGesture() || at < g_resumeWalk.nextAt) return false;
  const ElementInfo* item = NextFind(world, cellar);
  if (item) {
    Click(WindowPoint(world, item));
    g_resumeWalk.nextAt = at + (item == g_steps.clicked ? kRetry : kGestureGap);
    g_steps.clicked = item;
  } else if (record->m_nRemaining > 0) {
    Click(InterfacePoint(world, list->m_nIndex, "next"));
    g_resumeWalk.nextAt = at + kRetry;
  }
  return false;
}

// }===================================================================================

// {===================================================================================
// The puzzles: a move of each kind, and the cheap ones solved

std::pair<int, int> GridCellPoint(CSeekwellWorld* world, CGridLevel* grid, u32 cell) {
  f32 x = 0.0f, y = 0.0f;
  grid->CellCentre(cell, &x, &y);
  return ItemPlanePoint(world, grid, static_cast<u32>(grid->m_nGamePlayElement), x, y);
}

// The grid shows and rests: dealt, no swap or turn under way, no gesture.
CGridLevel* RestingGrid(CSeekwellWorld* world) {
  auto* grid = dynamic_cast<CGridLevel*>(ThisRoom(world));
  return grid && grid->HasGrid() && grid->m_nAnimKind == GRID_ANIM_NONE && ReadyForAGesture() ? grid : nullptr;
}

// The lighthouse's switch grid put together: the first cell out of place is selected, then the
// cell holding its piece, which swaps them; solved, the room leads on by itself.
bool SolveTheSwitchGrid(CSeekwellWorld* world, int) {
  auto* grid = dynamic_cast<CGridLevel*>(ThisRoom(world));
  if (grid && grid->m_bFinished) return Left(world);
  if (!(grid = RestingGrid(world))) return false;
  const u32 cells = grid->CellCount();
  const u32 selected = grid->m_nSelectedCell;
  for (u32 cell = 0; cell < cells; ++cell) {
    const bool pick =
        selected == GRID_NO_CELL ? grid->m_cells[cell].m_nPiece != cell : grid->m_cells[cell].m_nPiece == selected;
    if (pick) {
      Click(GridCellPoint(world, grid, cell));
      break;
    }
  }
  return false;
}

// One move on a grid: the jigsaw's top row dragged a cell to the right, or two switch cells
// swapped; done once it has run.
bool MoveOnTheGrid(CSeekwellWorld* world, int) {
  CGridLevel* grid = RestingGrid(world);
  if (!grid) return false;
  const bool rows = dynamic_cast<CObjectsLevelJigsaw*>(grid) != nullptr;
  if (g_resumeWalk.moves == 0 && rows)
    Drag(GridCellPoint(world, grid, 0), GridCellPoint(world, grid, 1));
  else if (g_resumeWalk.moves < 2 && !rows)
    Click(GridCellPoint(world, grid, static_cast<u32>(g_resumeWalk.moves)));
  else
    return true;
  ++g_resumeWalk.moves;
  return false;
}

// One move of the gem room: a gem and its right neighbour clicked; done once the board rests.
bool MoveTheGems(CSeekwellWorld* world, int) {
  auto* gems = dynamic_cast<CObjectsLevelMatch3*>(ThisRoom(world));
  if (!gems || !gems->m_pGrid || gems->m_nPhase != MATCH3_IDLE || !ReadyForAGesture()) return false;
  if (g_resumeWalk.moves == 2) return true;
  const f32 x = gems->m_pieces.CellCentreX(g_resumeWalk.moves), y = gems->m_pieces.CellCentreY(0);
  Click(ItemPlanePoint(world, gems, static_cast<u32>(gems->m_nBoardElement), x, y));
  ++g_resumeWalk.moves;
  return false;
}

// A block dragged from its cell by whole cells.
struct BlockDrag {
  i32 column, row, columns, rows;
};
// The light block above the key block pushed down out of its way; then the dark one beside it,
// and the key block across onto the ring.
constexpr BlockDrag kBlockSolution[] = {{2, 0, 0, 2}, {3, 1, 0, 1}, {0, 1, 3, 0}};

bool SlideBlocks(CSeekwellWorld* world, std::span<const BlockDrag> drags) {
  auto* blocks = dynamic_cast<CObjectsLevelSliding*>(ThisRoom(world));
  if (!blocks || !blocks->m_Board.HasGrid() || !ReadyForAGesture()) return false;
  if (static_cast<size_t>(g_resumeWalk.moves) == drags.size()) return true;
  const BlockDrag& d = drags[static_cast<size_t>(g_resumeWalk.moves++)];
  const ElementInfo* board = blocks->GetElement(static_cast<u32>(blocks->m_nBoardElement));
  const CPieceMesh& cells = blocks->m_Pieces;
  Drag(ItemMatrixPoint(world, board, cells.CellCentreX(d.column), cells.CellCentreY(d.row)),
       ItemMatrixPoint(world, board, cells.CellCentreX(d.column + d.columns), cells.CellCentreY(d.row + d.rows)));
  return false;
}

bool MoveABlock(CSeekwellWorld* world, int) { return SlideBlocks(world, std::span(kBlockSolution, 1)); }
bool SolveTheBlocks(CSeekwellWorld* world, int) { return SlideBlocks(world, kBlockSolution) && Left(world); }

// The maze: the ladybird sent right by its arrow; done once it has stopped.
bool MoveTheLadybird(CSeekwellWorld* world, int) {
  auto* maze = dynamic_cast<CObjectsLevelLabyrinthe*>(ThisRoom(world));
  if (!maze || !maze->m_pToken || maze->m_nBusy || maze->m_pToken->m_bAnimating || !ReadyForAGesture()) return false;
  if (g_resumeWalk.moves++ > 0) return true;
  Click(ItemPoint(world, maze, "right"));
  return false;
}

// The mill or the boiler room: the wheel turned a quarter; done once it has turned.
bool TurnTheWheel(CSeekwellWorld* world, int) {
  auto* stack = dynamic_cast<CObjectsLevelWheelStack*>(ThisRoom(world));
  if (!stack || stack->m_nAnimState != WHEEL_STACK_IDLE || !ReadyForAGesture()) return false;
  if (g_resumeWalk.moves++ > 0) return true;
  Click(ItemPoint(world, stack, "wheel"));
  return false;
}

// The workshop: the topmost piece clicked upright, then dragged home into the frame.
bool BringAPieceHome(CSeekwellWorld* world, int) {
  auto* puzzle = dynamic_cast<CObjectsLevelPuzzle*>(ThisRoom(world));
  if (!puzzle || puzzle->m_pieces.empty() || !ReadyForAGesture()) return false;
  if (g_resumeWalk.piece < 0) g_resumeWalk.piece = static_cast<i32>(puzzle->ByLayer(true)[0]);
  const PuzzlePiece& piece = puzzle->m_pieces[static_cast<size_t>(g_resumeWalk.piece)];
  const auto at = SceneWindowPoint(world, piece.m_vPosition[0], piece.m_vPosition[1]);
  if (piece.m_bPlaced) return true;
  if (piece.m_nRotation != 0)
    Click(at);
  else if (g_resumeWalk.moves++ == 0)
    Drag(at, SceneWindowPoint(world, piece.m_vHome[0], piece.m_vHome[1]));
  else
    return true;  // dropped short of its home: the move was made all the same
  return false;
}

// The clock room: the second ring, which turns alone, a step on by a click right of the dial's
// centre (design units); done once it has turned.
constexpr f32 kResumeSecondRing[2] = {430.0f + 150.0f, 400.0f};
bool TurnARing(CSeekwellWorld* world, int) {
  auto* wheels = dynamic_cast<CObjectsLevelWheels*>(ThisRoom(world));
  if (!wheels || !ReadyForAGesture()) return false;
  for (const WheelRecord& wheel : wheels->m_wheels)
    if (wheel.m_bTurningForward || wheel.m_bTurningBackward) return false;
  if (g_resumeWalk.moves++ > 0) return true;
  Click(SceneWindowPoint(world, kResumeSecondRing[0], kResumeSecondRing[1]));
  return false;
}

// The hall at the end: the curtain falls and the credits rise; a click on the curtain ends the
// game.
bool EndTheGameAtTheCurtain(CSeekwellWorld* world, int) {
  return ClickOnceClickable(world, ThisRoom(world), "curtain");
}

// }===================================================================================

// {===================================================================================
// The rooms in the order the walk visits them

std::vector<PlayStep> StudyFirst() {
  return {{"Escape closes the welcome", kStepFrames, CloseTheWelcomeWithEscape},
          {"the tutorial's first note shows on the drawer", kStepFrames, TheNoteOnTheDrawer},
          {"the drawer opens on the key", kStepFrames, OpenTheDrawer},
          {"the note on the inventory goes", kStepFrames, ClickTheNoteOnTheInventory},
          {"the message naming the key closes", kStepFrames, CloseTheMessage},
          {"the key dragged onto the door opens it", kStepFrames, DragTheKeyOntoTheDoor},
          {"the list's names found bring the coins into the inventory", 4 * kStepFrames, FindUntilTheCoinsAreHeld},
          {"the owner's last words close", kStepFrames, CloseTheLastWordsIfAllFound},
          {"a coin dragged onto the chest goes into it", kStepFrames, DragACoinOntoTheChest},
          {"the open door leads on", kStepFrames, LeaveByTheOpenDoor}};
}

std::vector<PlayStep> StudyAgain() {
  return {{"Escape closes the welcome", kStepFrames, CloseTheWelcomeWithEscape},
          {"the drawer opens on the key", kStepFrames, OpenTheDrawerAgain},
          {"the message naming the key closes", kStepFrames, CloseTheMessage},
          {"the key dragged onto the door opens it", kStepFrames, DragTheKeyOntoTheDoor},
          {"the open door leads on", kStepFrames, LeaveByTheOpenDoor}};
}

const PlayStep kDoor{"the door leads on", kStepFrames, LeaveByTheDoor};
const PlayStep kSkip{"the Skip plate passes the puzzle and the room leads on", kStepFrames, PassBySkip};
const PlayStep kHallDoor{"the hall's door opens the next room", kStepFrames, EnterTheNextRoom};

// A room's visit in a chapter; the first chapter plays the puzzles the cheap way round from the
// second (the lighthouse solved there, the blocks here).
Visit RoomVisit(const std::string& room, u32 chapter) {
  const bool first = chapter == 0;
  static const std::map<std::string, std::vector<PlayStep>> kPlays = {
      {"pantry", {{"the crystal dissolves at a click", kStepFrames, ClickTheCrystalOnce}, kDoor}},
      {"nook", {kDoor}},
      {"attic", {kDoor}},
      {"harbour", {{"a row of the harbour slides", kStepFrames, MoveOnTheGrid}, kSkip}},
      {"gemroom", {{"two gems swap", kStepFrames, MoveTheGems}, kSkip}},
      {"cellar", {{"the cellar's three things are found", 4 * kStepFrames, FindEverythingInTheCellar}, kDoor}},
      {"mazeroom", {{"the ladybird moves", kStepFrames, MoveTheLadybird}, kSkip}},
      {"mill", {{"the mill's wheel turns", kStepFrames, TurnTheWheel}, kSkip}},
      {"boiler", {{"the boiler's handwheel turns", kStepFrames, TurnTheWheel}, kSkip}},
      {"workshop", {{"a piece goes home", kStepFrames, BringAPieceHome}, kSkip}},
      {"clockroom", {{"a ring turns", kStepFrames, TurnARing}, kSkip}}};
  Visit visit{room, chapter, {}};
  if (room == "study")
    visit.steps = first ? StudyFirst() : StudyAgain();
  else if (room == "lighthouse" && first)
    visit.steps = {{"the lighthouse's grid is put together", 2 * kStepFrames, SolveTheSwitchGrid}};
  else if (room == "lighthouse")
    visit.steps = {{"two cells of the lighthouse swap", kStepFrames, MoveOnTheGrid}, kSkip};
  else if (room == "blockroom" && first)
    visit.steps = {{"a block slides", kStepFrames, MoveABlock}, kSkip};
  else if (room == "blockroom")
    visit.steps = {{"the key block reaches the ring", 2 * kStepFrames, SolveTheBlocks}};
  else
    visit.steps = kPlays.at(room);
  return visit;
}

// The first chapter from the study to the cellar; the second from the hall to the rooms with a
// list (the study, the cellar) and back, then to each puzzle, and the hall's end. (The pantry,
// the nook and the attic of the second chapter are only doors: their first chapter's visits
// cover them.)
std::vector<Visit> TheVisits() {
  std::vector<Visit> visits;
  for (const char* room :
       {"study", "pantry", "nook", "attic", "lighthouse", "harbour", "gemroom", "blockroom", "cellar"})
    visits.push_back(RoomVisit(room, 0));
  for (const char* room : {"study", "cellar", "lighthouse", "harbour", "gemroom", "blockroom", "mazeroom", "mill",
                           "boiler", "workshop", "clockroom"}) {
    visits.push_back({"hall", 1, {kHallDoor}});
    visits.push_back(RoomVisit(room, 1));
  }
  visits.push_back(
      {"hall",
       1,
       {{"the credits rise and a click on the curtain ends the game", 2 * kStepFrames, EndTheGameAtTheCurtain}}});
  return visits;
}

// "hall (visit 11)".
std::string VisitName(size_t visit) {
  return visit < g_resumeWalk.visits.size() ? g_resumeWalk.visits[visit].room + " (visit " + std::to_string(visit) + ")"
                                      : "the end";
}

// }===================================================================================

// {===================================================================================
// The walk, frame by frame

constexpr int kRoomWait = 600;  // frames a room may take to show after the last one

// The gem room deals each board from the clock: the world's random source is seeded from the
// tick count, so that a game resumed later deals another board than the game never left, and
// every random draw after it differs. Both deal from one seed here, through the level's own
// hook for its clock, so that their boards and all that follows can be compared.
i32 OneDealSeed() { return 20261214; }
void DealTheGemsFromOneSeed(CSeekwellWorld* world) {
  if (auto* gems = dynamic_cast<CObjectsLevelMatch3*>(NamedObject(world, "gemroom")))
    gems->m_pfnReseedClock = OneDealSeed;
}

void EndTheWalk(const std::string& failure) {
  if (g_resumeWalk.failure.empty()) g_resumeWalk.failure = failure;
  PostMessageW(g_run.window, WM_CLOSE, 0, 0);
}

// Waits for the visit's room to show, started (a puzzle dealt); takes down the save on disk and
// the frame a crash will come at.
void EnterTheRoom(CSeekwellWorld* world) {
  const Visit& visit = ThisVisit();
  const u32 dealt = ScriptLong(ThisRoom(world), "dealt");
  if (!Shows(world, visit.room.c_str()) || world->m_pChaptersManager->m_nCurrentChapter != visit.chapter ||
      (dealt != kUnread && dealt != 1)) {
    if (++g_resumeWalk.waited > kRoomWait) {
      const CObjectsBase* level = world->m_pObjectsManager->m_pCurrentLevel;
      EndTheWalk(VisitName(g_resumeWalk.visit) + " never started: the game shows " + NameOf(level) + " in chapter " +
                 std::to_string(world->m_pChaptersManager->m_nCurrentChapter) +
                 (level && level->m_nRunState == 0 ? ", not started" : "") +
                 (dealt != kUnread && dealt != 1 ? ", not dealt" : ""));
    }
    return;
  }
  g_resumeWalk.entered = true;
  g_resumeWalk.inRoom = 0;
  ReadFileBytes(g_resumeWalk.savePath, &g_resumeWalk.doorSaves[g_resumeWalk.visit]);
  if (g_resumeWalk.visit > 0 && !g_resumeWalk.crashSaves.count(g_resumeWalk.visit - 1))
    g_resumeWalk.crashSaves[g_resumeWalk.visit - 1] = g_resumeWalk.doorSaves[g_resumeWalk.visit];
  constexpr int kCrashFrames = 40;
  g_resumeWalk.crashAt = 1 + static_cast<int>(g_resumeWalk.crashes() % kCrashFrames);
}

// The next visit, once the steps of this one are played.
void NextVisit() {
  g_steps = StepPlay{};
  g_resumeWalk.moveStep = ~size_t{0};
  g_resumeWalk.entered = false;
  g_resumeWalk.waited = 0;
  g_resumeWalk.done = ++g_resumeWalk.visit == g_resumeWalk.visits.size();
}

// Each scene frame: the drag under way moves on; else the room is waited for, or its steps are
// played, the last one leaving it.
void WalkOn(CSeekwellWorld* world, int) {
  DealTheGemsFromOneSeed(world);
  if (g_resumeWalk.done || !g_resumeWalk.failure.empty() || DragUnderWay()) return;
  if (!g_resumeWalk.entered) {
    EnterTheRoom(world);
    return;
  }
  // What the room holds on its second frame: a game resumed at a door takes up its random
  // sources after the first (which shows the game as it was saved).
  if (++g_resumeWalk.inRoom == 1) g_resumeWalk.entries[g_resumeWalk.visit] = TakeSnapshot(world);
  // The save on disk at a random frame of the room, as a crash there would leave it (a room
  // left earlier leaves the save of its way out, read at the next entry).
  if (g_resumeWalk.inRoom == g_resumeWalk.crashAt) ReadFileBytes(g_resumeWalk.savePath, &g_resumeWalk.crashSaves[g_resumeWalk.visit]);
  const std::vector<PlayStep>& steps = ThisVisit().steps;
  if (g_steps.step != g_resumeWalk.moveStep) {
    g_resumeWalk.moveStep = g_steps.step;
    g_resumeWalk.moves = g_resumeWalk.nextAt = 0;
    g_resumeWalk.piece = -1;
  }
  PlaySteps(steps, world);
  if (!g_steps.failure.empty())
    EndTheWalk("in " + VisitName(g_resumeWalk.visit) + ": " + g_steps.failure);
  else if (g_steps.step == steps.size()) {
    NextVisit();
    // The room the step led into may show on this frame already: it is entered here, as a game
    // resumed at its door enters it on the first frame that shows it.
    if (!g_resumeWalk.done) EnterTheRoom(world);
  }
}

// On the title screen: the way into the game, and after the game's end what it holds.
void OnTheTitleScreen(CSeekwellWorld* world, int) {
  DealTheGemsFromOneSeed(world);
  if (!g_resumeWalk.done) {
    WalkIntoTheGame(world, g_run.window, &g_run.walk);
    return;
  }
  if (g_resumeWalk.ended) return;
  g_resumeWalk.ended = true;
  g_resumeWalk.end = TakeSnapshot(world);
  PostMessageW(g_run.window, WM_CLOSE, 0, 0);
}

// What one run of the walk left.
struct WalkRun {
  int status = -1;
  std::string failure;
  std::vector<std::string> logFailures;
  bool logged = false;  // the game's log was found
  size_t boxes = 0;     // error boxes shown
};

// The game started afresh on what the player's folder holds and walked to the end: a new game
// (from 0), or a game resumed from the save at the door into the visit `from`.
WalkRun RunTheWalk(const std::string& folder, size_t from) {
  constexpr int kWalkFrames = 40000;  // a bound: the whole walk takes far fewer
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_run = SampleRun{};
  g_run.readTexts = false;
  g_run.endFades = true;
  g_run.sceneFramesWanted = g_run.frameLimit = kWalkFrames;
  g_run.play = WalkOn;
  g_run.menu = OnTheTitleScreen;
  g_steps = StepPlay{};
  g_gesture = Gesture{};
  g_resumeWalk = WalkPlay{};
  g_resumeWalk.visits = TheVisits();
  g_resumeWalk.visit = from;
  g_resumeWalk.savePath = folder + "/" + kSaveFile;
  g_resumeWalk.crashes.seed(20261214);
  EmptyTheLog(folder);
  WalkRun run;
  run.status = SampleGame::Run(kHeadless);
  run.boxes = PlatformFake::MessageBoxes().size();
  PlatformFake::Uninstall();
  run.failure = g_resumeWalk.failure;
  if (run.failure.empty() && !g_resumeWalk.ended)
    run.failure =
        "the walk stopped in " + VisitName(g_resumeWalk.visit) + " after " + std::to_string(g_run.sceneFrames) + " frames";
  run.logFailures = FailureLines(folder);
  run.logged = std::filesystem::exists(GameLogPath(folder));
  return run;
}

// }===================================================================================

// {===================================================================================
// The walk resumed from the save at each room's door, and after a crash in the room

// The walk never left, played once per test program by the first test that needs it, in that
// test's folder: what it held at each entry, the saves it left on disk, what it held at
// the end.
struct StraightWalk {
  bool played = false;
  WalkRun run;
  std::map<size_t, Snapshot> entries;
  std::map<size_t, Bytes> doorSaves, crashSaves;
  Snapshot end;
};

const StraightWalk& TheStraightWalk(const std::string& folder) {
  static StraightWalk straight;
  if (straight.played) return straight;
  straight.played = true;
  straight.run = RunTheWalk(folder, 0);
  straight.entries = g_resumeWalk.entries;
  straight.doorSaves = g_resumeWalk.doorSaves;
  straight.crashSaves = g_resumeWalk.crashSaves;
  straight.end = g_resumeWalk.end;
  return straight;
}

// A run played as it should: no error box, the log found and without a failure line, the walk
// to its end.
void ExpectAClean(const WalkRun& run, const std::string& folder, const std::string& how) {
  EXPECT_EQ(run.status, 0) << how;
  EXPECT_EQ(run.boxes, 0u) << how;
  EXPECT_TRUE(run.logged) << how << ": no log at " << GameLogPath(folder);
  EXPECT_TRUE(run.logFailures.empty()) << how << ": the log says" << Joined(run.logFailures);
  EXPECT_EQ(run.failure, "") << how;
}

class ResumedWalk : public SampleGame, public testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    SampleGame::SetUp();
    setenv("SEEKWELL_START_LOG", "1", 1);  // the log holds a line at each start, so that it is found
  }
  void TearDown() override {
    unsetenv("SEEKWELL_START_LOG");
    SampleGame::TearDown();
  }

  std::string Folder() const { return m_folder.Path("."); }

  // The game started on the save at the door into the visit `into` goes through that door and
  // holds at that room's entry, at each later one and at the end what the walk never left held
  // there.
  void ExpectTheSameWalk(const StraightWalk& straight, size_t into, const Bytes& save, const std::string& how) {
    m_folder.Write(kSaveFile, save);
    ExpectAClean(RunTheWalk(Folder(), into), Folder(), how);
    for (size_t visit = into; visit < g_resumeWalk.visits.size() && g_resumeWalk.entries.count(visit); ++visit) {
      EXPECT_EQ(Differences(straight.entries.at(visit), g_resumeWalk.entries.at(visit)), "")
          << how << ", at the entry of " << VisitName(visit) << " (never left | resumed):";
    }
    if (g_resumeWalk.ended)
      EXPECT_EQ(Differences(straight.end, g_resumeWalk.end), "")
          << how << ", on the title screen after the end (never left | resumed):";
  }
};

TEST_P(ResumedWalk, FromTheSaveAtTheDoorIntoTheRoomAndAfterACrashThere) {
  const StraightWalk& straight = TheStraightWalk(Folder());
  ASSERT_TRUE(straight.run.failure.empty() && straight.run.logFailures.empty())
      << "the walk never left: " << straight.run.failure << Joined(straight.run.logFailures);
  const size_t into = GetParam();
  const std::string room = VisitName(into);
  ASSERT_TRUE(straight.doorSaves.count(into) && !straight.doorSaves.at(into).empty())
      << "no save at the door into " << room;
  const Bytes& door = straight.doorSaves.at(into);
  ExpectTheSameWalk(straight, into, door, "resumed from the save at the door into " + room);
  // A crash in the room leaves that save, or the one of the door out of it once taken: a game
  // ended in a room resumes at the door that led into it.
  const auto crash = straight.crashSaves.find(into);
  const auto out = straight.doorSaves.find(into + 1);
  ASSERT_NE(crash, straight.crashSaves.end());
  EXPECT_TRUE(crash->second == door || (out != straight.doorSaves.end() && crash->second == out->second))
      << "a crash in " << room << " left a save of neither door";
}

std::string VisitTestName(const testing::TestParamInfo<size_t>& info) {
  const std::vector<Visit> visits = TheVisits();
  return visits[info.param].room + "_" + std::to_string(info.param);
}

// Three suites, which run side by side, each with the walk never left of its own: the doors of
// the first chapter (the longest walks on), of the second chapter's first rooms, of its puzzles.
constexpr size_t kFirstHall = 9, kFirstPuzzleOfTheHall = 20;
INSTANTIATE_TEST_SUITE_P(FirstChapter, ResumedWalk, testing::Range(size_t{1}, kFirstHall + 1), VisitTestName);
INSTANTIATE_TEST_SUITE_P(SecondChapter, ResumedWalk, testing::Range(kFirstHall + 1, kFirstPuzzleOfTheHall),
                         VisitTestName);
INSTANTIATE_TEST_SUITE_P(SecondChaptersPuzzles, ResumedWalk, testing::Range(kFirstPuzzleOfTheHall, TheVisits().size()),
                         VisitTestName);

// }===================================================================================

// {===================================================================================
// Random play: from the save at a door, a room or two played at random (clicks on items, doors,
// puzzle pieces and Skip plates, on nothing, drags, Escape and Space), the game saved at a random
// frame and the save resumed by a fresh start given the same input from there; every frame of
// the resumed game must hold what the game never left held at the same frame. The runs are
// chained: the resumed run goes on past the frames it is compared on and takes the next save,
// so that each seed costs one start.

constexpr int kComparedFrames = 90;  // frames of a resumed run compared with the game never left
constexpr int kSaveWithin = 60;      // a run takes the next save within so many frames of its start
constexpr int kChains = 24;
// Seeds over all chains (each seed a start, some 0.9 s under the sanitizers); the variable
// SEEKWELL_RESUME_SEEDS asks for more. A seed "c.k" is the chain c's k-th resumed run, the same
// whatever the count (a chain runs as RandomPlayResumed.*/chain_c).
constexpr int kDefaultSeeds = 96;

int SeedsPerChain() {
  const char* asked = std::getenv("SEEKWELL_RESUME_SEEDS");
  const int seeds = asked && std::atoi(asked) > 0 ? std::atoi(asked) : kDefaultSeeds;
  return (seeds + kChains - 1) / kChains;
}

// The player's input at one frame of a chain: drawn from the chain's seed and the frame, among
// what the frame shows, so that a game that holds the same gets the same. A click on nothing in
// an exploration scene counts towards the click-abuse penalty, which the save keeps.
void PlayAtRandom(CSeekwellWorld* world, u32 chain, int frame) {
  std::mt19937 draw(chain * 2654435761u ^ static_cast<u32>(frame) * 40503u);
  const u32 roll = draw() % 100;
  if (roll < 45) return;  // the player looks
  CObjectsBase* level = world->m_pObjectsManager->m_pCurrentLevel;
  std::vector<const ElementInfo*> shown;
  for (u32 i = 0; level && i < level->m_nElementCount; ++i) {
    const ElementInfo* e = level->GetElement(i);
    if (!(e->m_nState & ITEM_HIDDEN) && e->m_fAlpha > 0.0f) shown.push_back(e);
  }
  const std::pair<int, int> anywhere =
      VirtualWindowPoint(world, static_cast<f32>(draw() % 1024), static_cast<f32>(draw() % 768));
  auto any = [&](const std::vector<const ElementInfo*>& items) {
    const u32 pick = draw();
    return items.empty() ? anywhere : WindowPoint(world, items[pick % items.size()]);
  };
  if (roll < 70)
    Click(any(shown));  // an item, a door, a piece, a Skip plate
  else if (roll < 80)
    Click(anywhere);  // a cell of a board, or nothing
  else if (roll < 92)
    Drag(any(shown), draw() % 2 ? any(shown) : anywhere);
  else
    InjectKey(g_run.window, draw() % 2 ? VK_ESCAPE : VK_SPACE);
}

// A gesture of a set play, at a frame of the chain: a click on an item of the room shown, or on
// the scene's design point (x, y) when no item is named; the item dragged to that point; Escape.
enum class GestureKind { kClick, kDrag, kEscape };
struct TimedGesture {
  int frame;
  GestureKind kind;
  const char* item = nullptr;
  f32 x = 0.0f, y = 0.0f;
};

// The set gesture of the frame, if any.
void PlayTheGestures(CSeekwellWorld* world, const std::vector<TimedGesture>& gestures, int frame) {
  CObjectsBase* level = world->m_pObjectsManager->m_pCurrentLevel;
  for (const TimedGesture& g : gestures) {
    if (g.frame != frame || !level) continue;
    const ElementInfo* item = g.item ? LevelItem(level, g.item) : nullptr;
    const std::pair<int, int> point = SceneWindowPoint(world, g.x, g.y);
    if (g.kind == GestureKind::kEscape)
      InjectKey(g_run.window, VK_ESCAPE);
    else if (g.kind == GestureKind::kDrag && item)
      Drag(WindowPoint(world, item), point);
    else
      Click(item ? WindowPoint(world, item) : point);
  }
}

// One run of a chain: the game resumed (or started at a door) at the chain's frame `from`, played
// at random (or the set gestures), compared with the run before on its first frames, saved at the
// frame `saveAt` (or the first after it with no drag under way) and played on for the next run's
// comparison.
struct ChainRun {
  u32 chain = 0;
  const std::vector<TimedGesture>* gestures = nullptr;  // a set play instead of the random one
  bool (*atSave)(CSeekwellWorld*) = nullptr;            // what the save is to catch under way
  bool caught = false;                                  // and whether it did
  int from = 1, saveAt = 0, until = 0;              // frames of the chain
  std::pair<int, int> pointer{0, 0};                // where the pointer stood when the save was taken
  int idle = kGestureGap;                           // and the frames since the player's last gesture
  const std::map<int, Snapshot>* before = nullptr;  // the run before, from `from` on
  int frame = 0;                                    // the frame of the chain under way
  Bytes save;
  std::pair<int, int> savedPointer{0, 0};
  int savedIdle = kGestureGap;
  int savedAt = 0;
  std::map<int, Snapshot> frames;  // from savedAt on
  std::string difference;          // the first frame that differed, and how
  bool onTheTitleScreen = false;   // the game ended (the run stops there)
};
ChainRun g_chain;

void PlayTheChain(CSeekwellWorld* world, int sceneFrame) {
  DealTheGemsFromOneSeed(world);
  ChainRun& c = g_chain;
  c.frame = c.from + sceneFrame - 1;
  if (sceneFrame == 1) {
    InjectMove(g_run.window, c.pointer);
    g_gesture.idle = c.idle;
  }
  const Snapshot now = TakeSnapshot(world);
  if (c.before && c.difference.empty() && c.frame < c.from + kComparedFrames) {
    const auto it = c.before->find(c.frame);
    std::string differences = "\n    (the game never left did not get there)";
    if (it != c.before->end()) {
      // The resumed game's first frame shows it as saved: its random sources are taken up after.
      Snapshot expected = it->second, found = now;
      if (sceneFrame == 1) expected.erase("random source"), found.erase("random source");
      differences = Differences(expected, found);
    }
    if (!differences.empty())
      c.difference = "frame " + std::to_string(c.frame) + " (never left | resumed):" + differences;
  }
  const bool dragging = !g_gesture.path.empty();
  if (c.saveAt && !c.savedAt && c.frame >= c.saveAt && !dragging) {
    c.caught = !c.atSave || c.atSave(world);
    c.save = SaveNow(world);
    c.savedAt = c.frame;
    c.savedIdle = g_gesture.idle;
    const CSharedInfos* s = world->m_pSharedInfos;
    c.savedPointer = {s->m_nPictureLeft + static_cast<int>(std::lround(s->m_fMouseX * s->m_fFactorX)),
                      s->m_nPictureTop + static_cast<int>(std::lround(s->m_fMouseY * s->m_fFactorY))};
  }
  if (c.savedAt && c.frame < c.savedAt + kComparedFrames) c.frames[c.frame] = now;
  if (!DragUnderWay() && ReadyForAGesture()) {
    if (c.gestures)
      PlayTheGestures(world, *c.gestures, c.frame);
    else
      PlayAtRandom(world, c.chain, c.frame);
  }
  const int last = std::max(c.until, c.savedAt ? c.savedAt + kComparedFrames : 0);
  if (c.frame >= last && (!c.saveAt || c.savedAt)) PostMessageW(g_run.window, WM_CLOSE, 0, 0);
}

void ChainOnTheTitleScreen(CSeekwellWorld* world, int) {
  if (g_run.sceneFrames == 0) {
    WalkIntoTheGame(world, g_run.window, &g_run.walk);
    return;
  }
  g_chain.onTheTitleScreen = true;
  PostMessageW(g_run.window, WM_CLOSE, 0, 0);
}

// Plays one run of the chain on what the player's folder holds.
WalkRun RunTheChain(const std::string& folder) {
  constexpr int kRunFrames = 4 * (kSaveWithin + kComparedFrames);  // a bound
  PlatformFake::Install();
  setenv("SEEKWELL_RENDERER", "NULL", 1);
  g_run = SampleRun{};
  g_run.readTexts = false;
  g_run.endFades = true;
  g_run.sceneFramesWanted = g_run.frameLimit = kRunFrames;
  g_run.play = PlayTheChain;
  g_run.menu = ChainOnTheTitleScreen;
  g_gesture = Gesture{};
  EmptyTheLog(folder);
  WalkRun run;
  run.status = SampleGame::Run(kHeadless);
  run.boxes = PlatformFake::MessageBoxes().size();
  PlatformFake::Uninstall();
  run.logFailures = FailureLines(folder);
  run.logged = std::filesystem::exists(GameLogPath(folder));
  return run;
}

class RandomPlayResumed : public ResumedWalk {
 protected:
  // The next run of a chain `next` (its chain and play set) after the run `last` (null for the
  // first, which starts at the door of `save`): resumed from `save`, compared with the frames
  // `before` and, for a frame `saveAt` (0 none), saved there. It must play clean; g_chain then
  // holds its record.
  void PlayALink(ChainRun next, const ChainRun* last, const Bytes& save, const std::map<int, Snapshot>* before,
                 int saveAt, const std::string& seed) {
    m_folder.Write(kSaveFile, save);
    next.from = last ? last->savedAt : 1;
    if (last) next.pointer = last->savedPointer, next.idle = last->savedIdle;
    next.before = before;
    next.until = next.from + kComparedFrames;
    next.saveAt = saveAt;
    g_chain = next;
    const WalkRun run = RunTheChain(Folder());
    EXPECT_EQ(run.status, 0) << seed;
    EXPECT_EQ(run.boxes, 0u) << seed;
    EXPECT_TRUE(run.logged) << seed << ": no log at " << GameLogPath(Folder());
    EXPECT_TRUE(run.logFailures.empty()) << seed << ": the log says" << Joined(run.logFailures);
    EXPECT_EQ(g_chain.difference, "") << seed;
  }
};

TEST_P(RandomPlayResumed, ASaveAtARandomFrameResumesIntoTheSameGame) {
  const StraightWalk& straight = TheStraightWalk(Folder());
  ASSERT_FALSE(straight.doorSaves.empty()) << "the walk never left: " << straight.run.failure;
  // The chain starts at a door of the walk, the chains spread over all of them.
  const u32 chain = static_cast<u32>(GetParam());
  const size_t into = 1 + chain * (straight.doorSaves.size() - 1) / kChains;
  const std::string start = "chain " + std::to_string(chain) + " from the save at the door into " + VisitName(into);
  std::mt19937 frames(chain);
  Bytes save = straight.doorSaves.at(into);
  std::map<int, Snapshot> before;
  ChainRun last;
  for (int link = 0; link <= SeedsPerChain(); ++link) {
    const std::string seed = start + ", seed " + std::to_string(chain) + "." + std::to_string(link);
    ChainRun next;
    next.chain = chain;
    const int from = link == 0 ? 1 : last.savedAt;
    const int saveAt = link < SeedsPerChain() ? from + 1 + static_cast<int>(frames() % kSaveWithin) : 0;
    PlayALink(next, link == 0 ? nullptr : &last, save, link == 0 ? nullptr : &before, saveAt, seed);
    if (HasFailure() || g_chain.onTheTitleScreen || !g_chain.savedAt) return;
    save = g_chain.save;
    before = g_chain.frames;
    last = g_chain;
  }
}

std::string ChainTestName(const testing::TestParamInfo<size_t>& info) { return "chain_" + std::to_string(info.param); }

// Two suites, which run side by side.
INSTANTIATE_TEST_SUITE_P(FirstChains, RandomPlayResumed, testing::Range(size_t{0}, size_t{kChains / 2}),
                         ChainTestName);
INSTANTIATE_TEST_SUITE_P(LastChains, RandomPlayResumed, testing::Range(size_t{kChains / 2}, size_t{kChains}),
                         ChainTestName);

// }===================================================================================

// {===================================================================================
// Moments of play that random play met: from the save at a room's door, set gestures, the game
// saved while something runs, and that save resumed and compared as the chains are

struct PlayedMoment {
  const char* name;
  const char* room;
  u32 chapter;
  std::vector<TimedGesture> gestures;
  int saveAt;
  bool (*atSave)(CSeekwellWorld*);  // what runs when the save is taken
  const char* what;
};

bool CrystalDissolves(CSeekwellWorld* world) {
  const ElementInfo* crystal = LevelItem(world->m_pObjectsManager->m_pCurrentLevel, "crystal");
  return crystal && crystal->m_nFadeHandle != 0 && !(crystal->m_nState & ITEM_HIDDEN);
}

bool KeySlidesBack(CSeekwellWorld* world) {
  const ElementInfo* key = LevelItem(world->m_pObjectsManager->m_pCurrentLevel, "key");
  return key && (key->m_nState & ITEM_LOCKED) && world->m_pDragDropManager->m_fBackClock > 0.0f;
}

bool ClicksCounted(CSeekwellWorld* world) {
  const CAbuse* penalty = WorldAbuse(world->m_pSharedInfos);
  return penalty && penalty->m_nState == ABUSE_IDLE && penalty->m_nClickCount > 1;
}

bool PenaltyRuns(CSeekwellWorld* world) {
  CAbuse* penalty = WorldAbuse(world->m_pSharedInfos);
  return penalty && penalty->IsAbusing();
}

// A point of the hall between its doors and their plates, where a click takes nothing.
constexpr f32 kHallsFloor[2] = {500.0f, 380.0f};

const PlayedMoment kMoments[] = {
    {"CrystalSavedWhileItDissolves", "pantry", 0, {{10, GestureKind::kClick, "crystal"}}, 20, CrystalDissolves,
     "the crystal dissolving"},
    // The welcome closed, the drawer opened on the key, the key dropped on the floor.
    {"KeySavedWhileItSlidesBack",
     "study",
     1,
     {{3, GestureKind::kEscape}, {10, GestureKind::kClick, "drawer"}, {100, GestureKind::kDrag, "key", 350.0f, 560.0f}},
     110,
     KeySlidesBack,
     "the key sliding back"},
    // Clicks on nothing: one counted when the game is saved, the one after it starts the
    // penalty; or two, the penalty fading in when the game is saved.
    {"PenaltyCountSaved",
     "hall",
     1,
     {{5, GestureKind::kClick, nullptr, kHallsFloor[0], kHallsFloor[1]},
      {12, GestureKind::kClick, nullptr, kHallsFloor[0], kHallsFloor[1]}},
     8,
     ClicksCounted,
     "a click counted towards the penalty"},
    {"PenaltySavedWhileItRuns",
     "hall",
     1,
     {{5, GestureKind::kClick, nullptr, kHallsFloor[0], kHallsFloor[1]},
      {9, GestureKind::kClick, nullptr, kHallsFloor[0], kHallsFloor[1]}},
     14,
     PenaltyRuns,
     "the penalty under way"},
};

class MomentResumed : public RandomPlayResumed {};

TEST_P(MomentResumed, PlaysOnAsTheGameNeverLeft) {
  const StraightWalk& straight = TheStraightWalk(Folder());
  const PlayedMoment& moment = kMoments[GetParam()];
  const std::vector<Visit> visits = TheVisits();
  const auto visit = std::find_if(visits.begin(), visits.end(), [&](const Visit& v) {
    return v.room == moment.room && v.chapter == moment.chapter;
  });
  const size_t into = static_cast<size_t>(visit - visits.begin());
  ASSERT_TRUE(straight.doorSaves.count(into)) << "no save at the door into " << moment.room;
  ChainRun play;
  play.gestures = &moment.gestures;
  play.atSave = moment.atSave;
  PlayALink(play, nullptr, straight.doorSaves.at(into), nullptr, moment.saveAt, "never left");
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(g_chain.caught) << "the save at frame " << g_chain.savedAt << " missed " << moment.what;
  const ChainRun neverLeft = g_chain;
  PlayALink(play, &neverLeft, neverLeft.save, &neverLeft.frames, 0, std::string("resumed with ") + moment.what);
}

INSTANTIATE_TEST_SUITE_P(Moments, MomentResumed, testing::Range(size_t{0}, std::size(kMoments)),
                         [](const testing::TestParamInfo<size_t>& info) { return kMoments[info.param].name; });

// }===================================================================================

}  // namespace
