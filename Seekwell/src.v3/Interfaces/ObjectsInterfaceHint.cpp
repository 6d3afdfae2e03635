#include "Interfaces/ObjectsInterfaceHint.h"

#include <cmath>
#include <cstring>

#include "Kest/ScriptInterpreter.h"
#include "Kest/ScriptStatus.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/ManagerState.h"
#include "Managers/ObjectiveManager.h"
#include "Managers/Particules.h"
#include "Managers/PopupManager.h"
#include "Managers/SurroundManager.h"
#include "Managers/TutoManager.h"
#include "Objects/ItemFunctionSupport.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kNoHint = 0xFFFFFFFFu;

// The shortest phase of the effect: one frame unit. A time of 0 or below (or not a number)
// would give an infinite or negative rate, and a negative rate never ends the effect.
constexpr f32 kShortestSeconds = 1.0f / 30.0f;
// The sparkles circle the item for this long.
constexpr f32 kBurstSeconds = 3.0f;

// The rate per frame unit of a phase of that many seconds.
f32 PhaseRate(CUtilsParameters* app, const wchar* key, f32 seconds) {
  if (app) seconds = app->GetFloat(u"HINT", key, seconds);
  if (!(seconds >= kShortestSeconds)) seconds = kShortestSeconds;
  return 1.0f / (seconds * 30.0f);
}

// The items the hint may show: hintable and clickable, draggable or rotatable, not consumed.
bool IsHintable(const ElementInfo* e) { return (e->m_nState & ITEM_MARKED) && IsElementInteractive(e); }

// An element index read from a save: -1 or one of the object's elements.
bool IsElementOrNone(i32 element, u32 count) { return element == -1 || (element >= 0 && static_cast<u32>(element) < count); }

}  // namespace

