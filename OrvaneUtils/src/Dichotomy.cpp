#include "OrvaneUtils/Dichotomy.h"

#include <algorithm>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

struct DichotomyPair {
  const char* name;
  u32 value;
  u32 order;  // position in the order of addition, set when sorting
};

// Byte-wise unsigned comparison: negative, 0 or positive.
i32 CompareNames(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const u8*>(a);
  const auto* y = reinterpret_cast<const u8*>(b);
  while (*x && *x == *y) {
    ++x;
    ++y;
  }
  return static_cast<i32>(*x) - static_cast<i32>(*y);
}

}  // namespace

CDichotomy::CDichotomy(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CDichotomy::~CDichotomy() {
  for (void* pair = m_listPairs.GetFirst(); pair; pair = m_listPairs.RemoveCurrent(0)) UTILS_FREE(pair);
}

i32 CDichotomy::Add(const char* name, u32 value) {
  if (!name) return ERR_FAILED;
  auto* pair = static_cast<DichotomyPair*>(UTILS_ALLOC(sizeof(DichotomyPair)));
  if (!pair) return ERR_OUT_OF_MEMORY;
  *pair = {name, value, 0};
  if (m_listPairs.AddTail(pair, false) < 0) {
    UTILS_FREE(pair);
    return ERR_OUT_OF_MEMORY;
  }
  return ERR_OK;
}

u32* CDichotomy::MakeSortedArray() {
  const u32 count = m_listPairs.GetCount();
  if (count == 0) return nullptr;
  auto** pairs = static_cast<DichotomyPair**>(UTILS_ALLOC(count * sizeof(DichotomyPair*)));
  u32* values = static_cast<u32*>(UTILS_ALLOC(count * sizeof(u32)));
  if (!pairs || !values) {
    UTILS_FREE(pairs);
    UTILS_FREE(values);
    return nullptr;
  }
  u32 n = 0;
  for (void* p = m_listPairs.GetFirst(); p && n < count; p = m_listPairs.GetNext()) {
    pairs[n] = static_cast<DichotomyPair*>(p);
    pairs[n]->order = n;
    ++n;
  }
  // Equal names: the later pair goes first, as when each new pair is placed before the equal
  // ones already in the array.
  std::sort(pairs, pairs + n, [](const DichotomyPair* a, const DichotomyPair* b) {
    const i32 c = CompareNames(a->name, b->name);
    return c != 0 ? c < 0 : a->order > b->order;
  });
  for (u32 i = 0; i < n; ++i) values[i] = pairs[i]->value;
  UTILS_FREE(pairs);
  return values;
}

u32 CDichotomy::GetCount() { return m_listPairs.GetCount(); }

u8 CountDoublings(u32 from, u32 to) {
  if (from == 0 || from >= to) return 0;
  // In 64 bits the shift cannot wrap, so the walk always ends: from << 32 exceeds any u32.
  for (u8 k = 1; k < 32; ++k) {
    if ((static_cast<u64>(from) << k) >= to) return k;
  }
  return 0;
}
