/*
 * Adds reference counts and a shared flag to the nodes of CFIFOList. An entry starts with one
 * reference, and the removal calls drop one before deciding whether the node goes. The second
 * count is kept apart and does not hold an entry in the list.
 */
#include "Orvane3D/FIFOListRef.h"

#include "OrvaneUtils/ResultCodes.h"

i32 CFIFOListRef::MarkNew(i32 added, bool shared) {
  if (added < 0) return ERR_FAILED;
  // Relies on the add having left the new node current.
  auto* node = static_cast<CFIFOListRefNode*>(GetCurrentNode());
  node->bShared = shared ? 1 : 0;
  node->nRefCount = 1;
  node->nRefCount2 = 0;
  return ERR_OK;
}

i32 CFIFOListRef::AddHead(void* data, bool shared) { return MarkNew(CFIFOList::AddHead(data, true), shared); }

i32 CFIFOListRef::AddTail(void* data, bool shared) { return MarkNew(CFIFOList::AddTail(data, true), shared); }

// Without force, a node with two references drops to one, stays, and the next entry is returned;
// with force it goes whatever its count.
void* CFIFOListRef::RemoveCurrent(u32 force) {
  auto* node = static_cast<CFIFOListRefNode*>(GetCurrentNode());
  if (!node) return nullptr;
  if (node->nRefCount > 0) --node->nRefCount;
  if (!force && node->nRefCount > 0) return GetNext();
  return CFIFOList::RemoveCurrent(0);
}

i32 CFIFOListRef::Remove(void* data) {
  CFIFOListRefNode* node = RefNode(data);
  if (!node) return ERR_FAILED;
  if (node->nRefCount > 0) --node->nRefCount;
  // ERR_FAILED also means that references remain, not just that data was not found.
  if (node->nRefCount > 0) return ERR_FAILED;
  CFIFOList::RemoveCurrent(0);
  return ERR_OK;
}

// Removal is forced because an unforced call would step past entries that still have references.
void CFIFOListRef::RemoveAll() {
  GetFirst();
  while (GetCurrentNode()) RemoveCurrent(1);
}

u32 CFIFOListRef::AddRef(void* data) {
  CFIFOListRefNode* node = RefNode(data);
  return node ? ++node->nRefCount : 0;
}

u32 CFIFOListRef::DecRef(void* data) {
  CFIFOListRefNode* node = RefNode(data);
  if (!node) return 0;
  if (node->nRefCount > 0) --node->nRefCount;
  return node->nRefCount;
}

u32 CFIFOListRef::GetRefCount(void* data) {
  CFIFOListRefNode* node = RefNode(data);
  return node ? node->nRefCount : 0;
}

u32 CFIFOListRef::AddRef2(void* data) {
  CFIFOListRefNode* node = RefNode(data);
  return node ? ++node->nRefCount2 : 0;
}

u32 CFIFOListRef::DecRef2(void* data) {
  CFIFOListRefNode* node = RefNode(data);
  if (!node) return 0;
  if (node->nRefCount2 > 0) --node->nRefCount2;
  return node->nRefCount2;
}

u32 CFIFOListRef::GetRefCount2(void* data) {
  CFIFOListRefNode* node = RefNode(data);
  return node ? node->nRefCount2 : 0;
}

bool CFIFOListRef::IsShared() {
  auto* node = static_cast<CFIFOListRefNode*>(GetCurrentNode());
  return node && node->bShared;
}
