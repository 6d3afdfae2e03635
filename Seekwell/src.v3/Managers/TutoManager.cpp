// CTutoManager: pushing, choosing, timing and ending the tutorial steps. The bubble's layout,
// drawing and clicks are in TutoManager_Bubble.cpp, the profile chunk in TutoManager_State.cpp.
#include "Managers/TutoManager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Managers/CommandList.h"
#include "Managers/ExtraTextManager.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ItemListIterator.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/Screenshot.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "Script/ScriptManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

// The context and argument type word of a step's callback (one string argument).
constexpr u32 TUTO_CALLBACK_CONTEXT = 0x0FFFFFDF;
constexpr u32 TUTO_CALLBACK_TYPE_WORD = 0x20000041;

bool Empty(const char* text) { return !text || !text[0]; }

// The name of a bubble position: a row without a name is "default".
bool PositionNamed(const ConstructPosition& row, const char* name) {
  // A null row name and a null or empty request both become "default" before the comparison, so
  // strcmp never gets a null pointer and an unnamed row can be asked for in either way.
  return std::strcmp(row.m_szName ? row.m_szName : "default", Empty(name) ? "default" : name) == 0;
}

// Whether two steps are the same step: what the player sees and what ends it.
bool SameStep(const TutoStep& a, const TutoStep& b) {
  // The delay, the closed mark and the two strings are left out. The record stays recognisable
  // after CloseCurrent marks it closed, but two pushes that differ only in delay or callback count
  // as one step.
  return a.m_nPusher == b.m_nPusher && a.m_nTargetObject == b.m_nTargetObject && a.m_nTargetItem == b.m_nTargetItem &&
         a.m_nPosition == b.m_nPosition && a.m_nTextId == b.m_nTextId && a.m_nStepFlags == b.m_nStepFlags &&
         a.m_nItemFlags == b.m_nItemFlags;
}

// A null source gives null without touching ok; only a failed copy sets it to false. One flag can
// therefore gather the outcome of several copies.
char* Duplicate(const char* text, bool* ok) {
  if (!text) return nullptr;
  char* copy = UtilsStrDupA(text, 0);
  if (!copy) *ok = false;
  return copy;
}

}  // namespace

CTutoManager* WorldTutoManager(CSharedInfos* sharedInfos) {
  auto* world = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return world ? dynamic_cast<CTutoManager*>(world->m_pTutoManager) : nullptr;
}

CTutoManager* TutoInForce(CSharedInfos* sharedInfos) {
  CTutoManager* tuto = WorldTutoManager(sharedInfos);
  return tuto && tuto->IsStepInForce() ? tuto : nullptr;
}

CTutoManager::CTutoManager(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {
  // Zero would be a valid item index, so an empty step needs these explicit markers.
  // ClearShownStep sets the same pair, and the other methods test the target object to learn
  // whether a step is in hand.
  m_Step.m_nTargetObject = OBJECT_NONE;
  m_Step.m_nTargetItem = -1;
}

CTutoManager::~CTutoManager() { Release(); }

// ---- Element ---------------------------------------------------------------------------------

i32 CTutoManager::Load() {
  // What already exists is kept, so a second Load makes only what is lacking. After a failure the
  // members made so far stay in place until Release.
  for (CExtraDimTextString** text : {&m_pStepText, &m_pSkipText, &m_pQuestionText}) {
    if (!*text && !(*text = new (std::nothrow) CExtraDimTextString(m_pSharedInfos))) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
  }
  if (!m_pCommands && !(m_pCommands = new (std::nothrow) CCommandList(m_pSharedInfos))) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  return m_pCommands->Load() < 0 ? ERR_FAILED : 0;
}

i32 CTutoManager::Release() {
  // This must come before the texts and the command list go: closing may pop a step that was
  // fading out, which runs its callback and completes the waiting commands through m_pCommands.
  CloseStep(1);
  for (CExtraDimTextString** text : {&m_pStepText, &m_pSkipText, &m_pQuestionText}) {
    if (!*text) continue;
    (*text)->Release();
    delete *text;
    *text = nullptr;
  }
  if (m_pCommands) {
    m_pCommands->Release();
    delete m_pCommands;
    m_pCommands = nullptr;
  }
  ClearShownStep();
  return 0;
}

i32 CTutoManager::Resize() {
  if (m_nState == TUTO_NONE) return 0;
  CObjectsBase* bubble = Bubble();
  // The bubble object is laid out before the texts, and a failure there stops the method before
  // any text is touched.
  if (bubble && !bubble->m_bResized && bubble->Resize() < 0) return ERR_FAILED;
  if (SetSkipText() < 0 || SetQuestionText() < 0) return ERR_FAILED;
  if (m_Step.m_nTargetObject != OBJECT_NONE && SetStepText(m_Step) < 0) return ERR_FAILED;
  return 0;
}

void CTutoManager::Update() {
  if (!m_bStepEnded) return;
  // The flag is lowered before the work because the callbacks run below may end another step.
  // Lowering it afterwards would lose that new request.
  m_bStepEnded = 0;
  if (m_bDisabled) {
    SkipAllSteps();
    CloseStep(1);
  } else {
    // The order matters: with the ended record still at the head of its list, Refresh would choose
    // it again.
    PopFirstStep();
    Refresh();
  }
}

// ---- Where the steps are -----------------------------------------------------------------------

CObjectsManager* CTutoManager::Objects() const {
  auto* world = dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld);
  return world ? world->m_pObjectsManager : nullptr;
}

