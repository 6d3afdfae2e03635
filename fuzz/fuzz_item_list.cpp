// Fuzz target: any text as a script's item list and object list, walked against three objects
// (one without items) and item groups with skipped, empty and out-of-range members, and as an
// object reference. Every item found must lie inside its object, a walk must end, and the text
// must come back unchanged.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzObjects.h"
#include "Objects/ItemListIterator.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

class Groups : public CItemListGroups {
 public:
  i32 FindGroup(const char* name, u32 length) const override {
    for (u32 i = 0; i < 4; ++i) {
      if (std::strlen(kNames[i]) == length && std::memcmp(kNames[i], name, length) == 0) return static_cast<i32>(i);
    }
    return -1;
  }
  u32 GetMemberCount(i32 group) const override { return static_cast<u32>(members[group].size()); }
  const GroupMember* GetMember(i32 group, u32 member) const override {
    return member < members[group].size() ? &members[group][member] : nullptr;
  }
  static constexpr const char* kNames[4] = {"g", "skip", "empty", "bad"};
  std::vector<std::vector<GroupMember>> members = {
      {{0, nullptr, 0, 1}, {0, nullptr, 1, 0}},
      {{1, nullptr, 0, 0}, {1, nullptr, 1, 1}},
      {},
      {{0, nullptr, 5, 0}, {0, nullptr, 2, 0}, {0, nullptr, 0, 40}, {0, nullptr, 0xFFFFFFFF, 0xFFFFFFFF}},
  };
};

struct Scene {
  fuzz::ObjectsHeadless headless;
  CObjectsManager manager{headless.s};
  Groups groups;
  Scene() {
    const std::vector<std::pair<const char*, std::vector<const char*>>> table = {
        {"a", {"a", "b", "a@b", "*", " x", "a"}}, {"OBJ0x1", {"b", "key"}}, {"hall", {}}};
    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(3, sizeof(CObjectsBase*)));
    manager.m_nObjectCount = 3;
    for (u32 o = 0; o < 3; ++o) {
      CObjectsBase* object = new fuzz::Object(headless.s);
      object->m_nIndex = o;
      object->m_szName = UtilsStrDupA(table[o].first, 0);
      const u32 count = static_cast<u32>(table[o].second.size());
      if (count) object->m_pElements = object->AllocElements(count);
      object->m_nElementCount = count;
      for (u32 i = 0; i < count; ++i) {
        object->InitElement(i);
        object->GetElement(i)->m_szName = UtilsStrDupA(table[o].second[i], 0);
      }
      object->BuildElementNameIndex();
      manager.m_ppObjects[o] = object;
    }
    manager.BuildNameIndex();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scene* scene = new Scene();
  if (size == 0) return 0;
  // The first byte picks the calling object (3: none of them).
  const u32 caller = data[0] % 4;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string before = text;

  ItemListIterator it;
  u64 steps = 0;
  for (ItemListBegin(&it, &scene->manager, &scene->groups, text.c_str(), caller); !it.m_bEnd; ItemListNext(&it)) {
    CObjectsBase* object = it.m_nObject >= 0 ? scene->manager.GetObject(static_cast<u32>(it.m_nObject)) : nullptr;
    if (!object || it.m_nElement < 0 || static_cast<u32>(it.m_nElement) >= object->m_nElementCount) __builtin_trap();
    // Each token gives at most a group's members or one object's items.
    if (++steps > 16 * (size + 1)) __builtin_trap();
  }
  ObjectListIterator objects;
  for (ObjectListBegin(&objects, &scene->manager, text.c_str(), caller); !objects.m_bEnd; ObjectListNext(&objects)) {
    if (objects.m_nObject < 0 || static_cast<u32>(objects.m_nObject) >= 3) __builtin_trap();
  }
  u32 object = 0, item = 0;
  if (scene->manager.ParseObjectReference(text.c_str(), &object, &item) == 0 &&
      (object >= 3 || item >= scene->manager.GetObject(object)->m_nElementCount)) {
    __builtin_trap();
  }
  const char* cursor = text.c_str();
  ListToken token;
  while (ItemListNextToken(&cursor, &token)) {
    if (token.m_nLength == 0 || token.m_pText + token.m_nLength > text.c_str() + text.size()) __builtin_trap();
  }
  if (text != before) __builtin_trap();
  return 0;
}
