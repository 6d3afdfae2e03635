// CCommandManager: the table of pending commands. A script method that starts timed work
// adds a command, hands its handle to whoever finishes the work and makes the script wait;
// completing the handle calls the waiting object's OnCommandCompleted, which resumes the
// script. A handle is valid while its record keeps the serial it was made with.
#pragma once

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"

class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk that holds the command table.
constexpr u32 COMMAND_MANAGER_CHUNK = 60000;

// Wait id of a permanent command: it stays pending after each completion.
constexpr u32 COMMAND_PERMANENT = 0xFFFFFFFFu;

struct CommandRecord {
  u32 serial;       // 0: free
  u32 objectIndex;  // the waiting game object
  u32 waitId;       // the caller's key (the suspended call record), or COMMAND_PERMANENT
  u32 kind;         // 1 level change, 2 click function, 3 script resume
  u32 subKind;      // 0 completed by a manager, 1 by the waiting object's own events
};

struct CommandHandle {
  u32 kind;
  u32 recordIndex;  // 0xFFFFFFFF once a list invalidated it
  u32 serial;       // 0 once a list invalidated it
  u32 word1;        // the script methods put the suspended call record here
  u32 word2;
};

class CCommandManager : public CRootObject {
 public:
  explicit CCommandManager(CSharedInfos* sharedInfos);
  ~CCommandManager() override;

  virtual i32 Load() { return 0; }
  // Frees the table (count 0); the next serial and the last added index are kept. 0.
  virtual i32 Release();

  // Adds a command in the last free record (a free record 0 is not reused) or a new one, and
  // fills the handle. ERR_OUT_OF_MEMORY (also the world's last error), no handle written.
  i32 AddCommand(u32 objectIndex, u32 kind, u32 subKind, u32 waitId, u32 word1, u32 word2, CommandHandle* handle);
  // The last index whose serial equals serial, scanning down to 0; 0 when none matches.
  u32 FindFreeRecord(u32 serial);
  // Frees the record at index (its serial becomes 0); an index beyond the table does nothing.
  // Records are freed only through the manager: AddCommand looks for a free record only below
  // the records it knows to be taken.
  void FreeRecord(u32 index);
  // Frees the record added last. ERR_FAILED when there is none (index 0 included).
  i32 CancelLastCommand();
  // Frees every record matching all four fields. 0.
  i32 ClearCommands(u32 objectIndex, u32 kind, u32 subKind, u32 waitId);
  // Completes a handle: a stale handle, a free record or another sub-kind does nothing (0).
  // Otherwise the waiting object's OnCommandCompleted runs; a negative answer keeps the record
  // and answers ERR_FAILED; else the record is freed unless permanent. 0.
  i32 CompleteCommand(const CommandHandle& handle, u32 subKind, u32 arg1, u32 arg2);

  // The table from its profile chunk: next serial, last added index, count, then the records
  // (five u32 each). A chunk whose sizes, serial, last added index or live records do not hold
  // together is refused with ERR_FAILED and changes nothing; ERR_OUT_OF_MEMORY likewise.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  // Writes the table into the chunk. ERR_FAILED at the first failed write.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  CSharedInfos* m_pSharedInfos;
  CommandRecord* m_pRecords = nullptr;
  u32 m_nLastAdded = 0;
  u32 m_nRecords = 0;
  u32 m_nCapacity = 0;  // records allocated; m_nRecords of them are in use
  u32 m_nNextSerial = 1;

 private:
  // Every record from this index up to m_nRecords is taken, so that the objects of a level,
  // adding their commands one after the other, do not each scan the whole table.
  u32 m_nTakenFrom = 0;
};