CObjectsBase* CTutoManager::Bubble() const {
  CObjectsManager* objects = Objects();
  return objects ? objects->GetObject(objects->m_nTutoObject) : nullptr;
}

std::vector<CObjectsBase*> CTutoManager::ActiveObjects() const {
  // The pointers are gathered into a vector first, so callers can run callbacks and change step
  // lists without holding an iterator on the focus list.
  std::vector<CObjectsBase*> active;
  CObjectsManager* objects = Objects();
  if (!objects) return active;
  for (CObjectsBase* object : ListObjects(objects->m_listFocus, ListOrder::LastFirst)) {
    if (object->m_bShown && object->m_bScriptActive) active.push_back(object);
  }
  return active;
}

// A closed step can still be in hand while its bubble fades out. It then no longer acts on input,
// although m_Step keeps its data for the drawing and for PopFirstStep.
bool CTutoManager::IsStepInForce() const { return m_Step.m_nTargetObject != OBJECT_NONE && !m_Step.m_bClosed; }

bool CTutoManager::IsBubbleTarget(u32 objectIndex) const {
  // The range test relies on the order of TutoState: it takes in values 1 to 3 and leaves out the
  // delay (0), when the bubble has no alpha yet, and 4.
  return m_nState >= TUTO_FADING_IN && m_nState <= TUTO_FADING_OUT && m_Step.m_nTargetObject != OBJECT_NONE &&
         m_Step.m_nTargetObject == objectIndex;
}

TutoStep* CTutoManager::GetPendingStep() {
  CObjectsManager* objects = Objects();
  // The lookup goes through the pusher, which can differ from the target object when the step
  // points at another object's item.
  CObjectsBase* pusher = objects && m_Step.m_nTargetObject != OBJECT_NONE ? objects->GetObject(m_Step.m_nPusher) : nullptr;
  if (!pusher) return nullptr;
  auto* first = static_cast<TutoStep*>(pusher->m_listTutoSteps.GetFirst());
  // Only the head is compared. If another step has been put in front of the shown one, the answer
  // is null even though the record is still further down the list.
  return first && SameStep(*first, m_Step) ? first : nullptr;
}

// ---- Pushing ---------------------------------------------------------------------------------