CObjectsInterfaceHint::CObjectsInterfaceHint(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsInterface(sharedInfos, objectIndex, constructId) {
  m_nType = 263;
}

i32 CObjectsInterfaceHint::Load() {
  if (CObjectsInterface::Load() < 0) return ERR_FAILED;
  CUtilsParameters* app = m_pSharedInfos->m_pParametersApp;
  m_fFadeInRate = PhaseRate(app, u"HINT_FADE_IN_TIME_SEC", 1.0f);
  m_fShownRate = PhaseRate(app, u"HINT_RENDERING_TIME_SEC", 3.0f);
  m_fFadeOutRate = PhaseRate(app, u"HINT_FADE_OUT_TIME_SEC", 1.0f);
  return 0;
}

i32 CObjectsInterfaceHint::Release() {
  m_strTestFunction.clear();
  m_strHintPopup.clear();
  return CObjectsInterface::Release();
}

i32 CObjectsInterfaceHint::CheckParameters() { return m_nHintButton != -1 ? 0 : ERR_FAILED; }

const char* CObjectsInterfaceHint::GetExtraTextName() {
  return m_strHintPopup.empty() ? nullptr : m_strHintPopup.c_str();
}

i32 CObjectsInterfaceHint::LoadEventsFromParam(const char* key, const char* value) {
  if (!key) return ERR_FAILED;
  if (!value) value = "";
  if (UtilsStrEqualA(key, "hint_click_test") == 0) {
    m_strTestFunction = value;
    return SCRIPT_DONE;
  }
  i32* slot = UtilsStrEqualA(key, "hint_click") == 0    ? &m_nHintButton
              : UtilsStrEqualA(key, "help_click") == 0  ? &m_nHelpButton
              : UtilsStrEqualA(key, "hint_effect") == 0 ? &m_nHintEffect
                                                        : nullptr;
  if (!slot) return ERR_FAILED;
  const i32 element = FindItemByName(value);
  if (element < 0) return ERR_FAILED;
  *slot = element;
  return SCRIPT_DONE;
}

i32 CObjectsInterfaceHint::SetHintPopup(const char* name) {
  CExtraTextManager* texts = WorldExtraTextManager(m_pSharedInfos);
  if (!name || !texts || texts->FindText(name) < 0) return ERR_FAILED;
  m_strHintPopup = name;
  return 0;
}

// ---- The click ---------------------------------------------------------------------------------

i32 CObjectsInterfaceHint::OnClick(f32 x, f32 y, u8 flag) {
  PickRecord pick{m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  if (PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) < 0) return ERR_FAILED;
  if (HitTestPick(m_pSharedInfos->m_fMouseDownX, m_pSharedInfos->m_fMouseDownY, &pick) < 0) return 0;
  const i32 element = static_cast<i32>(pick.m_nElement);
  const bool onHint = element == m_nHintButton;
  const bool onHelp = m_nHelpButton != -1 && element == m_nHelpButton;
  if (!onHint && !onHelp) return CObjectsBase::OnClick(x, y, flag) < 0 ? ERR_FAILED : 0;

  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  CObjectsBase* level = objects ? objects->m_pCurrentLevel : nullptr;
  const u32 room = level ? level->m_nElementCount : 0;
  UtilsBuffer<u32> candidates(room ? static_cast<u32*>(UTILS_ALLOC(room * sizeof(u32))) : nullptr);
  if (room && !candidates) return ReportOutOfMemory(m_pSharedInfos);
  const u32 count = room ? ListCandidates(level, candidates.get()) : 0;

  if (count > 0) {
    // Items are left: only the hint button gives a hint.
    if (onHint) {
      const i32 test = RunHintTest();
      if (test < 0) return ERR_FAILED;
      if (test > 0) return 0;
      const u32 j = UtilsRandomBelow(m_pSharedInfos, count);
      ShowHint(level, candidates.get()[j]);
      PlayHintSound();
      if (objects) objects->ResetZoom();
    }
  } else {
    // Nothing is left: the help button, or the hint button without one, opens the popup.
    const bool onPopupButton = m_nHelpButton != -1 ? onHelp : onHint;
    if (onPopupButton) {
      const i32 test = RunHintTest();
      if (test < 0) return ERR_FAILED;
      if (test > 0) return 0;
      PlayHintSound();
      ShowHelpPopup();
    }
  }
  CloseTutoStep();
  return 0;
}

u32 CObjectsInterfaceHint::ListCandidates(CObjectsBase* level, u32* out) {
  if (!level->m_pElements) return 0;
  u32 count = 0;
  for (u32 i = 0; i < level->m_nElementCount; ++i) {
    if (IsHintable(level->GetElement(i))) out[count++] = i;
  }
  return count;
}

i32 CObjectsInterfaceHint::RunHintTest() {
  if (m_strTestFunction.empty()) return 0;
  // A copy: the function may name another test function while it runs.
  const std::string function = m_strTestFunction;
  // The function leaves its answer in the one integer word (its result).
  ScriptWord answer[1] = {0};
  const i32 status = CallScriptFunction(function.c_str(), HINT_TEST_CONTEXT, 1, answer, ScriptTypes(SCRIPT_TYPE_ULONG));
  if (status < 0 && status != SCRIPT_SUSPEND) return ERR_FAILED;
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (answer[0] != 0 || (ex && ex->m_bDebugMode)) return 0;
  if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayNullClickSound();
  return 1;
}

void CObjectsInterfaceHint::ShowHint(CObjectsBase* level, u32 element) {
  m_nHintedObject = level->m_nIndex;
  m_nHintedElement = element;
  if (m_nHintEffect >= 0 && static_cast<u32>(m_nHintEffect) < m_nElementCount) {
    ElementInfo* effect = GetElement(static_cast<u32>(m_nHintEffect));
    switch (m_nEffectState) {
      case HINT_EFFECT_IDLE:
        effect->m_fAlpha = 0.0f;
        effect->m_nState &= ~ITEM_HIDDEN;
        m_nEffectState = HINT_EFFECT_FADING_IN;
        m_fEffectTime = 0.0f;
        break;
      case HINT_EFFECT_SHOWN:
        m_fEffectTime = 0.0f;  // the whole shown period again
        break;
      case HINT_EFFECT_FADING_OUT:
        m_nEffectState = HINT_EFFECT_FADING_IN;  // back in from the alpha it has
        break;
      default:
        break;
    }
    return;
  }
  CParticules* particles = WorldParticules(m_pSharedInfos);
  if (!particles) return;
  ElementInfo* item = level->GetElement(element);
  // The sparkles circle the item's first point; an item without points has them circle the
  // middle of its rectangle. Both are in the item's own space, which its matrix places.
  vec3 centre{(item->m_rcDesign[0] + item->m_rcDesign[2]) * 0.5f, (item->m_rcDesign[1] + item->m_rcDesign[3]) * 0.5f,
              0.0f};
  if (item->m_pSubRects && item->m_nSubRectCount > 0) {
    const u32* point = item->m_pSubRects[0].m_anValues;  // {word, x, y, z}
    std::memcpy(&centre.x, &point[1], 4);
    std::memcpy(&centre.y, &point[2], 4);
    std::memcpy(&centre.z, &point[3], 4);
  }
  particles->AddParticuleBurst(&centre, item->m_mFinal, kBurstSeconds, 0xFFFFFFFFu);
}

void CObjectsInterfaceHint::PlayHintSound() {
  CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos);
  if (!sounds) return;
  const u32 clickSound = m_nHintButton >= 0 && static_cast<u32>(m_nHintButton) < m_nElementCount
                             ? GetElement(static_cast<u32>(m_nHintButton))->m_nClickSound
                             : 0;
  if (clickSound != 0) {
    sounds->PlayItemClickSound(m_nIndex, clickSound);
  } else {
    sounds->PlayDefaultClickSound();
  }
}

