// The script functions that every game object offers its own script, in the order they are
// registered on the object's holder. A compiled object script refers to host functions by their
// position (the script manager's six come first, then these), so this order is part of the
// compiled-script format: rows are never moved, only appended at the end.
//
// Each row: the script name (also the name of the CObjectsBase method that runs it), the type
// word as the object passes it (one nibble per argument, first argument lowest: 1 int, 2 float,
// 4 string; the script manager adds the argument count) and the declaration handed with it.
//
// The game binds the rows to the object's methods (ObjectsBase_Functions.cpp); the data tool
// declares the same rows when it compiles object scripts, without any game object.
#pragma once

#include "OrvaneUtils/Types.h"

// X(name, type word, declaration) for each function, in registration order.
// clang-format off
#define SEEKWELL_OBJECT_SCRIPT_FUNCTIONS(X) \
  X(setItemsFade, 0x44, "int setItemsFade(string items, string fade)") \
  X(_setItemsFade, 0x44, "int _setItemsFade(string items, string fade)") \
  X(setItemsShow, 0x4, "int setItemsShow(string items)") \
  X(_setItemsShow, 0x4, "int _setItemsShow(string items)") \
  X(setItemsHide, 0x4, "int setItemsHide(string items)") \
  X(_setItemsHide, 0x4, "int _setItemsHide(string items)") \
  X(setItemsInvert, 0x4, "int setItemsInvert(string items)") \
  X(_setItemsInvert, 0x4, "int _setItemsInvert(string items)") \
  X(setItemsClickable, 0x44, "int setItemsClickable(string items, string fade)") \
  X(_waitItemClicked, 0x44, "int _waitItemClicked(string item, string fade)") \
  X(setItemsClickableAndLoad, 0x44, "int setItemsClickableAndLoad(string items, string object)") \
  X(setItemsDraggable, 0x244, "int setItemsDraggable(string items, string fade, float snap)") \
  X(setItemDraggable, 0x4444, "int setItemDraggable(string item, string fade, string item, string item)") \
  X(setItemDroppable, 0x44444, "int setItemDroppable(string item, string item, string commands, string function_name, string function_name)") \
  X(_setItemDroppable, 0x44444, "int _setItemDroppable(string item, string items, string commands, string function_name, string function_name)") \
  X(setItemsRotable, 0x44, "int setItemsRotable(string items, string fade)") \
  X(_waitItemTurned, 0x44, "int _waitItemTurned(string item, string fade)") \
  X(setItemsConsumed, 0x4, "int setItemsConsumed(string items)") \
  X(setItemsLocked, 0x4, "int setItemsLocked(string items)") \
  X(setItemsUnlocked, 0x4, "int setItemsUnlocked(string items)") \
  X(setItemsPosition, 0x2444, "int setItemsPosition(string items, string pos, string type, float seconds)") \
  X(_setItemsPosition, 0x2444, "int _setItemsPosition(string items, string pos, string type, float seconds)") \
  X(_waitItemPosition, 0x44, "int _waitItemPosition(string item, string name)") \
  X(isItemsPosition, 0x44, "int isItemsPosition(string items, string name)") \
  X(setItemsRotation, 0x2444, "int setItemsRotation(string items, string name, string type, float seconds)") \
  X(_setItemsRotation, 0x2444, "int _setItemsRotation(string items, string name, string type, float seconds)") \
  X(_waitItemRotation, 0x44, "int _waitItemRotation(string item, string name)") \
  X(setItemsScale, 0x2444, "int setItemsScale(string items, string name, string type, float seconds)") \
  X(_setItemsScale, 0x2444, "int _setItemsScale(string items, string name, string type, float seconds)") \
  X(_waitItemScale, 0x44, "int _waitItemScale(string item, string name)") \
  X(setItemsAnimation, 0x44, "int setItemsAnimation(string items, string name)") \
  X(_setItemsAnimation, 0x44, "int _setItemsAnimation(string items, string name)") \
  X(_waitItemAnimation, 0x44, "int _waitItemAnimation(string item, string name)") \
  X(setItemsAnimationRandom, 0x4, "int setItemsAnimationRandom(string item)") \
  X(_waitForEvent, 0x4, "int _waitForEvent(string items)") \
  X(onItemsClickFunction, 0x44, "int onItemsClickFunction(string items, string function)") \
  X(onItemsClickNull, 0x4, "int onItemsClickNull(string items)") \
  X(getItemsCount, 0x444, "int getItemsCount(string items, string restrictions, string operator)") \
  X(setItemGroup, 0x44, "int setItemGroup(string item, string items)") \
  X(setItemsText, 0x44, "int setItemsText(string item, string str)") \
  X(setItemTextScore, 0x2244, "int setItemTextScore(string item, string str, float value, float time)") \
  X(_setItemTextScore, 0x2244, "int _setItemTextScore(string item, string str, float value, float time)") \
  X(setItemsTextColor, 0x44, "int setItemsTextColor(string items, string color)") \
  X(setItemsHintable, 0x14, "int setItemsHintable(string str, int enable)") \
  X(setHintPopup, 0x4, "int setHintPopup(string str)") \
  X(pushTuto, 0x4442444, "int pushTuto(string str, string str, string str, float time, string str, string str, string str)") \
  X(_pushTuto, 0x4442444, "int _pushTuto(string str, string str, string str, float time, string str, string str, string str)") \
  X(popTuto, 0x4, "int popTuto(string str)") \
  X(setGlobalInfos, 0x44, "int setGlobalInfos(string category, string parameters)") \
  X(_onChapterLoad, 0x1, "int _onChapterLoad(int chapter)") \
  X(_onGameOver, 0x0, "int _onGameOver()") \
  X(onObjectLoad, 0x4, "int onObjectLoad(string objects)") \
  X(_onObjectLoad, 0x4, "int _onObjectLoad(string objects)") \
  X(setObjectsShow, 0x4, "int setObjectsShow(string objects)") \
  X(setObjectsHide, 0x4, "int setObjectsHide(string objects)") \
  X(setObjectsUnlock, 0x4, "int setObjectsUnlock(string objects)") \
  X(setObjectsLock, 0x4, "int setObjectsLock(string objects)") \
  X(setObjectsHideAndLock, 0x4, "int setObjectsHideAndLock(string objects)") \
  X(setObjectsShowAndUnlock, 0x4, "int setObjectsShowAndUnlock(string objects)") \
  X(setObjectsPosition, 0x2444, "int setObjectsPosition(string objects, string pos, string type, float seconds)") \
  X(_setObjectsPosition, 0x2444, "int _setObjectsPosition(string objects, string pos, string type, float seconds)") \
  X(setObjectDependencies, 0x4, "int setObjectDependencies(string objects)") \
  X(setScriptDependencies, 0x4, "int setScriptDependencies(string objects)") \
  X(setObjectParameters, 0x44, "int setObjectParameters(string str, string str)") \
  X(getObjectParameters, 0x4, "int getObjectParameters(string str)") \
  X(setObjectExtraRender, 0x44, "int setObjectExtraRender(string str, string str)") \
  X(setObjectLong, 0x144, "int setObjectLong(string str, string str, int value)") \
  X(setObjectFloat, 0x244, "int setObjectFloat(string str, string str, float value)") \
  X(setObjectString, 0x444, "int setObjectString(string str, string str, string value)") \
  X(getObjectLong, 0x44, "int getObjectLong(string str, string str)") \
  X(getObjectFloat, 0x44, "float getObjectFloat(string str, string str)") \
  X(getObjectString, 0x44, "string getObjectString(string str, string str)") \
  X(setMusic, 0x4, "int setMusic(string str)") \
  X(setNullClickSound, 0x4, "int setNullClickSound(string str)") \
  X(setDefaultClickSound, 0x4, "int setDefaultClickSound(string str)") \
  X(setNegativeClickSound, 0x4, "int setNegativeClickSound(string str)") \
  X(setItemsClickSound, 0x44, "int setItemsClickSound(string items, string sound)") \
  X(setSurroundSound, 0x22144, "int setSurroundSound(string str, string params, int loop, float min, float max)") \
  X(playSound, 0x4, "int playSound(string str)") \
  X(setCursor, 0x4, "int setCursor(string name)") \
  X(setMouseConfig, 0x4, "int setMouseConfig(string conf)") \
  X(onTimerFunction, 0x2444, "int onTimerFunction(string function, string param, string type, float time)") \
  X(startObjective, 0x4, "int startObjective(string str)") \
  X(stopObjective, 0x4, "int stopObjective(string str)") \
  X(putObjectiveToTop, 0x4, "int putObjectiveToTop(string str)") \
  X(startSubObjective, 0x44, "int startSubObjective(string str, string str)") \
  X(stopSubObjective, 0x44, "int stopSubObjective(string str, string str)") \
  X(putSubObjectiveToTop, 0x44, "int putSubObjectiveToTop(string str, string str)") \
  X(_showCurrentObjective, 0x0, "int _showCurrentObjective()") \
  X(_waitForVideo, 0x44, "int _waitForVideo(string str, string param)") \
  X(_waitForImage, 0x44, "int _waitForImage(string str, string param)") \
  X(onItemsClickParticules, 0x444, "int onItemsClickParticules(string str, string command, string parameters)") \
  X(addParticulesOnItems, 0x444, "int addParticulesOnItems(string str, string command, string parameters)") \
  X(setMonitorParameters, 0x444, "int setMonitorParameters(string monitor, string command, string parameters)") \
  X(onMonitorUpdate, 0x244, "int onMonitorUpdate(string monitor, string parameters, float score)") \
  X(_onToolbarList, 0x444, "int _onToolbarList(string str, string str, string param)") \
  X(onAddInventoryItems, 0x14, "int onAddInventoryItems(string str, int count)") \
  X(_onAddInventoryItems, 0x14, "int _onAddInventoryItems(string str, int count)") \
  X(onRemoveInventoryItems, 0x4, "int onRemoveInventoryItems(string str)") \
  X(_onRemoveInventoryItems, 0x4, "int _onRemoveInventoryItems(string str)") \
  X(_waitForPopupText, 0x4, "int _waitForPopupText(string str)") \
  X(_waitForPopupMessage, 0x444, "int _waitForPopupMessage(string str, string str, string str)") \
  X(_waitForToolbox, 0x4, "int _waitForToolbox(string str)") \
  X(_waitSeconds, 0x2, "int _waitSeconds(float time)")