i32 CTutoManager::PushTuto(u32 objectIndex, const char* position, const char* textName, const char* stepOptions,
                           f32 seconds, const char* item, const char* itemOptions, const char* callback, u8 wait) {
  if (m_bDisabled) return 0;
  CObjectsManager* objects = Objects();
  CObjectsBase* pusher = objects ? objects->GetObject(objectIndex) : nullptr;
  CObjectsBase* bubble = Bubble();
  // A delay that is not finite has to be refused: NaN or infinity would never count down below
  // zero in UpdateBubble, and the bubble would wait for ever.
  if (!pusher || !bubble || !std::isfinite(seconds)) return ERR_FAILED;
  TutoStep step{};
  step.m_nPusher = objectIndex;
  // The delay is kept in frame units, 30 to the second: 2.5 seconds become 75, from which
  // UpdateBubble takes the frame factor at each call. Negative delays become 0.
  step.m_fDelay = seconds * 30.0f;
  if (step.m_fDelay < 0.0f) step.m_fDelay = 0.0f;

  // Without an item the pusher is its own target, so the bubble advances when the pusher is
  // updated. An item list may move the target to another object.
  step.m_nTargetObject = objectIndex;
  step.m_nTargetItem = -1;
  if (!Empty(item)) {
    ItemListIterator it;
    ItemListBegin(&it, m_pSharedInfos, item, objectIndex);
    // Only the first entry of the list is used. An empty list, or an entry without a valid object
    // and element, fails the push before anything is allocated.
    if (it.m_bEnd || it.m_nObject < 0 || it.m_nElement < 0) return ERR_FAILED;
    step.m_nTargetObject = static_cast<u32>(it.m_nObject);
    step.m_nTargetItem = it.m_nElement;
  }

  u32 row = 0;
  while (row < bubble->m_nConstructPositionCount && !PositionNamed(bubble->m_pConstructPositions[row], position)) ++row;
  // The search stops at the first row with the name, and the row's index, not its name, is stored
  // in the step.
  if (row >= bubble->m_nConstructPositionCount) return ERR_FAILED;
  step.m_nPosition = row;

  CExtraTextManager* texts = WorldExtraTextManager(m_pSharedInfos);
  // A null text name is not looked up and ends in the same failure as an unknown one.
  const i32 text = texts && textName ? texts->FindText(textName) : -1;
  if (text < 0) return ERR_FAILED;
  step.m_nTextId = texts->GetStringIndex(static_cast<u32>(text));

  const char* cursor = stepOptions;
  for (ListToken token; ItemListNextToken(&cursor, &token);) {
    if (ListTokenIs(token, "skippable")) step.m_nStepFlags |= TUTO_SKIPPABLE;
    if (ListTokenIs(token, "exit_click_in")) step.m_nStepFlags |= TUTO_EXIT_CLICK_IN;
    if (ListTokenIs(token, "exit_click_out")) step.m_nStepFlags |= TUTO_EXIT_CLICK_OUT;
  }
  if (!Empty(itemOptions)) {
    // Item options say how the target item behaves, so they are refused when the step has no item,
    // even if the words themselves are unknown.
    if (step.m_nTargetItem < 0) return ERR_FAILED;
    static const struct {
      const char* word;
      u32 flags;
    } kItemOptions[] = {{"force_consume_item", TUTO_FORCE_CONSUME_ITEM}, {"exit_click_item", TUTO_EXIT_CLICK_ITEM},
                        {"exit_drag_item", TUTO_EXIT_DRAG_ITEM},       {"exit_drop_item", TUTO_EXIT_DROP_ITEM},
                        {"arrow_item", TUTO_ARROW_ITEM}};
    cursor = itemOptions;
    for (ListToken token; ItemListNextToken(&cursor, &token);) {
      for (const auto& option : kItemOptions) {
        if (ListTokenIs(token, option.word)) step.m_nItemFlags |= option.flags;
      }
    }
  }

  // The text name is always kept, so that popTuto finds the step by it.
  auto* record = static_cast<TutoStep*>(UTILS_CALLOC(1, sizeof(TutoStep)));
  // Everything that can be refused has been checked on the local step by now, so the only failures
  // left are those of memory, and they share one clean-up below.
  bool ok = record != nullptr;
  if (record) {
    *record = step;
    record->m_szTextName = Duplicate(textName, &ok);
    record->m_szCallback = Empty(callback) ? nullptr : Duplicate(callback, &ok);
  }
  // The record joins the list only if both string copies succeeded. Once added it belongs to the
  // list; before that a failure frees it here.
  const bool added = ok && (wait ? pusher->m_listTutoSteps.AddHead(record, false) : pusher->m_listTutoSteps.AddTail(record, false)) == 0;
  if (!added) {
    FreeTutoStep(record);
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_FAILED;
  }
  // A step added to the tail behind the pusher's own shown step cannot change the choice. A head
  // insertion, an idle bubble or a step shown for another object can. The answer of Refresh is
  // ignored, because a step that cannot show yet has still been pushed.
  if (wait || m_nState == TUTO_NONE || m_Step.m_nPusher != objectIndex) Refresh();
  return 0;
}

// ---- Choosing ----------------------------------------------------------------------------------

