// CFIFOList: the system's general collection, a doubly linked list of untyped pointers with one
// built-in cursor. The list owns its nodes, never the items. Items are never null: a null item
// ends every walk, so adding one is refused. Derived lists enlarge the node by overriding
// GetNodeSize and initialising their extra fields.
//
// One cursor per list: any operation that moves it (Remove, FindNode ...) ends a walk.
#pragma once

#include "OrvaneUtils/Types.h"

struct FIFONode {
  void* data;
  FIFONode* next;
  FIFONode* prev;
};

class CFIFOList {
 public:
  CFIFOList() = default;
  virtual ~CFIFOList();
  CFIFOList(const CFIFOList&) = delete;
  CFIFOList& operator=(const CFIFOList&) = delete;

  // New node before the head; the cursor moves to it when asked. ERR_FAILED when the node
  // cannot be allocated or data is null.
  virtual i32 AddHead(void* data, bool setCursor);
  virtual void* GetFirst();  // cursor = head; its data or null
  virtual void* GetNext();   // cursor = cursor's next; null without a cursor
  // Unlinks and frees the cursor node, cursor = its next; returns the new cursor's data.
  // Without a cursor: null, nothing changes.
  virtual void* RemoveCurrent(u32 ignored = 0);
  virtual i32 AddTail(void* data, bool setCursor);
  virtual void* GetLast();  // cursor = tail; its data or null
  virtual void* GetPrev();  // cursor = cursor's previous; null without a cursor
  virtual void* RemoveCurrentBackward(u32 ignored = 0);  // as RemoveCurrent, cursor to the previous
  // New node before the cursor, cursor on it; at the head when the cursor is the head or the
  // list is empty, at the tail without a cursor. ERR_FAILED as AddHead.
  virtual i32 InsertBefore(void* data);
  // New node after the cursor, cursor on it; at the tail without a cursor or on the tail.
  virtual i32 InsertAfter(void* data);
  // Null data: RemoveCurrent (ERR_FAILED without a cursor). Else removes the first node holding
  // data (cursor to the following node), 0; ERR_FAILED when absent (list unchanged, the
  // cursor ends unset).
  virtual i32 Remove(void* data);
  // The first node holding data, with the cursor left on it; null (cursor unset) when absent.
  // Null data: the cursor node.
  virtual FIFONode* FindNode(void* data);
  // Move the cursor node to the head / tail; the cursor stays on it. Its data; null without
  // a cursor.
  virtual void* MoveCurrentToHead();
  virtual void* MoveCurrentToTail();
  virtual u32 GetCount();  // nodes, counted from the head; the cursor does not move
  virtual bool IsEmpty();
  virtual void RemoveAll();  // frees the nodes, not the items
  // Exchanges the nodes of two lists of the same node size (without allocating); both cursors
  // are unset.
  void Swap(CFIFOList& other);
  virtual FIFONode* GetCurrentNode();
  // Puts the cursor on a node obtained earlier from this list (or null: no cursor).
  virtual void SetCurrentNode(FIFONode* node);
  // Bytes allocated per node; a derived list returns its larger node's size.
  virtual u32 GetNodeSize();

 protected:
  // A zeroed node of GetNodeSize bytes holding data; null when memory runs out.
  FIFONode* NewNode(void* data);

  FIFONode* m_pHead = nullptr;
  FIFONode* m_pTail = nullptr;
  FIFONode* m_pCurrent = nullptr;
};
