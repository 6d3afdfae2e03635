// Fuzz target: any bytes as the body of an item groups file or a label groups file (after the
// raw-file header), read against two objects "hall" (lamp, rug) and "labels" (face, hand). A
// refused file leaves the manager empty; an accepted one holds only members inside their
// objects, label items inside the labels object and a sorted index through which the halving
// search finds every group.
#include <cstring>
#include <vector>

#include "FuzzObjects.h"
#include "Managers/Groups.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

struct Scene {
  fuzz::ObjectsHeadless headless;
  CObjectsManager manager{headless.s};
  Scene() {
    const std::vector<std::pair<const char*, std::vector<const char*>>> table = {{"hall", {"lamp", "rug"}},
                                                                                {"labels", {"face", "hand"}}};
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(CObjectsBase*)));
    manager.m_nObjectCount = 2;
    for (u32 o = 0; o < 2; ++o) {
      CObjectsBase* object = new fuzz::Object(headless.s);
      object->m_nIndex = o;
      object->m_szName = UtilsStrDupA(table[o].first, 0);
      object->m_pElements = object->AllocElements(2);
      object->m_nElementCount = 2;
      for (u32 i = 0; i < 2; ++i) {
        object->InitElement(i);
        object->GetElement(i)->m_szName = UtilsStrDupA(table[o].second[i], 0);
      }
      object->BuildElementNameIndex();
      manager.m_ppObjects[o] = object;
    }
    manager.BuildNameIndex();
  }
};

// What an accepted file must hold; a refused one nothing.
template <class Manager, class Find>
void CheckTable(const Manager& groups, i32 result, Find find) {
  if (result < 0) {
    if (groups.m_pGroups || groups.m_nGroupCount || groups.m_pSortedIndex) __builtin_trap();
    return;
  }
  for (u32 g = 0; g < groups.m_nGroupCount; ++g) {
    const auto& group = groups.m_pGroups[g];
    for (u32 m = 0; m < group.m_nMemberCount; ++m) {
      const GroupMember& member = group.m_pMembers[m];
      if (member.m_nObject >= 2 || member.m_nElement >= 2 || member.m_bSkip || member.m_pExtra) __builtin_trap();
    }
    const i32 found = find(group.m_szName);
    if (found < 0 || static_cast<u32>(found) >= groups.m_nGroupCount ||
        std::strcmp(groups.m_pGroups[found].m_szName, group.m_szName) != 0)
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scene* scene = new Scene();
  if (size == 0) return 0;
  // The first byte picks the reader: even the item groups, odd the label groups.
  const bool labels = data[0] & 1;
  std::vector<u8> body(data + 1, data + size);
  CUtilsStreamStatic stream(UTILS_STREAM_READ, body.data(), static_cast<u32>(body.size()), nullptr);
  stream.Open();
  CSharedInfos* s = scene->headless.s;
  if (labels) {
    CLabels groups(s);
    const i32 result = groups.ReadLabels(&stream, &scene->manager, 2);
    CheckTable(groups, result, [&](const char* name) { return groups.FindLabel(name); });
    for (u32 g = 0; result == 0 && g < groups.m_nGroupCount; ++g) {
      const u32 item = groups.m_pGroups[g].m_nLabelItem;
      if (item != GROUP_LABEL_NONE && item >= 2) __builtin_trap();
    }
  } else {
    CGroups groups(s);
    const i32 result = groups.ReadGroups(&stream, &scene->manager);
    CheckTable(groups, result, [&](const char* name) { return groups.FindGroup(name); });
  }
  return 0;
}
