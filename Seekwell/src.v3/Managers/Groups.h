// Stand-in: the label and item groups, only as far as the popup manager uses them.
#pragma once

#include <cstring>

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

// Finds a label group's index by its name; the group at that index then leads to its counted array
// of object and element pairs.
struct CSharedInfos;

struct GroupMember {
  u8 m_bSkip;
  void* m_pExtra;
  u32 m_nObject;
  u32 m_nElement;
};

struct LabelGroup {
  char* m_szName;
  GroupMember* m_pMembers;
  u32 m_nMemberCount;
  u32 m_nLabelItem;
  u32 m_nLabelMarker;
};

class CLabels : public CRootObject {
 public:
  explicit CLabels(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  i32 FindLabel(const char* name) {
    // Scans in array order, so of two equal names the lower index wins; a null name skips the loop
    // and gives -1.
    for (u32 i = 0; name && i < m_nGroupCount; ++i) {
      if (m_pGroups[i].m_szName && std::strcmp(m_pGroups[i].m_szName, name) == 0) return static_cast<i32>(i);
    }
    return -1;
  }

  CSharedInfos* m_pSharedInfos;
  u8 m_bLoaded = 0;
  LabelGroup* m_pGroups = nullptr;
  // Bounds the scan in FindLabel, so it must stay 0 while m_pGroups is null.
  u32 m_nGroupCount = 0;
  u32* m_pSortedIndex = nullptr;
};
