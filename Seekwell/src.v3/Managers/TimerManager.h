// CTimerManager: the script timers of the game objects. A timer counts a time down in frame
// units (1/30 s) and, when it runs out, either calls a named script function of its owner
// ("onTimerFunction") or resumes the script call waiting for it ("_waitSeconds"). Every timer
// fires once and is then removed. Timers stand still while their owner's scripts do not run,
// die with the script call that started them, and are saved in the profile (chunk 120000). The
// world owns one instance, built in its LoadWorld sequence; the world's draw pass counts the
// timers down (Countdown) once per frame.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CTimerManager;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk of the timer manager.
constexpr u32 TIMER_MANAGER_CHUNK = 120000;

// Timer modes: what a firing timer does with a running call of its function.
enum TimerMode : u32 {
  TIMER_SINGLE = 0,         // the function is called afresh (a running call is stopped first)
  TIMER_SINGLE_RESUME = 1,  // a running call is kept and resumed
  TIMER_MULTI = 2,          // as TIMER_SINGLE
  TIMER_MULTI_RESUME = 3,   // as TIMER_SINGLE_RESUME
};

// The call context word of a timer started by "onTimerFunction".
constexpr u32 TIMER_FUNCTION_CONTEXT = 0x1FFFFFDF;

struct TimerRecord {
  f32 remaining = 0.0f;     // frame units (1/30 s)
  u32 mode = 0;
  u32 owner = 0;            // object index
  u32 callRecord = 0;       // the script call record that started it
  char* function = nullptr;   // owned; null for a plain wait
  char* parameter = nullptr;  // owned; may be null
  u32 context = 0;
  u8 firing = 0;            // 1 while it is counted and fired
  u64 serial = 0;           // order of adding: a pass counts only the timers older than itself
  TimerRecord* prev = nullptr;
  TimerRecord* next = nullptr;
};

// The world's timer manager, or null (no game world, or before LoadWorld built it).
CTimerManager* WorldTimerManager(CSharedInfos* sharedInfos);

class CTimerManager : public CRootObject {
 public:
  explicit CTimerManager(CSharedInfos* sharedInfos);
  ~CTimerManager() override;

  // Nothing to prepare. 0.
  virtual i32 Load();
  // Frees every timer. 0.
  virtual i32 Release();
  // Nothing per frame: the timers run from the draw pass.
  virtual void Update();
  // Counts every timer present at the start down by the frame factor and fires those that ran
  // out (owners whose scripts are inactive are skipped, their timers unchanged).
  virtual void Countdown();
  // Chunk 120000: count, then per timer f32 remaining, u32 mode, owner, call record, string
  // record function, string record parameter, u32 context. A chunk that does not hold
  // together (short, a mode above 3, a time that is not finite, an owner beyond the objects,
  // a parameter without a function) is refused with ERR_FAILED and changes nothing;
  // ERR_OUT_OF_MEMORY likewise.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  // Writes the timers in list order. ERR_FAILED at the first failed write.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // Appends a timer of seconds x 30 frame units (NaN: 0; kept within the f32 range); both
  // strings are copied (null stays null).
  // 0; ERR_OUT_OF_MEMORY (also the world's last error).
  i32 AddTimer(const char* function, const char* parameter, u32 mode, u32 context, f32 seconds, u32 owner,
               u32 callRecord);
  // Removes every timer of that owner and call record, except the one firing. 0.
  i32 KillTimer(u32 owner, u32 callRecord);
  // Removes every timer of that owner, except the one firing. 0.
  i32 KillObjectTimers(u32 owner);
  // The mode of a name ("single", "single_resume", "multi", "multi_resume"; exact); an unknown
  // name or null gives TIMER_SINGLE_RESUME.
  static u32 GetTimerMode(const char* name);

  // The timers in the order added.
  TimerRecord* First() const { return m_pFirst; }
  u32 Count() const { return m_nCount; }

  CSharedInfos* m_pSharedInfos;

 private:
  // Unlinks a timer; a walk that was about to visit it goes on with the next one.
  void Unlink(TimerRecord* timer);
  // Removes and frees every timer of owner (and call record, unless anyRecord) but the firing.
  void KillMatching(u32 owner, u32 callRecord, bool anyRecord);
  void Fire(TimerRecord* timer);

  TimerRecord* m_pFirst = nullptr;
  TimerRecord* m_pLast = nullptr;
  u32 m_nCount = 0;
  u64 m_nNextSerial = 0;
  TimerRecord* m_pCursor = nullptr;  // the next timer of the running Countdown pass
  TimerRecord* m_pFiring = nullptr;  // the timer whose script call runs now
};
