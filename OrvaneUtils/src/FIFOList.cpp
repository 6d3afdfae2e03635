/*
 * Keeps caller pointers in a doubly linked list with one built-in cursor. Walking, finding,
 * inserting beside an item and removing all move that cursor, so two walks over the same list at
 * once disturb each other. The nodes belong to the list but the data does not: removing a node
 * frees the node alone. Null data is refused on adding because the walks return null to mean the
 * end.
 */
#include "OrvaneUtils/FIFOList.h"

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

// Virtual calls made from here stop at this class, as the derived part is already destroyed, so a
// derived list with its own removal must empty itself in its own destructor.
CFIFOList::~CFIFOList() { RemoveAll(); }

// Zeroed, so a derived list's extra node fields start cleared.
FIFONode* CFIFOList::NewNode(void* data) {
  // The size comes from GetNodeSize, so a derived list's node has to begin with a FIFONode for
  // this cast to hold.
  auto* node = static_cast<FIFONode*>(UTILS_CALLOC(1, GetNodeSize()));
  if (node) node->data = data;
  return node;
}

namespace {

// Links node between prev and next (either may be null), fixing head and tail.
void Link(FIFONode* node, FIFONode* prev, FIFONode* next, FIFONode** head, FIFONode** tail) {
  node->prev = prev;
  node->next = next;
  if (prev) prev->next = node;
  else *head = node;
  if (next) next->prev = node;
  else *tail = node;
}

void Unlink(FIFONode* node, FIFONode** head, FIFONode** tail) {
  if (node->prev) node->prev->next = node->next;
  else *head = node->next;
  if (node->next) node->next->prev = node->prev;
  else *tail = node->prev;
  // Cleared only after both neighbours are joined, since the lines above read them; a caller that
  // needs the next node must save it before the call.
  node->prev = nullptr;
  node->next = nullptr;
}

}  // namespace

i32 CFIFOList::AddHead(void* data, bool setCursor) {
  if (!data) return ERR_FAILED;
  FIFONode* node = NewNode(data);
  if (!node) return ERR_FAILED;
  Link(node, nullptr, m_pHead, &m_pHead, &m_pTail);
  if (setCursor) m_pCurrent = node;
  return ERR_OK;
}

i32 CFIFOList::AddTail(void* data, bool setCursor) {
  if (!data) return ERR_FAILED;
  FIFONode* node = NewNode(data);
  if (!node) return ERR_FAILED;
  Link(node, m_pTail, nullptr, &m_pHead, &m_pTail);
  if (setCursor) m_pCurrent = node;
  return ERR_OK;
}

void* CFIFOList::GetFirst() {
  m_pCurrent = m_pHead;
  return m_pCurrent ? m_pCurrent->data : nullptr;
}

void* CFIFOList::GetLast() {
  m_pCurrent = m_pTail;
  return m_pCurrent ? m_pCurrent->data : nullptr;
}

void* CFIFOList::GetNext() {
  if (!m_pCurrent) return nullptr;
  m_pCurrent = m_pCurrent->next;
  return m_pCurrent ? m_pCurrent->data : nullptr;
}

void* CFIFOList::GetPrev() {
  if (!m_pCurrent) return nullptr;
  m_pCurrent = m_pCurrent->prev;
  return m_pCurrent ? m_pCurrent->data : nullptr;
}

void* CFIFOList::RemoveCurrent(u32) {
  FIFONode* node = m_pCurrent;
  if (!node) return nullptr;
  // Taken before Unlink clears the node's links. With A, B, C and the cursor on B, B's node goes
  // and C's data is returned; with the cursor on C it ends unset and null comes back.
  m_pCurrent = node->next;
  Unlink(node, &m_pHead, &m_pTail);
  UTILS_FREE(node);
  return m_pCurrent ? m_pCurrent->data : nullptr;
}