void CObjectsInterfaceHint::ShowHelpPopup() {
  CPopupManager* popups = WorldPopupManager(m_pSharedInfos);
  if (!popups) return;
  if (!m_strHintPopup.empty()) {
    popups->ShowPopupTextByName(m_strHintPopup.c_str());
    return;
  }
  CObjectiveManager* objectives = WorldObjectiveManager(m_pSharedInfos);
  if (objectives) popups->ShowPopupText(objectives->GetCurrentObjective());
}

void CObjectsInterfaceHint::CloseTutoStep() {
  // The step that points at the hint button ends with the click, unless it is closing already.
  CTutoManager* tuto = TutoInForce(m_pSharedInfos);
  if (tuto && tuto->GetShownStep().m_nTargetObject == m_nIndex) tuto->CloseCurrent();
}

// ---- The effect ----------------------------------------------------------------------------------

void CObjectsInterfaceHint::EndEffect() {
  if (m_nHintEffect >= 0 && static_cast<u32>(m_nHintEffect) < m_nElementCount) {
    ElementInfo* effect = GetElement(static_cast<u32>(m_nHintEffect));
    effect->m_fAlpha = 0.0f;
    effect->m_nState |= ITEM_HIDDEN;
  }
  m_nEffectState = HINT_EFFECT_IDLE;
  m_fEffectTime = 0.0f;
}

CObjectsBase* CObjectsInterfaceHint::HintedLevel() {
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  if (!objects || m_nHintedObject == kNoHint) return nullptr;
  CObjectsBase* hinted = objects->GetObject(m_nHintedObject);
  if (!hinted || hinted != objects->m_pCurrentLevel || !hinted->m_bModelLoaded) return nullptr;
  return m_nHintedElement < hinted->m_nElementCount ? hinted : nullptr;
}

void CObjectsInterfaceHint::Update() {
  CObjectsBase::Update();
  if (m_nHintEffect < 0 || static_cast<u32>(m_nHintEffect) >= m_nElementCount || m_nEffectState == HINT_EFFECT_IDLE) {
    return;
  }
  // The hinted item belongs to the level of the click: once another level is current, or that
  // level's model is gone, there is nothing to show it on.
  if (!HintedLevel()) {
    EndEffect();
    return;
  }
  ElementInfo* effect = GetElement(static_cast<u32>(m_nHintEffect));
  const f32 step = static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  switch (m_nEffectState) {
    case HINT_EFFECT_FADING_IN:
      effect->m_fAlpha = m_fEffectTime;
      m_fEffectTime += step * m_fFadeInRate;
      if (m_fEffectTime > 1.0f) m_nEffectState = HINT_EFFECT_SHOWN, m_fEffectTime = 0.0f;
      break;
    case HINT_EFFECT_SHOWN:
      effect->m_fAlpha = 1.0f;
      m_fEffectTime += step * m_fShownRate;
      if (m_fEffectTime > 1.0f) m_nEffectState = HINT_EFFECT_FADING_OUT, m_fEffectTime = 1.0f;
      break;
    case HINT_EFFECT_FADING_OUT:
      effect->m_fAlpha = m_fEffectTime;
      m_fEffectTime -= step * m_fFadeOutRate;
      if (m_fEffectTime < 0.0f) EndEffect();
      break;
    default:
      break;
  }
}

