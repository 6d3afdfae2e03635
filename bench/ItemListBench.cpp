// Walking an item list of 200 entries over four objects of 200 items each: plain names of the
// calling object, "@object@item" and "@OBJnnn@item" references, and five groups of ten members.
// Every name is found by halving search, so the walk grows with the list, not with the objects.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Objects/ItemListIterator.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DWorld.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kObjects = 4;
constexpr u32 kItems = 200;

// Pads to three digits, so alphabetical order is numeric order: 7 gives "item007". The index must
// stay below 1000, since a fourth digit would wrap the unsigned pad count.
std::string ItemName(u32 i) {
  const std::string n = std::to_string(i);
  return "item" + std::string(3 - n.size(), '0') + n;
}

// An in-memory group table, filled once and then left alone, so the pointers GetMember hands out
// stay valid for the whole run.
class BenchGroups : public CItemListGroups {
 public:
  BenchGroups() {
    for (u32 g = 0; g < 5; ++g) {
      names.push_back("group" + std::to_string(g));
      members.emplace_back();
      // The last two values stay within kObjects and kItems: group 4, member 9 gives 4 % 4 = 0 and
      // 49.
      for (u32 m = 0; m < 10; ++m) members.back().push_back({static_cast<u8>(m == 3), nullptr, g % kObjects, g * 10 + m});
    }
  }
  // The length is compared first, so a prefix does not match, and the name needs no terminator.
  // Returns -1 when no group has the name.
  i32 FindGroup(const char* name, u32 length) const override {
    for (u32 i = 0; i < names.size(); ++i) {
      if (names[i].size() == length && names[i].compare(0, length, name, length) == 0) return static_cast<i32>(i);
    }
    return -1;
  }
  u32 GetMemberCount(i32 group) const override { return static_cast<u32>(members[group].size()); }
  // Null past the last member; the group itself is not checked and must be an index FindGroup
  // returned.
  const GroupMember* GetMember(i32 group, u32 member) const override {
    return member < members[group].size() ? &members[group][member] : nullptr;
  }
  std::vector<std::string> names;
  std::vector<std::vector<GroupMember>> members;
};

class BenchLists {
 public:
  BenchLists() {
    CSharedInfos* s = m_world.m_pSharedInfos;
    // Zeroed memory with no constructor run, so the defaults are filled in before the block is
    // attached; the destructor frees it.
    m_ex = static_cast<CSharedInfosEx*>(UTILS_CALLOC(1, sizeof(CSharedInfosEx)));
    SetSharedInfosExDefaults(m_ex);
    s->m_pSharedInfosEx = m_ex;
    m_manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(kObjects, sizeof(CObjectsBase*)));
    m_manager.m_nObjectCount = kObjects;
    for (u32 o = 0; o < kObjects; ++o) {
      CObjectsBase* object = new CObjectsBase(s, o, 0);
      m_manager.m_ppObjects[o] = object;
      const std::string name = "object" + std::to_string(o);
      object->m_szName = UtilsStrDupA(name.c_str(), static_cast<u32>(name.size()));
      object->m_pElements = object->AllocElements(kItems);
      object->m_nElementCount = kItems;
      // Names in reverse order, so that the sorted index differs from the element order.
      for (u32 i = 0; i < kItems; ++i) {
        object->InitElement(i);
        const std::string item = ItemName(kItems - 1 - i);
        object->GetElement(i)->m_szName = UtilsStrDupA(item.c_str(), static_cast<u32>(item.size()));
      }
      // The index is built from the names, so it comes after the loop that sets them.
      object->BuildElementNameIndex();
    }
    m_manager.BuildNameIndex();
    // 200 entries: 150 names, 25 "@object@item", 20 "@OBJnnn@item", 5 groups.
    for (u32 i = 0; i < 200; ++i) {
      if (!m_list.empty()) m_list += ", ";
      if (i % 40 == 39) {
        m_list += "@GP@group" + std::to_string(i / 40);
      } else if (i % 8 == 1) {
        // i = 9 gives "@object1@item063".
        m_list += "@object" + std::to_string(i % kObjects) + "@" + ItemName((i * 7) % kItems);
      } else if (i % 10 == 2) {
        // The number counts from 1: i = 12 gives "@OBJ001@item036".
        m_list += "@OBJ00" + std::to_string(1 + i % kObjects) + "@" + ItemName((i * 3) % kItems);
      } else {
        // 13 shares no factor with 200, so no plain name repeats.
        m_list += ItemName((i * 13) % kItems);
      }
    }
  }
  // The manager is released while the shared block is still attached; the pointer is then cleared
  // before the block is freed, because m_world is destroyed after this body.
  ~BenchLists() {
    m_manager.Release();
    m_world.m_pSharedInfos->m_pSharedInfosEx = nullptr;
    UTILS_FREE(m_ex);
  }

  // Declared before m_manager, whose initializer reads its shared infos.
  CWorld m_world;
  CSharedInfosEx* m_ex = nullptr;
  CObjectsManager m_manager{m_world.m_pSharedInfos};
  BenchGroups m_groups;
  std::string m_list;
};

void BM_ItemListWalk200(benchmark::State& state) {
  BenchLists lists;
  u32 found = 0;
  for (auto _ : state) {
    ItemListIterator it;
    // Reset on each pass, so the counter reports one walk, not the sum.
    found = 0;
    for (ItemListBegin(&it, &lists.m_manager, &lists.m_groups, lists.m_list.c_str(), 0); !it.m_bEnd; ItemListNext(&it)) {
      ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["items"] = static_cast<double>(found);
}
BENCHMARK(BM_ItemListWalk200);

}  // namespace

BENCHMARK_MAIN();
