// The painters of the hall's puzzle rooms (ScenePainter_Rooms.cpp), looked up by kind after
// the painters of ScenePainter.cpp.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "SeekData/ImageWriter.h"

using RoomPainter = DrawnImage (*)(u32 width, u32 height);

// The rooms' kinds and their painters, in the order the usage lists them: the workshop (its
// room, the frame on the wall, the whole ship picture and its twelve pieces, "ship_piece_01"
// to "ship_piece_12") and the clock room (its room, the dial's bezel and the four rings of its
// face, "clock_ring_01" to "clock_ring_04").
const std::vector<std::pair<std::string_view, RoomPainter>>& RoomPainters();
