/*
 * Holds the fixed table of object types and finds a row by its type number. The numbers fall into
 * two runs, 257 to 268 for ITF and 513 to 525 for LVL, with no row for 266, so a type is not an
 * index into the table. The sixth column is padded with spaces to ten characters, which a
 * comparison with it must allow for.
 */
#include "OrvaneUtils/ObjectTypes.h"

// Constant-initialised: the table is complete before any code of the program runs.
constinit const CObjectTypeInfo g_aObjectTypes[OBJECT_TYPE_COUNT] = {
    {257, u"ITF", 1, 0, 0, u"MENU      ", u"INTERFACES_MENU"},
    {258, u"ITF", 1, 1, 0, u"LABELS    ", u"INTERFACES_LABELS"},
    {259, u"ITF", 1, 0, 1, u"POPUPS    ", u"INTERFACES_POPUPS"},
    {260, u"ITF", 1, 0, 1, u"TOOLBOX   ", u"INTERFACES_TOOLBOX"},
    {261, u"ITF", 1, 0, 0, u"MONITOR   ", u"INTERFACES_MONITOR"},
    {262, u"ITF", 1, 0, 0, u"EFFECTS   ", u"INTERFACES_EFFECTS"},
    {263, u"ITF", 1, 0, 0, u"HINT      ", u"INTERFACES_HINT"},
    {264, u"ITF", 1, 1, 0, u"TUTO      ", u"INTERFACES_TUTO"},
    {265, u"ITF", 1, 0, 0, u"BUTTONS   ", u"INTERFACES_BUTTONS"},
    {267, u"ITF", 1, 0, 0, u"ITEMS_LIST", u"INTERFACES_ITEMS_LIST"},
    {268, u"ITF", 1, 0, 0, u"INVENTORY ", u"INTERFACES_INVENTORY"},
    {513, u"LVL", 1, 0, 0, u"EXPLO     ", u"LEVELS_EXPLORATION"},
    {514, u"LVL", 1, 0, 0, u"JIGSAW    ", u"LEVELS_JIGSAW"},
    {515, u"LVL", 1, 0, 0, u"SHOOT     ", u"LEVELS_SHOOT"},
    {516, u"LVL", 1, 0, 0, u"SLIDING   ", u"LEVELS_SLIDING"},
    {517, u"LVL", 1, 0, 0, u"MATCH3    ", u"LEVELS_MATCH3"},
    {518, u"LVL", 1, 0, 0, u"MEMORY    ", u"LEVELS_MEMORY"},
    {519, u"LVL", 1, 0, 0, u"PAIR      ", u"LEVELS_PAIR"},
    {520, u"LVL", 1, 0, 0, u"PUZZLE    ", u"LEVELS_PUZZLE"},
    {521, u"LVL", 1, 0, 0, u"SWITCH    ", u"LEVELS_SWITCH"},
    {522, u"LVL", 1, 0, 0, u"WHEELS    ", u"LEVELS_WHEELS"},
    {523, u"LVL", 2, 0, 0, u"WHEEL_STK ", u"LEVELS_WHEEL_STACK"},
    {524, u"LVL", 3, 0, 0, u"LABYRINTHE", u"LEVELS_LABYRINTHE"},
    {525, u"LVL", 1, 0, 0, u"TUBING    ", u"LEVELS_TUBING"},
};

// Scans by number: 523 gives the WHEEL_STK row, while 266 reaches the end and gives null, which
// callers must check. The row is part of the constant table and must not be freed.
const CObjectTypeInfo* FindObjectType(u32 type) {
  for (const CObjectTypeInfo& row : g_aObjectTypes) {
    if (row.m_nType == type) return &row;
  }
  return nullptr;
}
