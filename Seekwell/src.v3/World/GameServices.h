// CGameServices: the operations of the game world that the script manager and the command
// manager call on parts built on top of them: the objects manager's object table, the
// chapters, the script timers and the world state. The game world provides the real ones when
// it owns those managers (CSharedInfosEx::m_pGameServices); tests provide doubles. Every
// operation has the neutral answer of a world without objects.
#pragma once

#include "OrvaneUtils/ResultCodes.h"

class CObjectsBase;
struct CommandHandle;

class CGameServices {
 public:
  virtual ~CGameServices() = default;

  // Whether the scripts of the object at that index of the objects manager's table run
  // (CObjectsBase::m_bScriptActive); false when there is no such object.
  virtual bool IsObjectScriptActive(u32 objectIndex) { (void)objectIndex; return false; }
  // The waiting object's OnCommandCompleted (handle, sub-kind, two completion words); a
  // negative answer keeps the command pending. ERR_FAILED when there is no such object.
  virtual i32 OnCommandCompleted(u32 objectIndex, const CommandHandle& handle, u32 subKind, u32 arg1, u32 arg2) {
    (void)objectIndex, (void)handle, (void)subKind, (void)arg1, (void)arg2;
    return ERR_FAILED;
  }
  // The index of the object of that name (exact byte compare), or -1.
  virtual i32 FindObjectByName(const char* name) { (void)name; return -1; }
  // Posts a message (the text is copied) to the object's message queue. 0 or ERR_FAILED.
  virtual i32 PostObjectMessage(u32 objectIndex, const char* message, u32 wParam, u32 lParam) {
    (void)objectIndex, (void)message, (void)wParam, (void)lParam;
    return ERR_FAILED;
  }
  // Asks for a change to the object's level at that chapter. 0 or a failure.
  virtual i32 RequestLevelChange(u32 objectIndex, u32 chapter, u8 resume) {
    (void)objectIndex, (void)chapter, (void)resume;
    return ERR_FAILED;
  }
  // Ends the current profile's game (marked completed, back to the start level with no
  // chapter). 0 or a failure; refused until the world has profiles.
  virtual i32 OnGameOver() { return ERR_FAILED; }
  // The requested level index of the objects manager; -1 when no change is requested.
  virtual i32 GetRequestedLevel() { return -1; }
  // The chapters manager's chapter count.
  virtual u32 GetChapterCount() { return 0; }
  // The chapters manager's current chapter.
  virtual u32 GetCurrentChapter() { return 0; }
  // Kills the timers that wait for (object, call record). 0 or a failure.
  virtual i32 KillTimer(u32 objectIndex, u32 callRecord) { (void)objectIndex, (void)callRecord; return 0; }
  // Sets the world state (0: the game runs).
  virtual void SetWorldState(u32 state) { (void)state; }
  // Whether the object at that index is the objects manager's current level.
  virtual bool IsCurrentLevel(u32 objectIndex) { (void)objectIndex; return false; }
  // The objects manager accounts for an object whose model was loaded or released (memory
  // size, counts).
  virtual void OnObjectLoaded(CObjectsBase* object) { (void)object; }
  virtual void OnObjectReleased(CObjectsBase* object) { (void)object; }
};