// clang-format on

struct ObjectScriptFunctionRow {
  // Points to a string literal made from the row's first entry, so the text lasts as long as the
  // program and must not be freed. The leading underscore is part of the name: setItemsFade and
  // _setItemsFade are separate rows with the same type word, and only the name and the declaration
  // tell them apart.
  const char* name;
  // Reads from the lowest hex digit up, so the written number runs opposite to the declaration.
  // For setSurroundSound, 0x22144 gives 4, 4, 1, 2, 2: string, string, int, float, float. A
  // function without arguments has 0x0, as _onGameOver does. A u32 has room for eight digits, and
  // the longest rows, pushTuto and _pushTuto, use seven. The return type is not coded here:
  // getObjectLong, getObjectFloat and getObjectString share 0x44.
  u32 typeWord;
  // The one field that states the return type: getObjectFloat and getObjectLong differ here, not
  // in their type word. Its parameters must match the digits of typeWord in number and order, and
  // the compiler does not compare the two, so a changed argument list is edited in both. For
  // instance, a float added after the single string of a 0x4 row makes the word 0x24. Parameter
  // names may repeat within a declaration: pushTuto calls six of its seven arguments str.
  const char* signature;
};

// Turns one row of the list into one initializer, in the field order of ObjectScriptFunctionRow.
// The # operator quotes the name exactly as spelled, underscore included, without expanding it
// first, so the script name cannot drift from the token in the list. The commas inside a
// declaration do not split the macro's arguments, because they stand within a string literal. The
// comma after the closing brace separates the rows, and C++ accepts the one left after the last.
// The macro has to stay defined until the table below has been expanded.
#define SEEKWELL_OBJECT_SCRIPT_ROW(name, word, signature) {#name, word, signature},
// The list expands in place, so an entry's index is its row's place in the list: setItemsFade is
// 0, _setItemsFade is 1 and _waitSeconds, the last, is 103. With the script manager's six
// functions in front, index i is host function i + 6 counted from 0, which puts _setItemsFade at
// 7. A row inserted higher up would shift that number for each row below it, and scripts compiled
// earlier would then reach the wrong function. Being inline, the table is one object shared by the
// source files that include this header, and being constexpr, it is ready before any code runs at
// startup.
inline constexpr ObjectScriptFunctionRow kObjectScriptFunctions[] = {
    SEEKWELL_OBJECT_SCRIPT_FUNCTIONS(SEEKWELL_OBJECT_SCRIPT_ROW)};
#undef SEEKWELL_OBJECT_SCRIPT_ROW

// Derived from the table, so it follows the list without a second number to maintain. The division
// gives the number of rows whatever the size of a row, since any padding in the struct counts in
// both terms. It works only on the array itself: a pointer to the first row would give a wrong
// result. It counts these rows alone, without the script manager's six, so the last valid index is
// one less than this value.
constexpr u32 OBJECT_SCRIPT_FUNCTION_COUNT = sizeof(kObjectScriptFunctions) / sizeof(kObjectScriptFunctions[0]);
// Stops the build when a row is added or dropped without this number being changed too, which
// makes a change to the compiled-script format a deliberate one. Appending one function means
// writing 105 here and in the message. The check sees only the total: two rows swapped, or one
// removed while another is added, still give 104, so the order has to be kept by hand.
static_assert(OBJECT_SCRIPT_FUNCTION_COUNT == 104, "every game object offers 104 script functions");
