// The painters of the scene pictures, one table per topic file (ScenePainter_<Topic>.cpp): each
// table names its kinds with the painter of each, and ScenePainter.cpp looks a kind up in them
// all. A painter is called with a size in range (ScenePaintKit.h) and paints at that size.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "SeekData/ImageWriter.h"

using ScenePaint = DrawnImage (*)(u32 width, u32 height);
using PainterTable = std::vector<std::pair<std::string_view, ScenePaint>>;

// The house's rooms: the study ("room"), the first chapter's small rooms ("pantry", "nook",
// "attic", "cellar") and the lights drawn over them, the loading picture, the hall with the veil of
// its lamps out and their switch, and the curtain.
const PainterTable& HousePainters();
// The items of the rooms: the study's, the sea chest, the coin and the crystal. The flame is a
// strip of frames (FlameFrameCount).
const PainterTable& PropPainters();
// The world's overlays: the penalty, the flashlight, the cursors, particles and effects.
const PainterTable& OverlayPainters();
// The interface: the popups, the tutorial's note, the label, the toolbox, toolbars, the hint and
// its help button.
const PainterTable& InterfacePainters();
// The title screen: the menu's slices, plates and frames, flags and profile icons.
const PainterTable& MenuPainters();
// The puzzles' pictures: the numbered harbour, the gems, the sliding blocks and their tray.
const PainterTable& PuzzlePainters();
// The machine rooms: the garden maze, the mill and the boiler room, with their pieces.
const PainterTable& MachinePainters();
// The first chapter's puzzle rooms by the sea: "lighthouse" (the keeper's room) and "harbour"
// (the harbour master's office).
const PainterTable& CoastPainters();
// The first chapter's puzzle rooms of two crafts: "gemroom" (the jeweller's shop) and
// "blockroom" (the toymaker's room).
const PainterTable& CraftPainters();
// The hall's puzzle rooms: the workshop (its room, the frame on the wall, the whole ship picture
// and its twelve pieces, "ship_piece_01" to "ship_piece_12") and the clock room (its room, the
// dial's bezel and the four rings of its face, "clock_ring_01" to "clock_ring_04").
const PainterTable& RoomPainters();
