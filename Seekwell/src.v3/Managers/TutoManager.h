// CTutoManager: the tutorial. Scripts push steps (pushTuto, _pushTuto) that show one at a time
// in the tutorial bubble, a game object of the construction (type 264, the objects manager's
// m_nTutoObject) whose items are the bubble's frame, centre, close piece and arrow. A step has a
// text, a bubble position, optionally a target item (the arrow points at it; the step may hold
// the player to it), options that say what ends it (a click on the item, a drag, a drop, a
// click inside or outside the bubble) and a delay before the bubble fades in.
//
// Where the steps live: each game object keeps the steps it pushed in its own m_listTutoSteps
// (TutoStep, Objects/ObjectsBase.h) and saves them with its state. The manager shows a copy of
// one step (m_Step) and walks the objects manager's active objects (shown, scripts running)
// from the last backwards, so interfaces come before levels; only the first step of each list
// can show, and only when it is ready (its item usable). An item a step waits for carries
// ITEM_TUTO_WAITING; whoever changes such an item's state calls Refresh.
//
// The shown step's record is always looked up in its pusher's list, never in another object's:
// closing or ending a step touches only the record it shows (an earlier or a covered object's
// step that is not ready stays as it is).
//
// Bubble states: 4 none -> (Refresh) 0 delay -> 1 fading in -> 2 shown -> (CloseCurrent) 3
// fading out -> 4 with m_bStepEnded -> (Update) the next step. The bubble's delay and fades run
// only while the step's target object is updated (UpdateBubble, from the objects manager).
//
// The world makes one instance in LoadWorld (step "CTutoManager"), registers it as an element
// and calls Update every frame; the objects manager releases and reloads it between chapters,
// closes the shown step when a level opens and refreshes when one is switched to. Profile chunk
// 210000 (SaveState, LoadState).
#pragma once

#include <vector>

#include "Objects/ObjectsBase.h"
#include "Orvane3D_ToolBox/WorldElement.h"

class CCommandList;
class CExtraDimTextString;
class CObjectsManager;
class CTutoManager;

// The type id of the tutorial bubble object.
constexpr u32 TUTO_BUBBLE_TYPE = 264;

// The profile chunk of the tutorial.
constexpr u32 TUTO_MANAGER_CHUNK = 210000;

// Bubble states (m_nState).
enum TutoState : u32 {
  TUTO_DELAY = 0,
  TUTO_FADING_IN = 1,
  TUTO_SHOWN = 2,
  TUTO_FADING_OUT = 3,
  TUTO_NONE = 4,
};

// Commons strings of the skip link and its question.
constexpr u32 TUTO_SKIP_LINK_STRING = 121;
constexpr u32 TUTO_QUESTION_STRING = 122;
constexpr u32 TUTO_ANSWER_SKIP_STRING = 72;
constexpr u32 TUTO_ANSWER_KEEP_STRING = 73;

// The world's tutorial manager, or null (no game world, or before LoadWorld made it).
CTutoManager* WorldTutoManager(CSharedInfos* sharedInfos);

class CTutoManager : public CWorldElement {
 public:
  explicit CTutoManager(CSharedInfos* sharedInfos);
  ~CTutoManager() override;

  // ================= CWorldElement =================
  // Makes the three texts and the command list. ERR_OUT_OF_MEMORY (also the world's last
  // error) when one cannot be made; ERR_FAILED when the list's Load fails; 0.
  i32 Load() override;
  // CloseStep(true), then the texts and the command list go. 0; harmless twice.
  i32 Release() override;
  // While a step is in hand: lays the bubble object out when it has not been yet, then the
  // three texts again. ERR_FAILED at the first failure.
  i32 Resize() override;
  i32 Reserved() override { return 0; }
  // Moves on once the shown step has ended: the next step, or, with the tutorial off, none.
  void Update() override;
  void Draw() override {}
  // The manager hears the pointer only through the bubble object.
  i32 OnPointerDown(f32, f32, u8) override { return ERR_FAILED; }
  i32 OnPointerMove(f32, f32, u8) override { return ERR_FAILED; }
  i32 OnPointerUp(f32, f32, u8) override { return ERR_FAILED; }

  // ================= Bubble =================
  // The delay and the fades, when objectIndex is the shown step's target object: the bubble
  // object's alpha follows.
  void UpdateBubble(u32 objectIndex);
  // Draws the bubble (arrow, pieces, texts) right after the step's target object was drawn.
  void DrawBubble(u32 objectIndex);
  // The bubble object's cursor test: 0 over its close piece or a text, else ERR_FAILED.
  i32 UpdateBubbleCursor(f32 x, f32 y, PickRecord* pick);
  // The bubble object's click: close piece, step text, skip link, the question's answers,
  // "exit_click_in". 0 handled, ERR_FAILED not.
  i32 OnBubbleClick(f32 x, f32 y, PickRecord* pick);

