// CCommandList: the handles of the scripts that wait for one event of one owner (a manager's
// work, a click on an item, an object being loaded). When the event happens the owner
// completes the whole list; each handle goes to the command manager. No two handles of a list
// have the same record index and serial.
#pragma once

#include "Managers/CommandManager.h"

class CCommandList : public CRootObject {
 public:
  explicit CCommandList(CSharedInfos* sharedInfos);
  ~CCommandList() override;

  virtual i32 Load() { return 0; }
  // Frees the array; count 0. 0.
  virtual i32 Release();

  // Appends a copy, unless a handle with the same record index and serial is there (0).
  // ERR_OUT_OF_MEMORY (also the world's last error), the list unchanged.
  i32 Add(const CommandHandle& handle);
  // Completes every handle through the world's command manager; only handles whose
  // completion failed stay. Handles added during the pass follow the kept ones and wait for
  // the next pass; a list released from inside a completion stops the pass. 0.
  i32 CompleteAll(u32 subKind, u32 arg1, u32 arg2);
  // Every handle of that kind becomes invalid (record -1, serial 0) and leaves at the next
  // CompleteAll without effect. 0.
  i32 InvalidateKind(u32 kind);

  // The list's record inside its owner's profile chunk: the count, then per handle its
  // record index, kind, serial and the two caller words. A count beyond the chunk's bytes or a
  // short record is refused with ERR_FAILED and changes nothing; ERR_OUT_OF_MEMORY likewise.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  // Appends the record to the chunk. ERR_FAILED at the first failed write.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  CSharedInfos* m_pSharedInfos;
  CommandHandle* m_pHandles = nullptr;
  u32 m_nHandles = 0;
};
