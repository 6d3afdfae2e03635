// CObjectsBase: named positions of the object and its items, item lookup by name, and the
// element id range.
#include "Objects/ObjectsBase.h"

#include <algorithm>
#include <cstring>

#include "Objects/ItemListIterator.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// A row without a name answers to "default". Object rows store a name with its spaces made
// '_', so a space and a '_' compare equal: a spaced name finds the row it made, instead of
// adding one more row at every call.
char Folded(char c) { return c == ' ' ? '_' : c; }
bool RowNameIs(const char* rowName, const char* name) {
  const char* a = rowName ? rowName : "default";
  const char* b = name ? name : "default";
  for (; *a && *b; ++a, ++b) {
    if (Folded(*a) != Folded(*b)) return false;
  }
  return *a == *b;
}

// A row that cannot be added is no row at all, never row 0 (the base position).
u32 NoRow(CSharedInfos* shared) {
  shared->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
  return CONSTRUCT_POSITION_NONE;
}

}  // namespace

u32 CObjectsBase::AddConstructPosition(const char* name) {
  for (u32 i = 0; i < m_nConstructPositionCount; ++i) {
    if (RowNameIs(m_pConstructPositions[i].m_szName, name)) return i;
  }
  char* copy = nullptr;
  if (name) {
    const size_t length = std::strlen(name);
    copy = static_cast<char*>(UTILS_ALLOC(static_cast<u32>(length + 1)));
    if (!copy) return NoRow(m_pSharedInfos);
    for (size_t i = 0; i <= length; ++i) copy[i] = name[i] == ' ' ? '_' : name[i];
  }
  auto* grown = static_cast<ConstructPosition*>(
      UTILS_REALLOC(m_pConstructPositions, (m_nConstructPositionCount + 1) * sizeof(ConstructPosition)));
  if (!grown) {
    UTILS_FREE(copy);
    return NoRow(m_pSharedInfos);
  }
  m_pConstructPositions = grown;
  m_pConstructPositions[m_nConstructPositionCount] = {0.0f, 0.0f, 0.0f, copy};
  return m_nConstructPositionCount++;
}

i32 CObjectsBase::FindElementConstructPosition(u32 item, const char* name) {
  if (item >= m_nElementCount) return -1;
  const ElementInfo* element = GetElement(item);
  for (u32 i = 0; i < element->m_nPositionCount; ++i) {
    if (RowNameIs(element->m_pPositions[i].m_szName, name)) return static_cast<i32>(i);
  }
  return -1;
}

i32 CObjectsBase::FindItemByName(const char* name) {
  return name ? FindItemByName(name, static_cast<u32>(std::strlen(name))) : -1;
}

// An item's name for ordering and lookups: a missing one is the empty name.
static const char* ItemNameOf(CObjectsBase* object, u32 item) {
  const char* name = object->GetElement(item)->m_szName;
  return name ? name : "";
}