bool CTutoManager::IsReady(TutoStep* step) {
  // Steps without an item, or whose options set no item rule, have nothing to wait for.
  if (step->m_nTargetItem < 0 || !(step->m_nItemFlags & TUTO_ITEM_RULE)) return true;
  CObjectsManager* objects = Objects();
  CObjectsBase* target = objects->GetObject(step->m_nTargetObject);
  // A step saved against other object files names an item that is not there: it never shows.
  if (!target || !target->m_pElements || static_cast<u32>(step->m_nTargetItem) >= target->m_nElementCount) return false;
  ElementInfo* e = target->GetElement(static_cast<u32>(step->m_nTargetItem));
  const u32 state = e->m_nState;
  const bool usable = !(state & ITEM_CONSUMED);
  bool ready = true;
  // A click or drag exit needs an unconsumed item that can be clicked, dragged or rotated; a drop
  // exit needs an unconsumed drop target. With both kinds set, only the first test counts.
  if (HasTutoFlags(step->m_nItemFlags, TUTO_EXIT_CLICK_ITEM) || HasTutoFlags(step->m_nItemFlags, TUTO_EXIT_DRAG_ITEM)) {
    ready = usable && (state & (ITEM_CLICKABLE | ITEM_DRAGGABLE | ITEM_ROTATABLE));
  } else if (HasTutoFlags(step->m_nItemFlags, TUTO_EXIT_DROP_ITEM)) {
    ready = usable && (state & ITEM_DROP_TARGET);
  }
  // The mark is set here but not taken off when the item becomes usable; FinishStep clears it when
  // the step goes.
  if (!ready) e->m_nState |= ITEM_TUTO_WAITING;
  return ready;
}

i32 CTutoManager::Refresh() {
  for (CObjectsBase* object : ActiveObjects()) {
    if (object->m_bCovered) continue;
    // If the first step is not ready, the object is passed over, later steps included, and the
    // next object gets its turn. Steps of one object thus never overtake each other.
    auto* first = static_cast<TutoStep*>(object->m_listTutoSteps.GetFirst());
    if (!first || !IsReady(first)) continue;
    // The step already on show stays as it is: choosing it again would start its delay anew.
    if (IsStepInForce() && m_nState != TUTO_NONE && SameStep(*first, m_Step)) return 0;
    // The first ready step decides: if showing it fails, the failure is returned and no further
    // object is tried.
    return ShowStep(*first);
  }
  // Nothing to show: a bubble still in hand (its step no longer ready) goes, its record stays
  // for the next refresh.
  if (m_nState != TUTO_NONE) CloseStep(0);
  // After a normal ending m_Step may still hold the old copy with state 4. Marking it closed keeps
  // IsStepInForce false.
  m_Step.m_bClosed = 1;
  m_bQuestion = 0;
  // Running out of steps switches the tutorial back on, so PushTuto accepts steps again.
  m_bDisabled = 0;
  return ERR_FAILED;
}

i32 CTutoManager::ShowStep(const TutoStep& step) {
  // The layout works from the passed record because m_Step still holds the previous step at this
  // point; it is replaced only after the texts have been laid out.
  if (SetStepText(step) < 0) {
    m_Step.m_bClosed = 1;
    return ERR_FAILED;
  }
  if (SetSkipText() < 0 || SetQuestionText() < 0) return ERR_FAILED;
  FadeBubbleIn();
  if (!CopyShownStep(step)) return ERR_FAILED;
  // This overrides the state FadeBubbleIn has just set: a new step begins with its delay, even
  // when the previous bubble was still partly visible.
  m_nState = TUTO_DELAY;
  m_fValue = step.m_fDelay;
  return 0;
}

bool CTutoManager::CopyShownStep(const TutoStep& step) {
  // The old strings are freed first, so the argument must not be m_Step itself; Refresh passes a
  // record from a list.
  ClearShownStep();
  bool ok = true;
  // The plain copy briefly shares the record's string pointers. The next two lines replace them,
  // with null if a copy fails, so clearing m_Step never frees strings owned by the list.
  m_Step = step;
  m_Step.m_szTextName = Duplicate(step.m_szTextName, &ok);
  m_Step.m_szCallback = Duplicate(step.m_szCallback, &ok);
  if (ok) return true;
  ClearShownStep();
  return false;
}

void CTutoManager::ClearShownStep() {
  UTILS_FREE(m_Step.m_szTextName);
  UTILS_FREE(m_Step.m_szCallback);
  m_Step = TutoStep{};
  m_Step.m_nTargetObject = OBJECT_NONE;
  m_Step.m_nTargetItem = -1;
}

// ---- Timing ----------------------------------------------------------------------------------

f32 CTutoManager::FadeSpeed() const {
  auto* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  return world && world->m_pScreenshot ? world->m_pScreenshot->m_fFadeSpeed : SCREENSHOT_DEFAULT_FADE_SPEED;
}

