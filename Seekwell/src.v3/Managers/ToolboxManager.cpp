/*
 * Keeps one modal window open for an owner object and holds scripts waiting until it closes. The
 * shared state is m_nOwner: Start sets it, Close puts it back to -1, and the frame, drawing and
 * pointer methods act on the window only while it is set. The window itself is looked up through
 * ToolboxObject at each use instead of being kept as a pointer. Every way of closing, whether by
 * key, button, finished fade-out or profile load, goes through Close, which also completes the
 * command list. That list comes from Load or LoadState, and AddCommand fails until one of them has
 * supplied it.
 */
#include "Managers/ToolboxManager.h"

#include <cmath>

#include "Interfaces/ObjectsInterfaceToolbox.h"
#include "Managers/ManagerState.h"
#include "Managers/SurroundManager.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"

namespace {

// Fade step per frame unit.
constexpr f32 kFadeStep = 0.1f;

CObjectsManager* ObjectsOf(CSharedInfos* shared) {
  auto* world = shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
  return world ? world->m_pObjectsManager : nullptr;
}

void Log(CSharedInfos* shared, const wchar* format, i32 value) {
  if (shared) UtilsLog(shared->m_szLogPath, 0, format, value);
}

// The window's state as child 80001 holds it.
struct ToolboxState {
  // The defaults describe a closed toolbox. The struct has no destructor, so whoever holds it must
  // free the text or hand it on.
  i32 owner = -1;
  i32 item = -1;
  u32 fadeState = TOOLBOX_FADE_IN;
  f32 fade = 0.0f;
  wchar* text = nullptr;  // owned (UtilsAlloc)
  f32 offset[3] = {0.0f, 0.0f, 0.0f};
  i32 textIndex = -1;
};

// Reads child 80001; false when it is short, has bytes beyond its fields or holds a value the
// toolbox never has (the text is freed then).
bool ReadToolboxState(CUtilsStreamChunk* chunk, ToolboxState* s) {
  u8 extra = 0;
  // The fields are read in the order WriteToolboxState writes them, and the first failed read ends
  // the chain. The last read has to fail: one more byte that can be read means the chunk is too
  // long.
  const bool read = chunk->Read(&s->owner, 4, 1) && chunk->Read(&s->item, 4, 1) && chunk->Read(&s->fadeState, 4, 1) &&
                    chunk->Read(&s->fade, 4, 1) && chunk->ReadStringW(&s->text, false) &&
                    chunk->Read(s->offset, 4, 3) && chunk->Read(&s->textIndex, 4, 1) && !chunk->Read(&extra, 1, 1);
  // A fade that is not a number fails both comparisons, so it needs no isfinite test of its own.
  // Item and text index must be -1, the only value this class ever gives them.
  const bool valid = read && s->owner >= -1 && s->item == -1 && s->textIndex == -1 && s->fadeState <= TOOLBOX_FADE_GONE &&
                     s->fade >= 0.0f && s->fade <= 1.0f && std::isfinite(s->offset[0]) && std::isfinite(s->offset[1]) &&
                     std::isfinite(s->offset[2]) && (!s->text || UtilsStrLenW(s->text) <= TOOLBOX_TEXT_MAX);
  // The text may already be allocated when a later field fails. Clearing the pointer keeps
  // LoadState's own cleanup from freeing it twice.
  if (!valid && s->text) {
    UTILS_FREE(s->text);
    s->text = nullptr;
  }
  return valid;
}

bool WriteToolboxState(CUtilsStreamChunk* chunk, const CToolboxManager& m) {
  // Order and sizes must stay in step with ReadToolboxState, which refuses a chunk with a byte
  // more or less.
  return chunk->Write(&m.m_nOwner, 4, 1) && chunk->Write(&m.m_nItem, 4, 1) && chunk->Write(&m.m_nFadeState, 4, 1) &&
         chunk->Write(&m.m_fFade, 4, 1) && chunk->WriteStringW(m.m_szToolboxText, false) &&
         chunk->Write(m.m_vToolboxOffset, 4, 3) && chunk->Write(&m.m_nToolboxTextIndex, 4, 1);
}

}  // namespace

