// CObjectsInterfaceMonitor: the score and timer monitor (type 261). Each scene that configures
// it through "setMonitorParameters" gets its own record (score, limits, callback, display
// kind, text); "onMonitorUpdate" sets or adds to the score, clamps it to the limits and tells
// the scene's script. The monitor shows the current level's record in its monitor item. Timer
// kinds and commands are accepted but keep no time.
#pragma once

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterface.h"

// The display kinds, indices of the "monitor_type" names; MONITOR_TYPE_NONE until one is set.
enum MonitorType : u32 {
  MONITOR_TYPE_SCORE = 0,            // "%d"
  MONITOR_TYPE_SCORE_COUNT = 1,      // "%d/%d" score, score to win
  MONITOR_TYPE_SCORE_MULTIPLY = 2,   // "%dx"
  MONITOR_TYPE_SCORE_COUNTDOWN = 3,  // "%d/%d" score to win - score, score to win
  MONITOR_TYPE_TIMER_COUNT = 4,      // text unchanged
  MONITOR_TYPE_TIMER_COUNTDOWN = 5,  // text unchanged
  MONITOR_TYPE_NONE = 6,
};

// UTF-16 units of a record's text, terminator included.
constexpr u32 MONITOR_TEXT_UNITS = 32;

// One scene's score.
struct MonitorRecord {
  f32 m_fScore = 0.0f;
  f32 m_fScoreToWin = FLT_MAX;   // upper limit
  f32 m_fScoreToLose = FLT_MIN;  // lower limit: the smallest positive normal float
  std::string m_strCallback;     // the scene's script function told about the limits; empty none
  u32 m_nMonitorType = MONITOR_TYPE_NONE;
  wchar m_szText[MONITOR_TEXT_UNITS] = {};  // always terminated
  bool m_bInCallback = false;               // the callback runs (not saved)
};

class CObjectsInterfaceMonitor : public CObjectsInterface {
 public:
  CObjectsInterfaceMonitor(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);

  // Configures the caller's record (made on first use): "monitor_type", "callback_events",
  // "set_score_to_win", "set_score_to_lose"; other commands do nothing. 0; ERR_FAILED for an
  // unknown type name (the type is kept) or a caller outside the objects manager;
  // ERR_OUT_OF_MEMORY when the table or the record cannot be made.
  virtual i32 SetMonitorParameters(u32 caller, const char* command, const char* value);
  // "set_score" and "add_score" change the caller's score, check the limits and format the
  // text; timer and other commands do nothing. 0; ERR_FAILED without a record table, for a
  // score command without the caller's record, or when the callback fails.
  virtual i32 OnMonitorUpdate(u32 caller, const char* command, f32 value);
  // Calls the record's callback of the caller's script with (0, monitor name, event). 0 also
  // without a callback, from inside the callback itself, and for a suspended call; ERR_FAILED
  // for another failure.
  virtual i32 CallMonitorCallback(u32 caller, MonitorRecord* record, const char* event);
  // For the score kinds: a score at or beyond a limit becomes that limit and the callback hears
  // "on_max_score_reached" or "on_min_score_reached". The callback's result.
  virtual i32 CheckScoreLimits(u32 caller, MonitorRecord* record);
  // Formats the record's text by its kind; the timer kinds and none keep it.
  virtual i32 UpdateMonitorText(MonitorRecord* record);

  // ERR_FAILED while the monitor item is unset.
  i32 CheckParameters() override;
  // The items read again; the monitor item unset and every record dropped.
  i32 ReloadElementInfos() override;
  i32 Release() override;
  // The base drawing, then the current level's text in the monitor item's box.
  i32 DrawElement(u32 item) override;
  // "monitor_item_name" (element name): the monitor item; ERR_FAILED for an unknown name. Any
  // other key is accepted and ignored.
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // Monitor item, table size, then per slot a present byte and the record. A damaged state
  // (item out of range, table larger than the objects manager's, unknown type, short read) is
  // refused with ERR_FAILED and the monitor keeps what it had.
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  // For the monitor item: the current level's text, when it has one, placed in the item's box
  // by the item's alignment code, in the item's text colour under its alpha.
  void DrawMonitorText(u32 item);
  // The monitor item's box in screen-fit units: its hit rectangle, else its rectangle where the
  // item is; less its pivot.
  void MonitorBox(u32 item, f32 box[4]);

  // SetMonitorParameters and LoadState after the base state, without the out-of-memory answer
  // (ERR_OUT_OF_MEMORY, also the world's last error) their callers give.
  i32 ConfigureRecord(u32 caller, const char* command, const char* value);
  i32 LoadRecords(CUtilsStreamChunk* chunk);

  // The caller's record, null when it has none.
  MonitorRecord* GetRecord(u32 caller);

  i32 m_nMonitorItem = -1;  // element whose box shows the text, -1 none
  // One slot per object of the objects manager, by the calling object's index; empty until
  // the first "setMonitorParameters".
  std::vector<std::unique_ptr<MonitorRecord>> m_records;
};

// The text's top left in the box {left, top, right, bottom} by the item's alignment code: 1 and
// 2 centre across, 3 and 4 centre both ways, 5 right; any other code the top left.
void PlaceMonitorText(u32 align, const f32 box[4], f32 textWidth, f32 textHeight, f32* x, f32* y);
