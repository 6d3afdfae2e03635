// The objects manager's share of the construction: the object table, the object factory, the
// per-object files and the name index.
#include <cstring>
#include <new>

#include "Objects/ItemListIterator.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Interfaces/ObjectsInterface.h"
#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Interfaces/ObjectsInterfaceButtons.h"
#include "Interfaces/ObjectsInterfaceEffects.h"
#include "Interfaces/ObjectsInterfaceHint.h"
#include "Interfaces/ObjectsInterfaceLabels.h"
#include "Interfaces/ObjectsInterfaceMonitor.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Interfaces/ObjectsInterfaceToolbarInventory.h"
#include "Interfaces/ObjectsInterfaceToolbarItemsList.h"
#include "Interfaces/ObjectsInterfaceToolbox.h"
#include "Interfaces/ObjectsInterfaceTuto.h"
#include "MiniGames/MiniGameLevels.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "OrvaneUtils/Dichotomy.h"
#include "OrvaneUtils/ObjectTypes.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SharedInfosEx.h"

// Only records the error; each caller still has to return ERR_INVALID_DATA itself.
void RefuseConstruction(CSharedInfos* sharedInfos) {
  UtilsStrCopyW(sharedInfos->m_szLastError, 260, RAW_TEXT_MISSING);
  sharedInfos->m_nLastError = static_cast<u32>(ERR_INVALID_DATA);
}

namespace {

// ---- The object factory: one row per type id that has a class ------------------------------

using ObjectMaker = CObjectsBase* (*)(CSharedInfos*, u32, u32);

// Gives every class's constructor the same plain function signature, so that it fits in the table
// below. The nothrow form turns a failed allocation into null, which the callers test for.
template <class T>
CObjectsBase* Make(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId) {
  return new (std::nothrow) T(sharedInfos, objectIndex, constructId);
}

struct ObjectClassRow {
  u32 type;
  ObjectMaker make;
};

// Searched by type id, so the order of the rows does not matter, but an id without a row here
// yields null. A new class also needs its id in the table behind FindObjectType, or ReadObjectRows
// refuses the construction.
constexpr ObjectClassRow kObjectClasses[] = {
    {257, Make<CObjectsInterfaceMenu>},
    {258, Make<CObjectsInterfaceLabels>},
    {259, Make<CObjectsInterfacePopups>},
    {260, Make<CObjectsInterfaceToolbox>},
    {261, Make<CObjectsInterfaceMonitor>},
    {262, Make<CObjectsInterfaceEffects>},
    {263, Make<CObjectsInterfaceHint>},
    {264, Make<CObjectsInterfaceTuto>},
    {265, Make<CObjectsInterfaceButtons>},
    {267, Make<CObjectsInterfaceToolbarItemsList>},
    {268, Make<CObjectsInterfaceToolbarInventory>},
    {513, Make<CObjectsLevelExploration>},
    {514, Make<CObjectsLevelJigsaw>},
    {515, Make<CObjectsLevelShoot>},
    {516, Make<CObjectsLevelSliding>},
    {517, Make<CObjectsLevelMatch3>},
    {518, Make<CObjectsLevelMemory>},
    {519, Make<CObjectsLevelPair>},
    {520, Make<CObjectsLevelPuzzle>},
    {521, Make<CObjectsLevelSwitch>},
    {522, Make<CObjectsLevelWheels>},
    {523, Make<CObjectsLevelWheelStack>},
    {524, Make<CObjectsLevelLabyrinthe>},
    {525, Make<CObjectsLevelTubing>},
};

// ---- The object table ----------------------------------------------------------------------

constexpr u32 kIndexWordCount = 7;
constexpr u32 kRowBytes = 12;

// One decoded row of the object table, its fields in file order.
struct ObjectRow {
  u32 type;
  u32 index;
  u32 constructId;
};

// The type an index word must name, 0 when any object will do. The managers reach these
// interfaces as their own classes, so another type in their place cannot be used.
constexpr u32 kIndexWordTypes[kIndexWordCount] = {0, 258, 259, 260, 0, 0, 262};

// Puts an empty string in place of a null name, so that comparing and sorting never meet a null
// pointer. Two unnamed objects therefore count as bearing the same name.
const char* NameOf(CObjectsBase* object) { return object->m_szName ? object->m_szName : ""; }

}  // namespace

CObjectsBase* MakeObjectOfType(CSharedInfos* sharedInfos, u32 type, u32 objectIndex, u32 constructId) {
  for (const ObjectClassRow& c : kObjectClasses) {
    if (c.type == type) return c.make(sharedInfos, objectIndex, constructId);
  }
  return nullptr;
}

CObjectsBase* CObjectsManager::CreateObject(const CObjectTypeInfo* row, u32 objectIndex, u32 constructId) {
  return row ? MakeObjectOfType(m_pSharedInfos, row->m_nType, objectIndex, constructId) : nullptr;
}