CToolboxManager* WorldToolboxManager(CSharedInfos* sharedInfos) {
  auto* world = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return world ? world->m_pToolboxManager : nullptr;
}

CToolboxManager::CToolboxManager(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}

CToolboxManager::~CToolboxManager() { Release(); }

i32 CToolboxManager::Load() { return LoadCommandList(m_pSharedInfos, m_pCommands); }

i32 CToolboxManager::Release() {
  ReleaseCommandList(m_pCommands);
  // The pointer is cleared after freeing because the destructor calls Release again after an
  // explicit one.
  if (m_szToolboxText) UTILS_FREE(m_szToolboxText);
  m_szToolboxText = nullptr;
  return 0;
}

CObjectsInterfaceToolbox* CToolboxManager::ToolboxObject() const {
  CObjectsManager* objects = ObjectsOf(m_pSharedInfos);
  return objects ? dynamic_cast<CObjectsInterfaceToolbox*>(objects->GetObject(objects->m_nToolboxObject)) : nullptr;
}

i32 CToolboxManager::AddCommand(const CommandHandle* handle) {
  // Whether the toolbox is open is not checked: a handle added while it is closed waits for the
  // next Close.
  if (!m_pCommands || !handle) return ERR_FAILED;
  return m_pCommands->Add(*handle);
}

// ---- Open and close ------------------------------------------------------------------------

i32 CToolboxManager::Start(u32 owner, u32 unused) {
  (void)unused;
  // The owner is cleared before the checks, so a refused Start leaves the toolbox closed even if
  // it was open before.
  m_nOwner = m_nItem = -1;
  if (m_szToolboxText) UTILS_FREE(m_szToolboxText);
  m_szToolboxText = nullptr;
  // Without its window the toolbox could neither be seen nor closed: it does not open.
  CObjectsManager* objects = ObjectsOf(m_pSharedInfos);
  // ToolboxObject is tested first because a window implies an objects manager, which makes the
  // access to objects valid. An owner of 0xFFFFFFFF, which would read as -1, is refused by the
  // count.
  if (!ToolboxObject() || owner >= objects->m_nObjectCount) {
    Log(m_pSharedInfos, u"# CToolboxManager::Start failed! no toolbox window for object %d\n", static_cast<i32>(owner));
    return ERR_FAILED;
  }
  m_nOwner = static_cast<i32>(owner);
  // Close leaves the fade state alone, so a window closed while fully shown is still SHOWN here
  // and restarts from 0. A fade-in that was under way keeps its value.
  if (m_nFadeState == TOOLBOX_FADE_SHOWN || m_nFadeState == TOOLBOX_FADE_GONE) {
    m_nFadeState = TOOLBOX_FADE_IN;
    m_fFade = 0.0f;
  } else if (m_nFadeState == TOOLBOX_FADE_OUT) {
    // Only the direction turns: a fade-out that had reached 0.6 climbs again from 0.6.
    m_nFadeState = TOOLBOX_FADE_IN;
  }
  return 0;
}

i32 CToolboxManager::Close(bool transition) {
  if (m_nOwner != -1) {
    // The hide event runs while m_nOwner is still set, so IsOpen answers true during it.
    if (CObjectsInterfaceToolbox* toolbox = ToolboxObject()) toolbox->RunScriptEvent(SCRIPT_EVENT_HIDE);
  }
  m_nOwner = m_nItem = -1;
  if (transition) {
    if (auto* world = m_pSharedInfos ? dynamic_cast<CSeekwellWorld*>(m_pSharedInfos->m_pWorld) : nullptr)
      world->StartTransition(TRANSITION_FADE);
  }
  // This runs even when the toolbox was already closed, which also releases handles added without
  // an open window.
  if (m_pCommands) m_pCommands->CompleteAll(0, 0, 0);
  CObjectsManager* objects = ObjectsOf(m_pSharedInfos);
  if (objects && objects->m_pCurrentLevel) objects->m_pCurrentLevel->RestartEffectPulse();
  // The release that closed the toolbox is spent: nothing else of this frame sees it.
  if (m_pSharedInfos) m_pSharedInfos->m_bMouseLeftUp = 0;
  return 0;
}