  // ================= Profile chunk 210000 =================
  // disabled (u8), state (u32), value (f32), the three texts' records, the shown step (the
  // object's step record), closed (u8), the command list's record. In a world every index is
  // checked against the objects, the target object's items, the bubble's positions and the
  // string table (without one, only the chunk's own values): ERR_FAILED for any bad value or a
  // short chunk, the manager then empty (state 4).
  // The stored state is kept, so that the game resumes with the bubble where it was.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  // An open question is dropped first (the step is closed and the next one chosen). ERR_FAILED
  // at the first failed write.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // ================= Steps =================
  // Pushes a step of object objectIndex: bubble position by name (null or "" is "default"),
  // text by extra-text name, step options ("skippable", "exit_click_in", "exit_click_out"),
  // delay in seconds, the target item (an item list naming one item, null or "" none), item
  // options ("arrow_item", "force_consume_item", "exit_click_item", "exit_drag_item",
  // "exit_drop_item"; unknown words ignored), the callback (a script function of the pusher run
  // with the text name when the step goes; null or "" none). wait puts the step at the head of
  // the pusher's list and shows it at once; otherwise it goes to the tail. 0 (also while the
  // tutorial is off, nothing pushed); ERR_FAILED for an unknown position, text or item, item
  // options without an item, a delay that is not a finite number of seconds, or memory.
  i32 PushTuto(u32 objectIndex, const char* position, const char* textName, const char* stepOptions, f32 seconds,
               const char* item, const char* itemOptions, const char* callback, u8 wait);
  // Removes object objectIndex's steps named textName (all of them for null, "" or a name that
  // begins with '*'), each callback run. The bubble is not closed: the shown step still ends as
  // usual, and its record, when it went, is not looked for again. The answer of the last
  // callback run, 0 when none ran.
  i32 PopTuto(u32 objectIndex, const char* textName);
  // Ends the shown step: in its delay at once, else by fading out. 0.
  i32 CloseCurrent();
  // Chooses and shows the next step. 0; ERR_FAILED when none is ready (the bubble then goes).
  i32 Refresh();
  // Drops the bubble without moving on (state 4, no step in hand); with pop, a step that was
  // closed and fading out leaves its pusher's list first.
  void CloseStep(u8 pop);
  // Removes the ended step from its pusher's list (callback run) and resumes the scripts
  // waiting in _pushTuto. 0; ERR_FAILED when there is no step.
  i32 PopFirstStep();
  // Removes every step of every active object (callbacks run), runs the main script's
  // "OnDisableTutorial" and resumes the waiting scripts. 0.
  i32 SkipAllSteps();
  // Fading out or no bubble: fades in again (from the current alpha, or from 0).
  void FadeBubbleIn();
  // Adds a _pushTuto script's handle: the list's Add answer (ERR_FAILED without a list).
  i32 AddCommand(const CommandHandle* handle);

  // ================= Layout =================
  // Moves the bubble object to the step's position and lays the step text out. 0 or ERR_FAILED.
  i32 SetStepText(const TutoStep& step);
  i32 SetQuestionText();
  i32 SetSkipText();

  // ================= For the objects, the objects manager and the hint =================
  // The step shown (a copy; m_nTargetObject is OBJECT_NONE when none is in hand).
  const TutoStep& GetShownStep() const { return m_Step; }
  // A step is in hand and not closed: its options act on the player's input.
  bool IsStepInForce() const;
  // The bubble is visible (fading in, shown or fading out) for a step targeting the object.
  bool IsBubbleTarget(u32 objectIndex) const;
  // The record of the shown step in its pusher's list (its first record, the same step), or
  // null when it is no longer there.
  TutoStep* GetPendingStep();

  // ================= Fields =================
  u8 m_bDisabled = 0;
  u8 m_bQuestion = 0;
  u32 m_nState = TUTO_NONE;
  f32 m_fValue = 0.0f;  // state 0: delay left (frame units); 1 to 3: the bubble's alpha
  u8 m_bStepEnded = 0;
  CExtraDimTextString* m_pStepText = nullptr;
  CExtraDimTextString* m_pSkipText = nullptr;
  CExtraDimTextString* m_pQuestionText = nullptr;
  TutoStep m_Step{};  // its strings are owned copies
  CCommandList* m_pCommands = nullptr;

 private:
  CObjectsManager* Objects() const;
  CObjectsBase* Bubble() const;
  // The active objects in the order the tutorial looks at them (the last first).
  std::vector<CObjectsBase*> ActiveObjects() const;
  // Whether the first step of a list may show now; marks its item ITEM_TUTO_WAITING if not.
  bool IsReady(TutoStep* step);
  // Shows the record: text, skip link, question, then the delay. 0 or ERR_FAILED.
  i32 ShowStep(const TutoStep& step);
  // Takes the record out of its object's list, runs its callback, clears the item's waiting mark
  // and frees it. The callback's answer (0 without one).
  i32 RemoveStep(CObjectsBase* object, TutoStep* step);
  // The same for a record already out of its list.
  i32 FinishStep(TutoStep* step);
  // Copies a step into m_Step (strings duplicated). false for memory.
  bool CopyShownStep(const TutoStep& step);
  void ClearShownStep();
  void ConsumePress();
  // The bubble object's alpha for the state: 0 in the delay, the value while fading, 1 shown.
  void ApplyBubbleAlpha();
  f32 FadeSpeed() const;
  // The font, size and colour the texts use; the centre piece's text boxes.
  void TextBox(i32 row, f32 box[4]);
  void DrawArrow();
};

// The state of the shown step, for the game objects' pointer handling: the tutorial manager
// when a step is in force, else null.
CTutoManager* TutoInForce(CSharedInfos* sharedInfos);

// The arrow's angle: the direction from the bubble's centre (cx, cy) to the target (ix, iy) on
// screen, in [0, 2 pi) radians (y downwards: pi / 2 points down).
f32 TutoArrowAngle(f32 cx, f32 cy, f32 ix, f32 iy);

// Whether the step names that item of that object as its target.
inline bool IsTutoStepItem(const TutoStep& step, u32 objectIndex, u32 item) {
  return step.m_nTargetObject == objectIndex && step.m_nTargetItem >= 0 && static_cast<u32>(step.m_nTargetItem) == item;
}
