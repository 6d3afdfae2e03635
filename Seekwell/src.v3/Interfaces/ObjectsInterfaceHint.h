// CObjectsInterfaceHint: the hint button of a scene (type 263). A click on its hint button picks
// one item of the current level that the player can still use and shows where it is: its
// effect element fades in over the item, stays and fades out, or, without an effect element, a
// burst of sparkles circles the item. When no item is left the button (or a separate help
// button) opens a popup instead: the text named by the script function "setHintPopup", or the
// current objective. An optional script function of the hint object may refuse a hint.
#pragma once

#include <string>

#include "Interfaces/ObjectsInterface.h"

// The phases of the effect shown over the hinted item.
enum HintEffectState : u32 {
  HINT_EFFECT_IDLE = 0,
  HINT_EFFECT_FADING_IN = 1,
  HINT_EFFECT_SHOWN = 2,
  HINT_EFFECT_FADING_OUT = 3,
};

// The call context of the test function (the object's own script).
constexpr u32 HINT_TEST_CONTEXT = 0x0FFFFFDF;

class CObjectsInterfaceHint : public CObjectsInterface {
 public:
  CObjectsInterfaceHint(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);

  // The base load, then the three times of section "HINT" as rates per frame unit. ERR_FAILED
  // when the base fails.
  i32 Load() override;
  // Drops the test function and the popup name, then the base release.
  i32 Release() override;
  // ERR_FAILED while the hint button is unset, else 0.
  i32 CheckParameters() override;
  // The popup name (null when none): the world's debug display shows it.
  const char* GetExtraTextName() override;
  // "hint_click", "help_click", "hint_effect" (element names) and "hint_click_test" (a script
  // function of this object): SCRIPT_DONE. An element the object lacks or any other key:
  // ERR_FAILED, nothing changed.
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // The popup shown when nothing is left to hint: an extra text of that name. ERR_FAILED for a
  // name the extra-text manager does not know (the old name is kept), else 0.
  virtual i32 SetHintPopup(const char* name);

  // A click on the hint or help button (other elements go to the game object's click). 0 when
  // taken; ERR_FAILED for no element under the pointer or a test function that fails;
  // ERR_OUT_OF_MEMORY (also the world's last error) when the candidates cannot be listed.
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  // The base update, then the effect's timeline.
  void Update() override;
  // The effect element is drawn only while the effect runs, carried onto the hinted item;
  // every other element is the game object's. 0 or ERR_FAILED.
  i32 UpdateElementMatrix(u32 item, f32 alpha, bool force) override;

  // Effect state, effect time, the three buttons, the test function and popup name (inverted
  // string records), the hinted object and element. Every value is checked against this object
  // and the objects manager before anything changes: ERR_FAILED for a short or damaged state.
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  // ---- The steps of a click ----
  // The level's items the hint may show (hintable, interactive), in item order, into out (room
  // for every item of the level). The count.
  static u32 ListCandidates(CObjectsBase* level, u32* out);
  // Runs the test function when one is set: 0 to go on; 1 when it refused the hint (answer 0,
  // debug mode off; the null click sound has played); ERR_FAILED when the call failed.
  i32 RunHintTest();
  // Shows that item of the level: the effect starts (or goes on) over it, or sparkles circle it.
  void ShowHint(CObjectsBase* level, u32 element);
  // The hint button's own click sound, else the default click sound.
  void PlayHintSound();
  // The named popup, else the current objective.
  void ShowHelpPopup();

  // ---- The effect ----
  // Ends the effect: the effect element hidden and transparent, state idle.
  void EndEffect();
  // The hinted object when it is the current level and its model is loaded, else null.
  CObjectsBase* HintedLevel();

  u32 m_nEffectState = HINT_EFFECT_IDLE;
  f32 m_fEffectTime = 0.0f;  // 0..1 within the current state
  f32 m_fFadeInRate = 0.0f;  // per frame unit: 1 / (seconds x 30)
  f32 m_fShownRate = 0.0f;
  f32 m_fFadeOutRate = 0.0f;
  i32 m_nHelpButton = -1;
  i32 m_nHintButton = -1;
  i32 m_nHintEffect = -1;
  std::string m_strTestFunction;  // empty: none
  u32 m_nHintedObject = 0xFFFFFFFFu;
  u32 m_nHintedElement = 0xFFFFFFFFu;
  std::string m_strHintPopup;  // empty: none

 private:
  // Closes the tutorial's shown step when it belongs to this object and is not closing yet.
  void CloseTutoStep();
};