// ---- Frame ---------------------------------------------------------------------------------

void CToolboxManager::Update() {
  CObjectsInterfaceToolbox* toolbox = ToolboxObject();
  if (!toolbox) return;
  // Hidden first, so that each early return below leaves the window hidden for this frame.
  toolbox->m_bShown = 0;
  CObjectsManager* objects = ObjectsOf(m_pSharedInfos);
  const CObjectsBase* level = objects->m_pCurrentLevel;
  // While another level is current the toolbox stays open, but its fade stands still and the
  // closing keys are ignored.
  if (m_nOwner == -1 || !level || level->m_nIndex != static_cast<u32>(m_nOwner)) return;

  // With a frame factor of 2 the step is 0.2, so a fade-in at 0.9 reaches 1.1, is cut to 1 and
  // becomes SHOWN.
  const f32 step = kFadeStep * static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  switch (m_nFadeState) {
    case TOOLBOX_FADE_IN:
      m_fFade += step;
      if (m_fFade > 1.0f) {
        m_nFadeState = TOOLBOX_FADE_SHOWN;
        m_fFade = 1.0f;
      }
      break;
    case TOOLBOX_FADE_SHOWN:
      m_fFade = 1.0f;
      break;
    case TOOLBOX_FADE_OUT:
      m_fFade -= step;
      if (m_fFade < 0.0f) {
        m_nFadeState = TOOLBOX_FADE_GONE;
        m_fFade = 0.0f;
        Close(true);
        return;
      }
      break;
    default:
      m_fFade = 0.0f;
      break;
  }
  if (m_pSharedInfos->m_abKeyUp[KEY_CODE_SPACE] || m_pSharedInfos->m_abKeyUp[KEY_CODE_ESCAPE]) {
    Close(true);
    return;
  }
  toolbox->Update();
  toolbox->m_bShown = 1;
}

void CToolboxManager::DrawOverObject(u32 objectIndex) {
  // The -1 test must come first: cast to u32, a closed owner would equal an objectIndex of
  // 0xFFFFFFFF.
  if (m_nOwner == -1 || objectIndex != static_cast<u32>(m_nOwner)) return;
  if (CObjectsInterfaceToolbox* toolbox = ToolboxObject()) toolbox->Draw();
}

// ---- Pointer ---------------------------------------------------------------------------------

i32 CToolboxManager::OnPointerDown(f32 x, f32 y, u8 flag) {
  // Cleared before the window is asked, so a press it refuses makes the next release count as one
  // from outside.
  m_bPointerTaken = 0;
  CObjectsInterfaceToolbox* toolbox = IsOpen() ? ToolboxObject() : nullptr;
  if (!toolbox || toolbox->OnPointerDown(x, y, flag) < 0) return ERR_FAILED;
  m_bPointerTaken = 1;
  return 0;
}

i32 CToolboxManager::OnPointerMove(f32 x, f32 y, u8 flag) {
  CObjectsInterfaceToolbox* toolbox = IsOpen() ? ToolboxObject() : nullptr;
  return toolbox && toolbox->OnPointerMove(x, y, flag) >= 0 ? 0 : ERR_FAILED;
}

