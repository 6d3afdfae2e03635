// CObjectsLevelSwitch: the switch grid (type 521), a picture cut into a grid of cells and
// shuffled. In switch play a first click selects a cell and a second click swaps it with the
// selected one when both belong to a common link list; in rotate play a click turns a cell a
// quarter turn. When every cell holds its own piece unturned the level finishes.
//
// Keys of "setObjectParameters", in this order where it matters ("switch_row_col" before
// "switch_link_count", which comes before the "switch_link_list" lines):
//   "switch_game_play"      the picture item's name (unknown: ERR_FAILED)
//   "switch_game_type"      comma-separated "switch" and "rotate"; the first sets what a click does
//   "switch_row_col"        "%dx%d" columns and rows (each kept in a byte, at least 2)
//   "switch_selected_color" "0xAARRGGBB", the tint of the selected cell (else colour 0: invisible)
//   "switch_random_count"   random moves per shuffle round (below 1: 1; kept in a byte)
//   "switch_link_count"     the number of link lists (below 1: 1), made empty for the grid size
//   "switch_link_list"      1-based cells of the next list ("1,3,5"); a bad number, more lists
//                           than the count, or lists made for another grid size: ERR_FAILED
// Other keys are taken and change nothing.
#pragma once

#include <vector>

#include "MiniGames/GridLevel.h"

class CObjectsLevelSwitch : public CGridLevel {
 public:
  CObjectsLevelSwitch(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsLevelSwitch() override;

  // Also frees the link lists.
  i32 Release() override;
  // The grid's checks; switch-only play also needs a list of two cells.
  i32 CheckParameters() override;
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // The base state, the grid state (byte-exact, validated), the level's tail, then the press
  // (WritePress).
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  i32 RandomMove(u32* draws) override;
  bool CanShuffle() const override;
  bool CanSwap(u32 selected, u32 clicked) const override;
  const char16_t* DealFailedLine() const override;

  // Marks the cells of a comma-separated list of 1-based cell numbers in dest (cellCount
  // bytes). An empty text marks nothing. A number outside 1..cellCount (an empty number after a
  // comma reads 0) answers ERR_FAILED; the cells marked before it stay marked. The text is
  // never written.
  static i32 ParseIndexList(u8* dest, u32 cellCount, const char* text);
  // The first list holding both cells, or -1.
  i32 ListHolding(u32 a, u32 b) const;
  // Some list holds two cells.
  bool HasPairList() const;

  u32 m_nLinkListsRead = 0;
  u8 m_nLinkCount = 0;
  // m_nLinkCount lists of columns x rows bytes, 1 = member; empty when made before the grid
  // size, and emptied when the size changes, so that no list is read past the grid.
  std::vector<u8> m_linkLists;
};