i32 CObjectsBase::BuildElementNameIndex() {
  UTILS_FREE(m_pElementNameIndex);
  m_pElementNameIndex = nullptr;
  UTILS_FREE(m_pElementNameKeys);
  m_pElementNameKeys = nullptr;
  m_nElementNameCount = 0;
  m_bElementNamesDistinct = 0;
  if (m_nElementCount == 0) return 0;
  UtilsBuffer<u32> order(static_cast<u32*>(UTILS_ALLOC(m_nElementCount * sizeof(u32))));
  UtilsBuffer<SavedNameKey> keys(static_cast<SavedNameKey*>(UTILS_CALLOC(m_nElementCount, sizeof(SavedNameKey))));
  if (!order || !keys) return ERR_OUT_OF_MEMORY;
  // Each name is taken once, beside its item, so that the sort compares names without going
  // back to the records at every step.
  struct NamedItem {
    const char* name;
    u32 item;
  };
  constexpr u32 kLocalItems = 64;
  NamedItem local[kLocalItems];
  UtilsBuffer<NamedItem> heap;
  NamedItem* named = local;
  if (m_nElementCount > kLocalItems) {
    heap.reset(static_cast<NamedItem*>(UTILS_ALLOC(m_nElementCount * sizeof(NamedItem))));
    if (!heap) return ERR_OUT_OF_MEMORY;
    named = heap.get();
  }
  for (u32 i = 0; i < m_nElementCount; ++i) {
    named[i] = {ItemNameOf(this, i), i};
    SavedNameKey& key = keys.get()[i];
    key.m_nLength = static_cast<u32>(std::strlen(named[i].name));
    for (u32 k = 0; k < key.m_nLength && k < SAVED_NAME_KEY_BYTES; ++k)
      key.m_aHead[k] = static_cast<u8>(~static_cast<u8>(named[i].name[k]));
  }
  std::sort(named, named + m_nElementCount, [](const NamedItem& a, const NamedItem& b) {
    const i32 c = std::strcmp(a.name, b.name);
    return c != 0 ? c < 0 : a.item < b.item;
  });
  // Items of one name sit together: the element file allows several items without a name only.
  bool distinct = true;
  for (u32 i = 1; distinct && i < m_nElementCount; ++i) {
    distinct = !named[i].name[0] || std::strcmp(named[i - 1].name, named[i].name) != 0;
  }
  for (u32 i = 0; i < m_nElementCount; ++i) order.get()[i] = named[i].item;
  m_pElementNameIndex = order.release();
  m_pElementNameKeys = keys.release();
  m_nElementNameCount = m_nElementCount;
  m_bElementNamesDistinct = distinct ? 1 : 0;
  return 0;
}

i32 CObjectsBase::FindItemByName(const char* name, u32 length) {
  if (!name) return -1;
  if (m_pElementNameIndex && m_nElementNameCount == m_nElementCount) {
    u32 lo = 0, hi = m_nElementNameCount, mid = hi / 2;
    for (;;) {
      const i32 order = CompareNameBytes(name, length, ItemNameOf(this, m_pElementNameIndex[mid]));
      if (order == 0) {
        // Items of one name sit together in index order: the first of them answers.
        while (mid > 0 && CompareNameBytes(name, length, ItemNameOf(this, m_pElementNameIndex[mid - 1])) == 0) --mid;
        return static_cast<i32>(m_pElementNameIndex[mid]);
      }
      if (order < 0) {
        hi = mid;
      } else {
        lo = mid;
      }
      const u32 next = lo + (hi - lo) / 2;
      if (next == mid) return -1;
      mid = next;
    }
  }
  for (u32 i = 0; i < m_nElementCount; ++i) {
    const char* itemName = GetElement(i)->m_szName;
    if (itemName && CompareNameBytes(name, length, itemName) == 0) return static_cast<i32>(i);
  }
  return -1;
}

i32 CObjectsBase::FindItemByName(const char* name, u32 length, u32 likely) {
  // The empty name may be borne by several items: the first of them answers, found by the search.
  const bool alone = m_pElementNameIndex && m_nElementNameCount == m_nElementCount && m_bElementNamesDistinct;
  if (name && length > 0 && alone && likely < m_nElementCount &&
      CompareNameBytes(name, length, ItemNameOf(this, likely)) == 0) {
    return static_cast<i32>(likely);
  }
  return FindItemByName(name, length);
}

void CObjectsBase::UpdateElementIdRange() {
  u32 lowest = 0xFFFFFFFFu;
  u32 highest = 0xFFFFFFFFu;
  for (u32 i = 0; i < m_nElementCount; ++i) {
    const u32 id = static_cast<u32>(GetElement(i)->m_nId);
    if (id == 0xFFFFFFFFu) continue;
    if (lowest == 0xFFFFFFFFu || id < lowest) lowest = id;
    if (highest == 0xFFFFFFFFu || id > highest) highest = id;
  }
  if (m_nMinElementId != static_cast<i32>(lowest)) m_nMinElementId = static_cast<i32>(lowest);
  if (m_nMaxElementId != static_cast<i32>(highest)) m_nMaxElementId = static_cast<i32>(highest);
}
