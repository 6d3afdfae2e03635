/*
 * Snapshots a list into a vector by stepping the list's own cursor, and lends each nested walk a
 * reusable vector picked by depth.
 */
#include "Objects/ObjectListCopies.h"

void ListObjects(CFIFOList& list, ListOrder order, std::vector<CObjectsBase*>* out) {
  out->clear();
  FIFONode* cursor = list.GetCurrentNode();
  const bool forward = order == ListOrder::FirstLast;
  for (void* item = forward ? list.GetFirst() : list.GetLast(); item; item = forward ? list.GetNext() : list.GetPrev())
    out->push_back(static_cast<CObjectsBase*>(item));
  // GetFirst or GetLast and the steps after it moved this cursor, which an outer walk may still
  // need.
  list.SetCurrentNode(cursor);
}

std::vector<CObjectsBase*> ListObjects(CFIFOList& list, ListOrder order) {
  std::vector<CObjectsBase*> objects;
  ListObjects(list, order, &objects);
  return objects;
}

namespace {

std::vector<CObjectsBase*>& CopyAt(std::deque<std::vector<CObjectsBase*>>& copies, size_t depth) {
  // Depth rises by one per walk, so it is at most one past the last copy and a single append is
  // enough.
  if (depth == copies.size()) copies.emplace_back();
  return copies[depth];
}

}  // namespace

CObjectListCopies::Walk::Walk(CObjectListCopies& owner, CFIFOList& list, ListOrder order)
    : m_owner(owner), m_objects(CopyAt(owner.m_copies, owner.m_depth)) {
  ++m_owner.m_depth;
  ListObjects(list, order, &m_objects);
}

CObjectListCopies::Walk::~Walk() { --m_owner.m_depth; }
