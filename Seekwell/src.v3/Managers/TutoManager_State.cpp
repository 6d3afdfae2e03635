// CTutoManager: profile chunk 210000. The steps themselves are saved by the objects that pushed
// them; the chunk holds the bubble's state, its three texts, the shown step and the scripts
// waiting in _pushTuto.
#include <cmath>

#include "Interfaces/ObjectsInterfaceTuto.h"
#include "Managers/CommandList.h"
#include "Managers/TutoManager.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

namespace {

// The level strings of the world's table; false when the world has no table (nothing to check
// a text id against: a missing string shows as such).
bool LevelStringCount(CSharedInfos* s, u32* count) {
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  const CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  CStringsRaw* table = strings ? strings->m_pStrings : nullptr;
  if (!table) return false;
  const u32 all = table->GetCount();
  *count = strings->m_nCommonsCount <= all ? all - strings->m_nCommonsCount : all;
  return true;
}

}  // namespace

i32 CTutoManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!chunk || !m_pStepText || !m_pSkipText || !m_pQuestionText || !m_pCommands) return ERR_FAILED;
  // A question is not kept: the player is asked again, or not, once the game resumes.
  if (m_bQuestion) {
    m_bQuestion = 0;
    m_bDisabled = 0;
    CloseStep(1);
    Refresh();
  }
  const u8 closed = m_Step.m_bClosed;
  if (!chunk->Write(&m_bDisabled, 1, 1) || !chunk->Write(&m_nState, 4, 1) || !chunk->Write(&m_fValue, 4, 1))
    return ERR_FAILED;
  for (CExtraDimTextString* text : {m_pStepText, m_pSkipText, m_pQuestionText}) {
    if (text->SaveToStream(tree, chunk) < 0) return ERR_FAILED;
  }
  if (!WriteTutoStep(chunk, m_Step) || !chunk->Write(&closed, 1, 1)) return ERR_FAILED;
  return m_pCommands->SaveState(tree, chunk) < 0 ? ERR_FAILED : 0;
}

i32 CTutoManager::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk || Release() < 0 || Load() < 0) return ERR_FAILED;
  u8 disabled = 0, closed = 0;
  u32 state = 0;
  f32 value = 0.0f;
  TutoStep step{};
  bool read = chunk->Read(&disabled, 1, 1) && chunk->Read(&state, 4, 1) && chunk->Read(&value, 4, 1);
  for (CExtraDimTextString* text : {m_pStepText, m_pSkipText, m_pQuestionText}) {
    read = read && text->LoadFromStream(chunk) >= 0;
  }
  read = read && ReadTutoStep(chunk, &step) && chunk->Read(&closed, 1, 1) && m_pCommands->LoadState(chunk) >= 0;

  // Every index is checked before the bubble uses it.
  CObjectsManager* objects = Objects();
  CObjectsBase* bubble = Bubble();
  bool valid = read && disabled <= 1 && closed <= 1 && state <= TUTO_NONE && std::isfinite(value) &&
               std::isfinite(step.m_fDelay);
  // Without a world (the data tool) only the chunk's own consistency is checked.
  if (valid && objects && step.m_nTargetObject != OBJECT_NONE) {
    const u32 count = objects->m_nObjectCount;
    CObjectsBase* target = step.m_nTargetObject < count ? objects->GetObject(step.m_nTargetObject) : nullptr;
    u32 strings = 0;
    valid = step.m_nPusher < count && target && bubble &&
            (step.m_nTargetItem == -1 ||
             (step.m_nTargetItem >= 0 && static_cast<u32>(step.m_nTargetItem) < target->m_nElementCount)) &&
            step.m_nPosition < bubble->m_nConstructPositionCount &&
            (!LevelStringCount(m_pSharedInfos, &strings) || step.m_nTextId < strings);
  }
  if (!valid) {
    UTILS_FREE(step.m_szTextName);
    UTILS_FREE(step.m_szCallback);
    Release();
    Load();
    return ERR_FAILED;
  }
  ClearShownStep();
  m_Step = step;
  m_Step.m_bClosed = closed;
  m_bDisabled = disabled;
  m_nState = state;
  m_fValue = value;
  m_bQuestion = 0;
  m_bStepEnded = 0;
  // The bubble stands as it stood when the game was saved, before its next update.
  if (m_nState != TUTO_NONE) ApplyBubbleAlpha();
  // The texts are laid out again with this world's font and screen (the records hold no font).
  if (m_nState != TUTO_NONE && m_Step.m_nTargetObject != OBJECT_NONE) {
    SetStepText(m_Step);
    SetSkipText();
    SetQuestionText();
  }
  return 0;
}
