#include "Managers/TimerManager.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "Eases/ItemEase.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"

namespace {

constexpr const char* kModeNames[] = {"single", "single_resume", "multi", "multi_resume"};
// The type word of a call that hands the timer's parameter to the script function as its text
// argument.
constexpr u32 kTextArgumentType = 0x20000041;
// The smallest saved timer: four words, two null string records and the context.
constexpr u32 kTimerRecordMin = 7 * 4;

char* CopyText(const char* s) {
  if (!s) return nullptr;
  return UtilsStrDupA(s, static_cast<u32>(std::strlen(s)));
}

void FreeTimer(TimerRecord* timer) {
  UTILS_FREE(timer->function);
  UTILS_FREE(timer->parameter);
  timer->~TimerRecord();
  UTILS_FREE(timer);
}

TimerRecord* NewTimer() {
  void* block = UTILS_CALLOC(1, sizeof(TimerRecord));
  return block ? new (block) TimerRecord() : nullptr;
}

// The number of objects a timer may name; 0 when there is no objects manager to ask.
u32 TimerObjectLimit(CSharedInfos* shared) {
  auto* game = shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
  return game && game->m_pObjectsManager ? game->m_pObjectsManager->m_nObjectCount : 0;
}

}  // namespace

CTimerManager* WorldTimerManager(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pTimerManager : nullptr;
}

CTimerManager::CTimerManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CTimerManager::~CTimerManager() { Release(); }

i32 CTimerManager::Load() { return 0; }

i32 CTimerManager::Release() {
  // A timer released from inside its own call is freed by the pass that fired it.
  TimerRecord* timer = m_pFirst;
  m_pFirst = m_pLast = nullptr;
  m_nCount = 0;
  m_pCursor = nullptr;
  while (timer) {
    TimerRecord* next = timer->next;
    timer->prev = timer->next = nullptr;
    if (timer != m_pFiring) FreeTimer(timer);
    timer = next;
  }
  return 0;
}

void CTimerManager::Update() {}

u32 CTimerManager::GetTimerMode(const char* name) {
  if (name) {
    for (u32 i = 0; i < 4; ++i) {
      if (std::strcmp(kModeNames[i], name) == 0) return i;
    }
  }
  return TIMER_SINGLE_RESUME;
}