i32 CObjectsInterfaceHint::UpdateElementMatrix(u32 item, f32 alpha, bool force) {
  if (m_nHintEffect < 0 || item != static_cast<u32>(m_nHintEffect)) {
    return MapResult(CObjectsBase::UpdateElementMatrix(item, alpha, force));
  }
  CObjectsBase* hinted = m_nEffectState != HINT_EFFECT_IDLE ? HintedLevel() : nullptr;
  if (!hinted || item >= m_nElementCount) {
    if (item < m_nElementCount) GetElement(item)->m_nDrawState = 2;
    return ERR_FAILED;
  }
  // The effect is laid out at its own origin and then placed where the item is drawn.
  const vec3 origin{0.0f, 0.0f, 0.0f};
  SetElementWorldPosition(item, &origin);
  ElementInfo* effect = GetElement(item);
  const i32 result = CObjectsBase::UpdateElementMatrix(item, effect->m_fAlpha, force);
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  const ElementInfo* target = hinted->GetElement(m_nHintedElement);
  f32 local[16];
  math->Multiply(local, effect->m_mLocal, target->m_mLocal);
  std::memcpy(effect->m_mLocal, local, sizeof(local));
  math->Multiply(effect->m_mFinal, effect->m_mLocal, hinted->GetElementViewMatrix(m_nHintedElement));
  return MapResult(result);
}

// ---- Saved state ---------------------------------------------------------------------------------

i32 CObjectsInterfaceHint::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CObjectsInterface::SaveStateEx(tree, chunk) < 0 || !chunk) return ERR_FAILED;
  const char* test = m_strTestFunction.empty() ? nullptr : m_strTestFunction.c_str();
  const char* popup = m_strHintPopup.empty() ? nullptr : m_strHintPopup.c_str();
  const bool written = chunk->Write(&m_nEffectState, 4, 1) && chunk->Write(&m_fEffectTime, 4, 1) &&
                       chunk->Write(&m_nHelpButton, 4, 1) && chunk->Write(&m_nHintButton, 4, 1) &&
                       chunk->Write(&m_nHintEffect, 4, 1) && chunk->WriteStringA(test, true) &&
                       chunk->WriteStringA(popup, true) && chunk->Write(&m_nHintedObject, 4, 1) &&
                       chunk->Write(&m_nHintedElement, 4, 1);
  return written ? 0 : ERR_FAILED;
}

i32 CObjectsInterfaceHint::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  u32 state = 0, hintedObject = 0, hintedElement = 0;
  f32 time = 0.0f;
  i32 help = 0, hint = 0, effect = 0;
  char* test = nullptr;
  char* popup = nullptr;
  const bool read = chunk->Read(&state, 4, 1) && chunk->Read(&time, 4, 1) && chunk->Read(&help, 4, 1) &&
                    chunk->Read(&hint, 4, 1) && chunk->Read(&effect, 4, 1) && chunk->ReadStringA(&test, true) &&
                    chunk->ReadStringA(&popup, true) && chunk->Read(&hintedObject, 4, 1) &&
                    chunk->Read(&hintedElement, 4, 1);
  UtilsBuffer<char> ownedTest(test), ownedPopup(popup);
  if (!read) return ERR_FAILED;
  // The effect's time runs from 0 to 1 in every phase; anything else (not a number) would keep
  // the effect on screen for good.
  if (state > HINT_EFFECT_FADING_OUT || !(time >= 0.0f && time <= 1.0f)) return ERR_FAILED;
  if (!IsElementOrNone(help, m_nElementCount) || !IsElementOrNone(hint, m_nElementCount) ||
      !IsElementOrNone(effect, m_nElementCount)) {
    return ERR_FAILED;
  }
  // The hinted item: none, or an item of one of the objects (checked when the objects are
  // there; a save checked alone has none).
  if (hintedObject == kNoHint) {
    if (hintedElement != kNoHint) return ERR_FAILED;
  } else if (CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos)) {
    CObjectsBase* hinted = objects->GetObject(hintedObject);
    if (!hinted || hintedElement >= hinted->m_nElementCount) return ERR_FAILED;
  }
  m_nEffectState = state;
  m_fEffectTime = time;
  m_nHelpButton = help;
  m_nHintButton = hint;
  m_nHintEffect = effect;
  m_strTestFunction = test ? test : "";
  m_strHintPopup = popup ? popup : "";
  m_nHintedObject = hintedObject;
  m_nHintedElement = hintedElement;
  return 0;
}
