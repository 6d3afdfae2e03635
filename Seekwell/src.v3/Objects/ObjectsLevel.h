// CObjectsLevel: the base of every level object, the exploration scene and each puzzle (type
// ids 513 to 525; the base itself is type 512, which the factory never makes). It narrows some
// results of the game object to the two codes the objects manager expects, lets the level's
// script switch the click-abuse counting on and off, and gives every puzzle the one signal by
// which it tells its script that it is over (NotifyFinished).
//
// Every puzzle level follows the same conventions: `_waitForEvent` "reset" deals the game anew
// and completes at once; `_waitForEvent` "finished" suspends the calling script until the level
// calls NotifyFinished (solved, skipped, or "setObjectExtraRender" "event" "skip"); the script
// configures the level with "setObjectParameters" in its "OnStart" event.
//
// The operations a level class may replace are also known by their number, their place in the
// game object's table of operations counted from 0 at the destructor: 1 Load, 2 Release,
// 3 Resize, 5 Update, 6 Draw, 7 to 9 OnPointerDown, OnPointerMove, OnPointerUp,
// 18 UpdateElementMatrix, 19 DrawElement, 20 OnClick, 23 GetElement, 24 GetElementOf, 33 OnSkip,
// 40 LoadReleaseModel, 41 ReleaseModel, 60 LoadElementFromProfile, 61 SaveElementToProfile,
// 68 RegisterScriptFunctions, 69 OnWaitForEvent.
#pragma once

#include "Objects/ObjectsBase.h"

class CObjectsLevel : public CObjectsBase {
 public:
  CObjectsLevel(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsLevel() override;

  // The game object's operations, a negative result answered as ERR_FAILED, else 0.
  i32 Load() override;
  i32 Release() override;
  i32 Resize() override;
  i32 RegisterScriptFunctions() override;
  i32 UpdateElementMatrix(u32 item, f32 alpha, bool force) override;
  i32 DrawElement(u32 item) override;
  i32 OnSkip() override;
  i32 LoadReleaseModel(u32 fileIndex) override;
  i32 ReleaseModel(bool force) override;
  // The base state, then the finished waiter (LoadFinishedWaiter).
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 LoadElementFromProfile(CUtilsStreamChunk* chunk, ElementInfo* element) override;
  i32 SaveElementToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, ElementInfo* element) override;
  // The finished waiter (SaveFinishedWaiter).
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // The optional tail of a level's saved state: u8 whether a call waits for "finished" and u32
  // that call's record; a state that ends before it has no call waiting. The grids write their
  // own fields first and this tail last; match-three and sliding blocks append theirs after it,
  // so that a state written before they kept their boards still reads.
  i32 SaveFinishedWaiter(CUtilsStreamChunk* chunk);
  i32 LoadFinishedWaiter(CUtilsStreamChunk* chunk);
  // The script's calls stop: no call waits for "finished" any more.
  i32 StopScripts() override;

  // "abuse" = "on" / "off" switches the counting of this level's misclicks towards the
  // click-abuse penalty (another value leaves it); each resets the flashlight. SCRIPT_DONE when
  // the key was taken, SCRIPT_DONE_NOVALUE otherwise (and always on an interface).
  i32 setObjectExtraRender(ScriptHostCall* call) override;
  // The same request by key and value, which every level class asks first.
  virtual i32 OnExtraRender(const char* key, const char* value);

  // Completes the level's "finished" command: the script call that waits in `_waitForEvent`
  // "finished" goes on at its next statement on the script manager's next update. Nothing
  // happens when no call waits.
  void NotifyFinished();
  // "event" = "skip" (the script's way past a game): the level's finished flag set and the script
  // told (SCRIPT_DONE); SCRIPT_DONE_NOVALUE for any other key or value.
  i32 FinishOnSkipEvent(const char* key, const char* value, u8* finished);

  // Puts the world's flashlight back in its initial state (none: nothing).
  virtual void ResetFlashlight();

  // Two numbers of a "%dx%d" text ("4x3"): blanks before each number are skipped, a sign is
  // allowed, a lower-case x follows the first number at once, and the rest of the text is
  // ignored. Numbers beyond 32 bits saturate. (-1, -1) unless both numbers were read.
  static void ParseColRow(const char* text, i32* first, i32* second);
  // A grid size as the grid levels keep it in a byte: the low byte, 0 and 1 raised to 2.
  static u8 ColRowByte(i32 value);
  // The leading decimal number of a text, as the C library's atoi reads it (0 when there is
  // none), saturating at the 32-bit limits.
  static i32 ParseInt(const char* text);
  // An ARGB colour "0xAARRGGBB": the 8 characters after a lower-case "0x", most significant
  // first; a character that is no hex digit still gives a digit (its code less '0' less 7,
  // modulo 16). The default for a text without the prefix or with fewer than 8 characters
  // after it; characters after the eighth are ignored.
  static u32 ParseHexColor(const char* text, u32 defaultColor);
};