i32 CToolboxManager::OnPointerUp(f32 x, f32 y, u8 flag) {
  CObjectsInterfaceToolbox* toolbox = IsOpen() ? ToolboxObject() : nullptr;
  if (!toolbox) return ERR_FAILED;
  if (m_bPointerTaken) return toolbox->OnPointerUp(x, y, flag) >= 0 ? 0 : ERR_FAILED;
  if (toolbox->HitTestButtons(x, y, 0.0f, 1) == TOOLBOX_CLOSE_BUTTON_HIT) {
    Close(true);
    return 0;
  }
  if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayNegativeClickSound();
  return ERR_FAILED;
}

// ---- Profile ---------------------------------------------------------------------------------

i32 CToolboxManager::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!tree || !chunk || !chunk->Write(&m_bPointerTaken, 1, 1)) return ERR_FAILED;
  if (SaveCommandListState(tree, chunk, m_pCommands) < 0) return ERR_FAILED;
  CUtilsStreamChunk* state = tree->CreateChunk(TOOLBOX_STATE_CHUNK, chunk);
  return state && WriteToolboxState(state, *this) ? 0 : ERR_FAILED;
}

i32 CToolboxManager::LoadState(CUtilsStreamChunk* chunk) {
  // Closing comes before any check, so scripts waiting on the old state are completed even when
  // the chunk is then refused.
  Close(true);
  if (!chunk) return ERR_FAILED;
  // Saves written before the toolbox kept a state hold an empty chunk: a closed toolbox.
  if (chunk->GetDataLength() == 0 && chunk->GetChildCount() == 0) return 0;

  u8 pointerTaken = 0;
  if (!chunk->Read(&pointerTaken, 1, 1) || pointerTaken > 1) return ERR_FAILED;
  ToolboxState state;
  u32 stateChunks = 0;
  bool stateRead = true;
  for (CUtilsStreamChunk* child = chunk->ReadFirstChild(); child; child = chunk->ReadNextChild()) {
    if (child->GetId() != TOOLBOX_STATE_CHUNK) continue;
    // A second state child is counted but not read, since reading it would overwrite the pointer
    // to the first one's text.
    if (++stateChunks > 1 || !ReadToolboxState(child, &state)) stateRead = false;
  }
  // An open toolbox needs its owner among the construction's objects and its window.
  CObjectsManager* objects = ObjectsOf(m_pSharedInfos);
  // A closed toolbox needs no window. For any other owner the cast is harmless, as
  // ReadToolboxState has refused values below -1.
  const bool ownerValid = state.owner == -1 || !objects ||
                          (static_cast<u32>(state.owner) < objects->m_nObjectCount && ToolboxObject());
  CCommandList* commands = nullptr;
  i32 result = stateRead && stateChunks == 1 && ownerValid ? 0 : ERR_FAILED;
  if (result == 0) result = ReadCommandListState(m_pSharedInfos, chunk, &commands);
  u8 extra = 0;
  // The command list must use up the rest of the chunk's data; a byte left over refuses it.
  if (result == 0 && chunk->Read(&extra, 1, 1)) result = ERR_FAILED;
  if (result != 0) {
    if (state.text) UTILS_FREE(state.text);
    if (commands) {
      commands->Release();
      delete commands;
    }
    return result == ERR_OUT_OF_MEMORY ? ERR_OUT_OF_MEMORY : ERR_FAILED;
  }

  // Nothing from here on can fail, so old state is replaced only by a fully checked one. The list
  // and the text now belong to the manager.
  ReleaseCommandList(m_pCommands);
  m_pCommands = commands;
  m_bPointerTaken = pointerTaken;
  m_nOwner = state.owner;
  m_nItem = state.item;
  m_nFadeState = state.fadeState;
  m_fFade = state.fade;
  // Close does not free the text, so the one from before the load may still be held here.
  if (m_szToolboxText) UTILS_FREE(m_szToolboxText);
  m_szToolboxText = state.text;
  for (u32 i = 0; i < 3; ++i) m_vToolboxOffset[i] = state.offset[i];
  m_nToolboxTextIndex = state.textIndex;
  return 0;
}
