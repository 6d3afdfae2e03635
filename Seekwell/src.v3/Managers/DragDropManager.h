// CDragDropManager: the drop rules that scripts declare ("setItemDroppable"). A rule names a
// dragged (source) item, the target items it may be dropped on, what a drop uses up, and the
// script functions run when a drop is accepted or refused. A release of a dragged item is
// tested against its rule's targets; an accepted drop uses up the target, may consume the
// source and click the target, and resumes the scripts waiting in "_setItemDroppable"; a
// refused drop slides the item back to where it was picked up. The world owns one instance,
// built in its LoadWorld sequence, updated every frame, released and loaded again whenever a
// level is entered and saved in the profile (chunk 150000).
#pragma once

#include "Managers/CommandList.h"
#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CDragDropManager;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk of the drag and drop manager.
constexpr u32 DRAG_DROP_MANAGER_CHUNK = 150000;
// m_nRule of a free rule record.
constexpr u32 DROP_RULE_FREE = 0xFFFFFFFF;

// A target item of a drop rule.
struct DropTarget {
  u32 m_nUses;               // drops this target still accepts
  PickRecord m_pick;         // the target: object and item index, the rest 0
  i32 m_nAcceptObject;       // object whose script holds the accept function, -1 the source's
  char* m_szAcceptFunction;  // owned, may be null
};

// A drop rule; a free record has m_nRule DROP_RULE_FREE and nothing else set.
struct DropRule {
  u32 m_nRule;               // its own index in the rule array
  u32 m_nObject;             // source object index
  u32 m_nItem;               // source item index
  u32 m_nReserved[4];        // zeroed at creation
  u32 m_nConsumeSource;      // targets still to be used up before the source is consumed, 0 never
  u32 m_bConsumeTarget;      // an accepted drop also clicks the target item
  DropTarget* m_pTargets;    // owned
  u32 m_nTargetCount;
  i32 m_nRejectObject;       // object whose script holds the reject function, -1 the source's
  char* m_szRejectFunction;  // owned, may be null
};

// What TestDrop found, for ApplyDrop. The rule and target are held by index (not by address):
// the accept function runs in between and may declare rules, which moves the rule array.
struct DropMatch {
  PickRecord m_target;  // the target's object and item
  u32 m_nTarget;        // index in the rule's targets
  u32 m_nRule;          // index in the rule array
};

// A target given to SetItemDroppable: an item of any object, resolved from the script's
// target list by the caller.
struct DropTargetItem {
  u32 m_nObject;
  u32 m_nItem;
};

// The world's drag and drop manager, or null (no game world, or before LoadWorld built it).
CDragDropManager* WorldDragDropManager(CSharedInfos* sharedInfos);

class CDragDropManager : public CRootObject {
 public:
  explicit CDragDropManager(CSharedInfos* sharedInfos);
  ~CDragDropManager() override;

  // Makes the command list. ERR_OUT_OF_MEMORY (also the world's last error) without a list;
  // ERR_FAILED when the list's Load fails; 0.
  virtual i32 Load();
  // Frees every rule, ends any slide-back without touching items, releases and deletes the
  // command list. 0.
  virtual i32 Release();
  // Moves the item sliding back (outSin over 8 frame units); the slide ends, and the item is
  // unlocked, when the clock reaches 0 or below.
  virtual void Update();
  // Chunk 150000: the rule count, per rule a live byte and for a live rule its fields and
  // targets with their accept functions, then the reject function; then the command list;
  // last the slide-back under way (absent from older saves, which ended it: at rest). A chunk
  // whose counts, indices, texts or slide do not hold together is refused with ERR_FAILED and
  // changes nothing; ERR_OUT_OF_MEMORY likewise.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  // Writes the chunk's fields; a slide under way goes on. ERR_FAILED at the first failed write.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // Declares that item itemName of object objectIndex may be dropped on the given targets.
  // The rule of that same source item is taken over (its targets and settings kept, a target
  // given again gains a use), else a free record or a new one. commands is a comma-separated
  // list of "consume_src", "consume_src_on_or", "consume_src_on_and", "consume_dst", "none";
  // accept and reject (may be null or empty) name script functions, "@object@function" for one
  // in another object's script. The source becomes draggable and drag-and-drop, the targets
  // drop targets. 0; ERR_FAILED for an unknown object or item, a target that is no item, or
  // an unknown command word (empty included; what was set up so far stays);
  // ERR_OUT_OF_MEMORY (also the world's last error).
  i32 SetItemDroppable(u32 objectIndex, const char* itemName, const DropTargetItem* targets, u32 targetCount,
                       const char* commands, const char* accept, const char* reject);
  // Tests the release of source item sourceItem of sourceObject at screen point (x, y) against
  // rule dropRule (1-based). 0 accepted (match filled, the "_setItemDroppable" waiters resumed,
  // the accept function run); ERR_FAILED refused (the reject function run and the item sliding
  // back), also for a rule that is not the item's own live rule.
  i32 TestDrop(f32 x, f32 y, u32 dropRule, u32 sourceObject, u32 sourceItem, DropMatch* match);
  // Applies an accepted drop: uses up the target, consumes or locks the source, clicks the
  // target when the rule says so, removes a completed rule. 0, or ERR_FAILED when the item
  // goes back (more targets to use up, the inventory refused it, or a match that no longer
  // names a live rule of that item).
  i32 ApplyDrop(u32 sourceObject, u32 sourceItem, const DropMatch* match);
  // Ends a slide-back at once: the item's drag offset 0 and its lock cleared.
  void CancelDrag();
  // Adds a waiting script's handle to the list completed at the next accepted drop: the
  // list's Add result; ERR_FAILED without a list.
  i32 AddCommand(const CommandHandle* handle);
  // Frees rule dropRule (1-based): its targets lose one reference each (and the drop target
  // flag with the last one). 0; -1 for a free record or a number outside the array. The
  // source item keeps its rule number, flags and lock.
  i32 RemoveRule(u32 dropRule);
  // The live rule of that source item (1-based), 0 none.
  u32 FindRule(u32 objectIndex, u32 itemIndex) const;
  // The rule of that number (1-based) when live, else null.
  const DropRule* GetRule(u32 dropRule) const;
  // The target's item when the point (x, y) is on it and its object is model-loaded, script
  // active, shown and not hidden; else null.
  ElementInfo* HitTarget(const DropTarget& target, f32 x, f32 y);
  // Whether the item is sliding back with a non-zero offset (it is drawn as dragged).
  bool IsSlidingBack(u32 objectIndex, u32 itemIndex) const;

  CSharedInfos* m_pSharedInfos;
  DropRule* m_pRules = nullptr;  // free records included
  u32 m_nRuleCount = 0;
  f32 m_fBackClock = 0.0f;       // 1.0 when a slide starts, 0 at rest
  f32 m_vBackOffset[3] = {0.0f, 0.0f, 0.0f};
  i32 m_nBackObject = -1;
  i32 m_nBackItem = -1;
  CCommandList* m_pCommands = nullptr;

 private:
  // Adds a use to the rule's target with that object and item, or appends the target.
  // false when no target could be added (memory).
  bool AddTarget(DropRule* rule, u32 objectIndex, u32 itemIndex, const char* accept);
  // Runs the accept or reject function (may be null) of object functionObject (-1 the source
  // object) with the source item's and the other item's name. 0, or ERR_FAILED.
  i32 RunDropFunction(i32 functionObject, const char* function, u32 sourceObject, const char* sourceName,
                      const char* otherName);
  void StartDragBack(u32 objectIndex, u32 itemIndex);
  void FreeRules();
};
