// Copies of an object list (a CFIFOList of CObjectsBase) for walks over it. A walk goes over a
// copy because what it calls may walk or change the list itself (an object shown or hidden by
// another's update).
//
// CObjectListCopies keeps the copies from one walk to the next, so that the walks of a frame
// allocate nothing once the copies have grown to the lists' sizes. A walk may start inside
// another one (a load step drawing a frame from within an update): each walk under way holds
// its own copy, the one of its depth, until it ends. Walks end in the reverse order of their
// start, as the scopes that hold them do.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "OrvaneUtils/FIFOList.h"

class CObjectsBase;

// The order in which ListObjects copies a list of objects.
enum class ListOrder { FirstLast, LastFirst };
// The objects of list (a list of CObjectsBase) in that order. The list's cursor is left where it
// was, so a walk over the copy may call objects that walk or change the list themselves.
std::vector<CObjectsBase*> ListObjects(CFIFOList& list, ListOrder order);
// The same into *out, emptied first: its storage is kept, so a copy made again into the same
// vector allocates only when the list has grown.
void ListObjects(CFIFOList& list, ListOrder order, std::vector<CObjectsBase*>* out);

class CObjectListCopies {
 public:
  // One walk's copy: the list's objects in the order asked, taken when it is made; the copy
  // goes back to the owner when the walk ends.
  class Walk {
   public:
    Walk(CObjectListCopies& owner, CFIFOList& list, ListOrder order);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    std::vector<CObjectsBase*>::const_iterator begin() const { return m_objects.begin(); }
    std::vector<CObjectsBase*>::const_iterator end() const { return m_objects.end(); }

   private:
    CObjectListCopies& m_owner;
    std::vector<CObjectsBase*>& m_objects;
  };

 private:
  // One copy per depth of walks under way; a deque, so that a deeper one never moves the
  // copies of the walks around it.
  std::deque<std::vector<CObjectsBase*>> m_copies;
  size_t m_depth = 0;
};