i32 CTimerManager::AddTimer(const char* function, const char* parameter, u32 mode, u32 context, f32 seconds,
                            u32 owner, u32 callRecord) {
  TimerRecord* timer = NewTimer();
  char* f = CopyText(function);
  char* p = CopyText(parameter);
  if (!timer || (function && !f) || (parameter && !p)) {
    UTILS_FREE(f);
    UTILS_FREE(p);
    if (timer) FreeTimer(timer);
    if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  // A time that is not a number fires at once; one beyond the f32 range waits as long as the
  // largest, so that every state saved can be read back.
  const f32 frames = seconds * 30.0f;
  timer->remaining = std::isnan(frames) ? 0.0f : std::fmax(-FLT_MAX, std::fmin(frames, FLT_MAX));
  timer->mode = mode;
  timer->owner = owner;
  timer->callRecord = callRecord;
  timer->function = f;
  timer->parameter = p;
  timer->context = context;
  timer->serial = m_nNextSerial++;
  timer->prev = m_pLast;
  if (m_pLast) m_pLast->next = timer;
  else m_pFirst = timer;
  m_pLast = timer;
  ++m_nCount;
  return 0;
}

void CTimerManager::Unlink(TimerRecord* timer) {
  if (m_pCursor == timer) m_pCursor = timer->next;
  if (timer->prev) timer->prev->next = timer->next;
  else m_pFirst = timer->next;
  if (timer->next) timer->next->prev = timer->prev;
  else m_pLast = timer->prev;
  timer->prev = timer->next = nullptr;
  --m_nCount;
}

void CTimerManager::KillMatching(u32 owner, u32 callRecord, bool anyRecord) {
  TimerRecord* timer = m_pFirst;
  while (timer) {
    TimerRecord* next = timer->next;
    if (timer->owner == owner && (anyRecord || timer->callRecord == callRecord) && !timer->firing) {
      Unlink(timer);
      FreeTimer(timer);
    }
    timer = next;
  }
}

i32 CTimerManager::KillTimer(u32 owner, u32 callRecord) {
  KillMatching(owner, callRecord, false);
  return 0;
}

i32 CTimerManager::KillObjectTimers(u32 owner) {
  KillMatching(owner, 0, true);
  return 0;
}

void CTimerManager::Fire(TimerRecord* timer) {
  CObjectsBase* object = FindEaseObject(m_pSharedInfos, timer->owner);
  if (!object) return;
  const u8 resume = (timer->mode == TIMER_SINGLE_RESUME || timer->mode == TIMER_MULTI_RESUME) ? 1 : 0;
  if (timer->parameter && timer->function) {
    ScriptWord args[2] = {0, ScriptWordFromString(timer->parameter)};
    object->CallScriptFunction(timer->function, timer->context, resume, args, kTextArgumentType);
  } else if (timer->function) {
    object->CallScriptFunction(timer->function, timer->context, resume, nullptr, 0);
  } else {
    object->ResumeScriptCall(timer->callRecord, timer->context, 1, nullptr, 0);
  }
}

void CTimerManager::Countdown() {
  if (m_pFiring) return;  // a script fired by a timer drew a frame: the pass is still running
  const u64 limit = m_nNextSerial;  // timers added while firing wait for the next pass
  const f32 d = m_pSharedInfos ? static_cast<f32>(m_pSharedInfos->m_dFrameFactor) : 0.0f;
  m_pCursor = m_pFirst;
  while (m_pCursor && m_pCursor->serial < limit) {
    TimerRecord* timer = m_pCursor;
    m_pCursor = timer->next;
    CObjectsBase* object = FindEaseObject(m_pSharedInfos, timer->owner);
    if (!object) {
      // Its owner is gone: nothing could ever run it.
      Unlink(timer);
      FreeTimer(timer);
      continue;
    }
    if (!object->m_bScriptActive) continue;
    timer->firing = 1;
    timer->remaining -= d;
    if (timer->remaining > 0.0f) {
      timer->firing = 0;
      continue;
    }
    m_pFiring = timer;
    Fire(timer);
    m_pFiring = nullptr;
    // A Release from inside the call has already unlinked it.
    if (timer->next || timer->prev || m_pFirst == timer) Unlink(timer);
    FreeTimer(timer);
  }
  m_pCursor = nullptr;
}

i32 CTimerManager::SaveState(CUtilsStreamChunkTree*, CUtilsStreamChunk* chunk) {
  if (!chunk || !chunk->Write(&m_nCount, 4, 1)) return ERR_FAILED;
  for (const TimerRecord* t = m_pFirst; t; t = t->next) {
    if (!chunk->Write(&t->remaining, 4, 1) || !chunk->Write(&t->mode, 4, 1) || !chunk->Write(&t->owner, 4, 1) ||
        !chunk->Write(&t->callRecord, 4, 1) || !chunk->WriteStringA(t->function, true) ||
        !chunk->WriteStringA(t->parameter, true) || !chunk->Write(&t->context, 4, 1)) {
      return ERR_FAILED;
    }
  }
  return 0;
}

i32 CTimerManager::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk || m_pFiring) return ERR_FAILED;
  u32 count = 0;
  if (!chunk->Read(&count, 4, 1)) return ERR_FAILED;
  if (u64{count} * kTimerRecordMin > chunk->GetDataLength()) return ERR_FAILED;

  // The timers are read into a list of their own and take the place of the current ones only
  // when the whole chunk holds together.
  CTimerManager loaded(m_pSharedInfos);
  const u32 objectLimit = TimerObjectLimit(m_pSharedInfos);
  for (u32 i = 0; i < count; ++i) {
    TimerRecord* t = NewTimer();
    if (!t) {
      if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    const bool read = chunk->Read(&t->remaining, 4, 1) && chunk->Read(&t->mode, 4, 1) &&
                      chunk->Read(&t->owner, 4, 1) && chunk->Read(&t->callRecord, 4, 1) &&
                      chunk->ReadStringA(&t->function, true) && chunk->ReadStringA(&t->parameter, true) &&
                      chunk->Read(&t->context, 4, 1);
    const bool sound = read && std::isfinite(t->remaining) && t->mode <= TIMER_MULTI_RESUME &&
                       (objectLimit == 0 || t->owner < objectLimit) && (t->function || !t->parameter);
    if (!sound) {
      FreeTimer(t);
      return ERR_FAILED;
    }
    t->serial = loaded.m_nNextSerial++;
    t->prev = loaded.m_pLast;
    if (loaded.m_pLast) loaded.m_pLast->next = t;
    else loaded.m_pFirst = t;
    loaded.m_pLast = t;
    ++loaded.m_nCount;
  }

  Release();
  Load();
  m_pFirst = loaded.m_pFirst;
  m_pLast = loaded.m_pLast;
  m_nCount = loaded.m_nCount;
  m_nNextSerial = loaded.m_nNextSerial;
  loaded.m_pFirst = loaded.m_pLast = nullptr;
  loaded.m_nCount = 0;
  return 0;
}
