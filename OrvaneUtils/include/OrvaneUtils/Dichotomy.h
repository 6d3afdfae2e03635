// CDichotomy: {narrow name, value} pairs sorted by name for halving search (the packer index).
#pragma once

#include "OrvaneUtils/FIFOList.h"

struct CSharedInfos;

class CDichotomy {
 public:
  explicit CDichotomy(CSharedInfos* sharedInfos);
  ~CDichotomy();  // frees the pair records, not the names
  CDichotomy(const CDichotomy&) = delete;
  CDichotomy& operator=(const CDichotomy&) = delete;

  // Appends the pair; the name pointer is kept, not copied, and must stay valid until
  // MakeSortedArray has run. ERR_OUT_OF_MEMORY on failure, ERR_FAILED for a null name.
  i32 Add(const char* name, u32 value);
  // New array (UtilsAlloc; the caller frees it with UtilsFree) of the values ordered by name,
  // byte-wise unsigned; a name equal to one already placed goes before it. Null when there are
  // no pairs or memory runs out.
  u32* MakeSortedArray();
  u32 GetCount();  // number of pairs added

 private:
  CSharedInfos* m_pSharedInfos;
  CFIFOList m_listPairs;
};

// 0 when from >= to (unsigned) or from is 0; otherwise the smallest k >= 1 with from << k >= to
// (0 when no k below 32 reaches it).
u8 CountDoublings(u32 from, u32 to);