void* CFIFOList::RemoveCurrentBackward(u32) {
  FIFONode* node = m_pCurrent;
  if (!node) return nullptr;
  m_pCurrent = node->prev;
  Unlink(node, &m_pHead, &m_pTail);
  UTILS_FREE(node);
  return m_pCurrent ? m_pCurrent->data : nullptr;
}

i32 CFIFOList::InsertBefore(void* data) {
  if (!data) return ERR_FAILED;
  if (!m_pHead || m_pCurrent == m_pHead) return AddHead(data, true);
  // With items but no cursor, the new node goes to the tail.
  if (!m_pCurrent) return AddTail(data, true);
  FIFONode* node = NewNode(data);
  if (!node) return ERR_FAILED;
  Link(node, m_pCurrent->prev, m_pCurrent, &m_pHead, &m_pTail);
  m_pCurrent = node;
  return ERR_OK;
}

i32 CFIFOList::InsertAfter(void* data) {
  if (!data) return ERR_FAILED;
  if (!m_pTail || !m_pCurrent || m_pCurrent == m_pTail) return AddTail(data, true);
  FIFONode* node = NewNode(data);
  if (!node) return ERR_FAILED;
  Link(node, m_pCurrent, m_pCurrent->next, &m_pHead, &m_pTail);
  m_pCurrent = node;
  return ERR_OK;
}

i32 CFIFOList::Remove(void* data) {
  if (!data) {
    if (!m_pCurrent) return ERR_FAILED;
    RemoveCurrent(0);
    return ERR_OK;
  }
  // FindNode leaves the cursor on the first node holding this pointer, which RemoveCurrent then
  // takes out; a miss leaves the cursor unset.
  if (!FindNode(data)) return ERR_FAILED;
  RemoveCurrent(0);
  return ERR_OK;
}

FIFONode* CFIFOList::FindNode(void* data) {
  if (!data) return m_pCurrent;
  // Walks like GetFirst/GetNext: the cursor ends on the match, or unset when there is none.
  for (m_pCurrent = m_pHead; m_pCurrent; m_pCurrent = m_pCurrent->next) {
    if (m_pCurrent->data == data) break;
  }
  return m_pCurrent;
}

void* CFIFOList::MoveCurrentToHead() {
  FIFONode* node = m_pCurrent;
  if (!node) return nullptr;
  if (node->prev) {
    Unlink(node, &m_pHead, &m_pTail);
    // The cursor stays on the moved node, so a following GetNext gives the former head.
    Link(node, nullptr, m_pHead, &m_pHead, &m_pTail);
  }
  return node->data;
}

void* CFIFOList::MoveCurrentToTail() {
  FIFONode* node = m_pCurrent;
  if (!node) return nullptr;
  if (node->next) {
    Unlink(node, &m_pHead, &m_pTail);
    Link(node, m_pTail, nullptr, &m_pHead, &m_pTail);
  }
  return node->data;
}

u32 CFIFOList::GetCount() {
  u32 count = 0;
  for (FIFONode* node = m_pHead; node; node = node->next) ++count;
  return count;
}

bool CFIFOList::IsEmpty() { return m_pHead == nullptr; }

void CFIFOList::RemoveAll() {
  // Through the virtual walk, so a derived list's own removal runs for every node.
  GetFirst();
  while (m_pCurrent) RemoveCurrent(0);
}

FIFONode* CFIFOList::GetCurrentNode() { return m_pCurrent; }

void CFIFOList::SetCurrentNode(FIFONode* node) { m_pCurrent = node; }

u32 CFIFOList::GetNodeSize() { return sizeof(FIFONode); }

void CFIFOList::Swap(CFIFOList& other) {
  FIFONode* head = m_pHead;
  FIFONode* tail = m_pTail;
  m_pHead = other.m_pHead;
  m_pTail = other.m_pTail;
  other.m_pHead = head;
  other.m_pTail = tail;
  // Each cursor would otherwise point at a node that now belongs to the other list.
  m_pCurrent = other.m_pCurrent = nullptr;
}