void CTutoManager::UpdateBubble(u32 objectIndex) {
  // Called for any object, but only the target of the step in hand moves the bubble on, so its
  // timing stands still while that object is not updated.
  if (m_nState == TUTO_NONE || m_Step.m_nTargetObject == OBJECT_NONE || m_Step.m_nTargetObject != objectIndex) return;
  const f32 f = static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  const f32 v = FadeSpeed();
  switch (m_nState) {
    case TUTO_DELAY:
      m_fValue -= f;
      // The limits are strict: a delay of 75 at a frame factor of 1 reaches 0 on the 75th call and
      // starts the fade on the 76th.
      if (m_fValue < 0.0f) {
        m_nState = TUTO_FADING_IN;
        m_fValue = 0.0f;
      }
      break;
    case TUTO_FADING_IN:
      // With a speed of 0.25 and a factor of 1 the alpha runs 0.25, 0.5, 0.75, 1, and the fifth
      // call passes 1, clamps it and changes the state.
      m_fValue += v * f;
      if (m_fValue > 1.0f) {
        m_nState = TUTO_SHOWN;
        m_fValue = 1.0f;
      }
      break;
    case TUTO_SHOWN:
      break;
    // State 4 has returned above, so this is the fade-out.
    default:
      m_fValue -= v * f;
      if (m_fValue < 0.0f) {
        m_fValue = 0.0f;
        m_nState = TUTO_NONE;
        // Only a flag is raised here: removing the record and running its callback wait for
        // Update, outside the target object's own update.
        m_bStepEnded = 1;
      }
      break;
  }
  ApplyBubbleAlpha();
}

void CTutoManager::ApplyBubbleAlpha() {
  CObjectsBase* bubble = Bubble();
  if (!bubble) return;
  // During the delay m_fValue counts frame units, so a value such as 75 must not reach the alpha.
  if (m_nState == TUTO_DELAY) {
    bubble->m_fAlpha = 0.0f;
  } else if (m_nState == TUTO_SHOWN) {
    bubble->m_fAlpha = 1.0f;
  } else {
    bubble->m_fAlpha = m_fValue;
  }
}

void CTutoManager::FadeBubbleIn() {
  // The value is kept when a fade-out is reversed: a bubble at 0.4 brightens from 0.4 instead of
  // jumping to 0.
  if (m_nState == TUTO_FADING_OUT) {
    m_nState = TUTO_FADING_IN;
  } else if (m_nState == TUTO_NONE) {
    m_nState = TUTO_FADING_IN;
    m_fValue = 0.0f;
  }
}

// ---- Ending ----------------------------------------------------------------------------------

i32 CTutoManager::CloseCurrent() {
  // m_Step is a copy, so the record in the pusher's list has to be marked as well.
  if (TutoStep* record = GetPendingStep()) record->m_bClosed = 1;
  m_Step.m_bClosed = 1;
  switch (m_nState) {
    case TUTO_DELAY:
      // Nothing is visible yet, so there is no fade to wait for and Update can move on at its next
      // call.
      m_nState = TUTO_NONE;
      m_fValue = 0.0f;
      m_bStepEnded = 1;
      break;
    case TUTO_FADING_IN:
      // The value reached so far is kept, so a bubble closed at 0.4 fades out from 0.4.
      m_nState = TUTO_FADING_OUT;
      break;
    case TUTO_SHOWN:
      m_nState = TUTO_FADING_OUT;
      m_fValue = 1.0f;
      break;
    // Closing again during the fade-out, or without a bubble, changes neither the state nor the
    // end flag.
    default:
      break;
  }
  return 0;
}

i32 CTutoManager::RemoveStep(CObjectsBase* object, TutoStep* step) {
  // FindNode makes the record the list's current one, which RemoveCurrent then takes out. The
  // record is freed by FinishStep, so callers must not use it afterwards.
  if (object->m_listTutoSteps.FindNode(step)) object->m_listTutoSteps.RemoveCurrent();
  return FinishStep(step);
}