// Works in two phases: the header, the rows and the index words are read and checked with local
// copies only, then the array, the count and the index fields are set and the objects created. A
// refusal in the first phase leaves the manager's own fields as they were.
i32 CObjectsManager::ReadObjectRows(CUtilsStream* stream) {
  CSharedInfos* s = m_pSharedInfos;
  // The table is read once per run; a second one would orphan the objects of the first.
  if (!stream || m_ppObjects) return ERR_FAILED;
  // 32 bytes: the object count, then the seven index words.
  u8 header[4 * (1 + kIndexWordCount)];
  if (!stream->Read(header, 1, sizeof(header))) return ERR_FAILED;
  const u32 count = UtilsReadU32(header);
  // The product is taken in 64 bits: a count of 357913942 needs 4294967304 bytes, which would wrap
  // to 8 in 32 bits and pass the test.
  if (static_cast<u64>(count) * kRowBytes > stream->GetBytesLeft()) {
    RefuseConstruction(s);
    return ERR_INVALID_DATA;
  }
  // The table is read in one go, and everything is checked before the manager changes.
  const u64 tableBytes = static_cast<u64>(count) * kRowBytes;
  // An empty table allocates nothing and is no error; a size that does not fit 32 bits ends as
  // null and is reported as out of memory.
  UtilsBuffer<u8> table(tableBytes && tableBytes <= 0xFFFFFFFFu ? static_cast<u8*>(UTILS_ALLOC(static_cast<u32>(tableBytes)))
                                                                : nullptr);
  if (tableBytes && !table) {
    s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  if (tableBytes && !stream->Read(table.get(), 1, static_cast<u32>(tableBytes))) return ERR_FAILED;
  // Decodes row i from the raw bytes on every call, row 2 from byte 24 for instance. It does not
  // check i, so callers must keep it below count.
  auto rowAt = [&table](u32 i) {
    const u8* row = table.get() + static_cast<size_t>(i) * kRowBytes;
    return ObjectRow{UtilsReadU32(row), UtilsReadU32(row + 4), UtilsReadU32(row + 8)};
  };
  for (u32 i = 0; i < count; ++i) {
    // The rest of the game addresses an object by its index as a position of the array.
    const ObjectRow row = rowAt(i);
    if (!FindObjectType(row.type) || row.index != i) {
      RefuseConstruction(s);
      return ERR_INVALID_DATA;
    }
  }
  u32 words[kIndexWordCount];
  for (u32 k = 0; k < kIndexWordCount; ++k) {
    // The + 1 skips the count: word 0 lies at byte 4, word 6 at byte 28.
    words[k] = UtilsReadU32(header + 4 * (k + 1));
    if (words[k] == OBJECT_NONE) continue;
    // The range test must come first, since rowAt would otherwise read past the table. A word
    // equal to count is already out of range.
    if (words[k] >= count || (kIndexWordTypes[k] && rowAt(words[k]).type != kIndexWordTypes[k])) {
      RefuseConstruction(s);
      return ERR_INVALID_DATA;
    }
  }

  if (count) {
    // Zeroed, so that after a failure halfway the positions not yet filled read as null rather
    // than as stray pointers.
    m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(count, sizeof(CObjectsBase*)));
    if (!m_ppObjects) {
      s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
  }
  // Set before the objects are made, so that the count covers a partly filled array too.
  m_nObjectCount = count;
  // The order must match the file and kIndexWordTypes: m_nLabelsObject stands at place 1, where
  // type 258 is demanded.
  u32* fields[kIndexWordCount] = {&m_nStartLevel,  &m_nLabelsObject, &m_nPopupsObject,    &m_nToolboxObject,
                                  &m_nTutoObject,  &m_nHintObject,   &m_nEffectsInterface};
  for (u32 k = 0; k < kIndexWordCount; ++k) *fields[k] = words[k];
  for (u32 i = 0; i < count; ++i) {
    const ObjectRow row = rowAt(i);
    m_ppObjects[i] = CreateObject(FindObjectType(row.type), row.index, row.constructId);
    // Whatever the reason for the null, it is reported as out of memory.
    if (!m_ppObjects[i]) {
      s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
  }
  return 0;
}

// Needs a ReadObjectRows that succeeded, as the array entries are used without a null test.
i32 CObjectsManager::LoadObjectFiles() {
  const wchar* rawFolder = m_pSharedInfos->m_pSharedInfosEx->m_szRawFolder;
  // The folder part of the names is formatted once; only the index changes.
  wchar path[UTILS_PATH_MAX];
  // The returned length is where the index part starts, so each pass overwrites only the tail:
  // object 12 gives "_object_12.raw" after the folder.
  const u32 folder = static_cast<u32>(UtilsSprintf(path, u"%s_object_", rawFolder));
  for (u32 i = 0; i < m_nObjectCount; ++i) {
    CObjectsBase* object = m_ppObjects[i];
    if (object->Load() < 0) return ERR_FAILED;
    UtilsSprintf(path + folder, UTILS_PATH_MAX - folder, u"%d.raw", i);
    if (object->LoadElementInfosFromRaw(path) < 0) return ERR_FAILED;
    object->UpdateElementIdRange();
  }
  // A second loop, so that every object has its elements before the first Resize runs.
  for (u32 i = 0; i < m_nObjectCount; ++i) {
    if (m_ppObjects[i]->Resize() < 0) return ERR_FAILED;
  }
  return 0;
}

i32 CObjectsManager::BuildNameIndex() {
  CSharedInfos* s = m_pSharedInfos;
  // The old index goes first, so after any failure below there is none and FindObjectByName
  // answers -1.
  UTILS_FREE(m_pNameIndex);
  m_pNameIndex = nullptr;
  u32* sorted = nullptr;
  {
    // The sorter lives only in this block; the array it makes outlives it and belongs to the
    // manager. A failed Add leaves sorted null, which ends as out of memory below.
    CDichotomy names(s);
    bool added = true;
    for (u32 i = 0; i < m_nObjectCount && added; ++i) added = names.Add(NameOf(m_ppObjects[i]), i) >= 0;
    if (added) sorted = names.MakeSortedArray();
  }
  if (!sorted) {
    s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  // Lookups, saved games and references find objects by name: two of one name would make
  // one of them unreachable.
  for (u32 i = 1; i < m_nObjectCount; ++i) {
    // Sorting puts equal names side by side, so comparing neighbours finds every duplicate in one
    // pass.
    if (std::strcmp(NameOf(m_ppObjects[sorted[i - 1]]), NameOf(m_ppObjects[sorted[i]])) == 0) {
      UTILS_FREE(sorted);
      RefuseConstruction(s);
      return ERR_INVALID_DATA;
    }
  }
  m_pNameIndex = sorted;
  return 0;
}

i32 CObjectsManager::FindObjectByName(const char* name) {
  return name ? FindObjectByName(name, static_cast<u32>(std::strlen(name))) : -1;
}

// Halves the range lo to hi of the name index, so CompareNameBytes must order names just as the
// index was sorted. An empty name is turned away at once, which means an unnamed object cannot be
// found here.
i32 CObjectsManager::FindObjectByName(const char* name, u32 length) {
  if (!name || length == 0 || !m_pNameIndex || m_nObjectCount == 0) return -1;
  u32 lo = 0, hi = m_nObjectCount, mid = hi / 2;
  for (;;) {
    const i32 order = CompareNameBytes(name, length, NameOf(m_ppObjects[m_pNameIndex[mid]]));
    if (order == 0) return static_cast<i32>(m_pNameIndex[mid]);
    if (order < 0) {
      hi = mid;
    } else {
      lo = mid;
    }
    const u32 next = lo + (hi - lo) / 2;
    // A bound is set to mid itself, not past it, so the search ends when the midpoint stops
    // moving. With 5 objects and a name after all others, mid goes 2, 3, 4, then 4 again: not
    // found.
    if (next == mid) return -1;
    mid = next;
  }
}

// A plain walk that needs no name index and skips positions still null. Unlike FindObjectByName,
// an empty name here matches an unnamed object.
i32 CObjectsManager::FindObjectByTypeAndName(const char* name, u32 typeId) {
  for (u32 i = 0; i < m_nObjectCount; ++i) {
    const CObjectsBase* object = m_ppObjects[i];
    if (!object || object->m_nType != typeId) continue;
    if (!name || std::strcmp(NameOf(m_ppObjects[i]), name) == 0) return static_cast<i32>(i);
  }
  return -1;
}

// The longest object or item name a reference may carry.
constexpr u32 REFERENCE_NAME_MAX = 255;

i32 CObjectsManager::ParseObjectReference(const char* reference, u32* objectIndex, u32* itemIndex) {
  if (!reference || reference[0] != '@') return ERR_FAILED;
  const char* second = std::strchr(reference + 1, '@');
  if (!second) return ERR_FAILED;
  // For "@hall@door@2" the second '@' is at 5, so the length is 5 - 0 - 1 = 4 and the item name is
  // "door@2". "@@door" gives length 0, which the lookup refuses.
  const u32 objectLength = static_cast<u32>(second - reference - 1);
  const char* itemName = second + 1;
  if (objectLength > REFERENCE_NAME_MAX || std::strlen(itemName) > REFERENCE_NAME_MAX) return ERR_FAILED;
  const i32 object = FindObjectByName(reference + 1, objectLength);
  if (object < 0) return ERR_FAILED;
  CObjectsBase* owner = m_ppObjects[object];
  for (u32 i = 0; i < owner->m_nElementCount; ++i) {
    const char* name = owner->GetElement(i)->m_szName;
    // An item without a name compares as empty, so "@hall@" finds the first unnamed item of hall.
    if (std::strcmp(name ? name : "", itemName) == 0) {
      *objectIndex = static_cast<u32>(object);
      *itemIndex = i;
      return 0;
    }
  }
  return ERR_FAILED;
}

// OBJECT_NONE is the largest u32 and so never below the count: an index word that names no object
// can be passed as it is and gives null.
CObjectsBase* CObjectsManager::GetObject(u32 objectIndex) {
  return objectIndex < m_nObjectCount ? m_ppObjects[objectIndex] : nullptr;
}
