// CFIFOListRef: the pointer list with a use count on every node, so that one item (a texture,
// an object, a video, an audio object) can be handed to several users and leaves the list only
// when the last user lets go. Each node also carries a shared mark, set when the item was added,
// which tells the engine's sharing search which items may be handed out again, and a second use
// count, with which the engine counts a whole group of holders as one use.
//
// Counts never go below 0. Operations that name an item find its node with FindNode, so they
// leave the cursor on it and end any walk in progress; a null item means the cursor node.
#pragma once

#include "OrvaneUtils/FIFOList.h"

struct CFIFOListRefNode : FIFONode {
  u8 bShared;
  u32 nRefCount;
  u32 nRefCount2;
};

class CFIFOListRef : public CFIFOList {
 public:
  // New node at the head (AddHead) or the tail (AddTail), the cursor on it, with the shared
  // mark given, use count 1 and second use count 0. ERR_FAILED when the item is null or the
  // node cannot be allocated (nothing added).
  i32 AddHead(void* data, bool shared) override;
  i32 AddTail(void* data, bool shared) override;
  // Drops one use of the cursor node. When force is false and uses remain, the node stays and
  // the cursor moves on; otherwise the node is unlinked and freed. Returns the data of the new
  // cursor node, or null (also without a cursor).
  void* RemoveCurrent(u32 force) override;
  // Drops one use of the item's node (null: the cursor node). Uses left: ERR_FAILED, the node
  // stays with the cursor on it. Last use: the node is unlinked and freed, 0. An item that is
  // not in the list: ERR_FAILED, the list unchanged.
  i32 Remove(void* data) override;
  // Unlinks every node whatever its counts (the items are not freed).
  void RemoveAll() override;
  u32 GetNodeSize() override { return sizeof(CFIFOListRefNode); }

  // Use count of the item's node (null: the cursor node): + 1, - 1 (not below 0), read. The
  // result is the new (or current) count; an item without a node gives 0 and changes nothing.
  u32 AddRef(void* data);
  u32 DecRef(void* data);
  u32 GetRefCount(void* data);
  // The same on the second use count.
  u32 AddRef2(void* data);
  u32 DecRef2(void* data);
  u32 GetRefCount2(void* data);
  // The cursor node's shared mark; false without a cursor. Callers use it while walking.
  bool IsShared();

 private:
  CFIFOListRefNode* RefNode(void* data) { return static_cast<CFIFOListRefNode*>(FindNode(data)); }
  i32 MarkNew(i32 added, bool shared);
};