i32 CTutoManager::FinishStep(TutoStep* step) {
  i32 result = 0;
  CObjectsManager* objects = Objects();
  if (!Empty(step->m_szCallback)) {
    // If the pusher no longer exists the callback is left out, but the mark and the record are
    // still cleaned up.
    if (CObjectsBase* pusher = objects ? objects->GetObject(step->m_nPusher) : nullptr) {
      ScriptWord args[1] = {ScriptWordFromString(step->m_szTextName ? step->m_szTextName : "")};
      result = pusher->CallScriptFunction(step->m_szCallback, TUTO_CALLBACK_CONTEXT, 1, args, TUTO_CALLBACK_TYPE_WORD);
    }
  }
  // The step's own item is no longer waited for.
  if (step->m_nTargetItem >= 0) {
    CObjectsBase* target = objects ? objects->GetObject(step->m_nTargetObject) : nullptr;
    // The index is checked against the object's present items, since a stored step may name one
    // that is not there.
    if (target && target->m_pElements && static_cast<u32>(step->m_nTargetItem) < target->m_nElementCount)
      target->GetElement(static_cast<u32>(step->m_nTargetItem))->m_nState &= ~ITEM_TUTO_WAITING;
  }
  // The record goes last: the callback and the clearing of the mark above both read from it.
  FreeTutoStep(step);
  return result;
}

i32 CTutoManager::PopFirstStep() {
  CObjectsManager* objects = Objects();
  CObjectsBase* pusher = objects && m_Step.m_nTargetObject != OBJECT_NONE ? objects->GetObject(m_Step.m_nPusher) : nullptr;
  TutoStep* record = GetPendingStep();
  if (!record && m_Step.m_nTargetObject == OBJECT_NONE) return ERR_FAILED;
  // A record can only have been found through the same pusher lookup, so pusher is not null here.
  if (record) RemoveStep(pusher, record);
  // The shown step has ended (also when its record had already gone): the scripts waiting in
  // _pushTuto go on.
  if (m_pCommands) m_pCommands->CompleteAll(0, 0, 0);
  return 0;
}

i32 CTutoManager::SkipAllSteps() {
  m_Step.m_bClosed = 1;
  std::vector<CObjectsBase*> active = ActiveObjects();
  // This runs against the order in which steps are chosen, starting with the object Refresh would
  // look at last. Steps of inactive objects stay in their lists.
  for (auto it = active.rbegin(); it != active.rend(); ++it) {
    CObjectsBase* object = *it;
      while (auto* step = static_cast<TutoStep*>(object->m_listTutoSteps.GetFirst())) RemoveStep(object, step);
  }
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  // The script hears of it only after the lists of the active objects have been emptied and their
  // callbacks run.
  if (ex && ex->m_pScriptManager) ex->m_pScriptManager->OnDisableTutorial();
  if (m_pCommands) m_pCommands->CompleteAll(0, 0, 0);
  return 0;
}

void CTutoManager::CloseStep(u8 pop) {
  // A closed step that is fading out has already been completed, so cutting the fade short must
  // still remove it. In other states the record stays in its list and can be shown again. This
  // comes before ClearShownStep, because PopFirstStep finds the record through m_Step.
  if (pop && m_Step.m_bClosed && m_Step.m_nTargetObject != OBJECT_NONE && m_nState == TUTO_FADING_OUT) PopFirstStep();
  m_nState = TUTO_NONE;
  m_fValue = 0.0f;
  if (m_pStepText) m_pStepText->Release();
  ClearShownStep();
}

i32 CTutoManager::PopTuto(u32 objectIndex, const char* textName) {
  CObjectsManager* objects = Objects();
  CObjectsBase* object = objects ? objects->GetObject(objectIndex) : nullptr;
  if (!object || object->m_listTutoSteps.IsEmpty()) return 0;
  // Only the first character is tested, so "*" and "*abc" both mean all steps.
  const bool all = Empty(textName) || textName[0] == '*';
  // The steps leave the list before any callback runs: a callback may push or pop steps itself.
  std::vector<TutoStep*> doomed;
  for (void* item = object->m_listTutoSteps.GetFirst(); item;) {
    auto* step = static_cast<TutoStep*>(item);
    if (all || (step->m_szTextName && std::strcmp(step->m_szTextName, textName) == 0)) {
      doomed.push_back(step);
      // RemoveCurrent already hands back the following item, so GetNext is called only for a step
      // that stays; calling both would pass one over.
      item = object->m_listTutoSteps.RemoveCurrent();
    } else {
      item = object->m_listTutoSteps.GetNext();
    }
  }
  // The shown step stays on show; with its record gone, ending it removes nothing more.
  i32 result = 0;
  for (TutoStep* step : doomed) result = FinishStep(step);
  return result;
}

i32 CTutoManager::AddCommand(const CommandHandle* handle) {
  if (!m_pCommands || !handle) return ERR_FAILED;
  return m_pCommands->Add(*handle);
}
