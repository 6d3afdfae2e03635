#include "Managers/Groups.h"

#include <cstring>
#include <vector>

#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "World/SeekwellWorld.h"

const wchar* const ITEMS_GROUPS_FILE = u"groups/_items_groups.raw";
const wchar* const LABELS_GROUPS_FILE = u"groups/_labels_groups.raw";
const wchar* const POPUPS_GROUPS_FILE = u"groups/_popups_groups.raw";

bool FormatGroupFilePath(CSharedInfos* sharedInfos, const wchar* name, wchar* out, u32 outSize) {
  const auto* world = dynamic_cast<const CManagedWorld*>(sharedInfos->m_pWorld);
  const u8 mode = world ? ResourceModeStreams(world->m_nAppFlags) : static_cast<u8>(RESOURCE_FILE);
  const bool packed = mode == RESOURCE_MEMORY || mode == RESOURCE_PACKER;
  const i32 written = packed ? UtilsSprintf(out, outSize, u"%s", name)
                             : UtilsSprintf(out, outSize, u"%s%s", sharedInfos->m_szDataPath, name);
  return written >= 0 && static_cast<u32>(written) + 1 < outSize;
}

namespace {

// The fewest bytes of a group record (its two counts and its sorted-index entry; labels add
// two words) and of a member (its length and the zero of an empty reference): counts that the
// bytes left cannot hold are refused before anything is allocated for them.
constexpr u32 kItemGroupBytes = 12;
constexpr u32 kLabelGroupBytes = 20;
constexpr u32 kMemberBytes = 5;

bool ReadWord(CUtilsStream* stream, u32* out) {
  u8 word[4];
  if (!stream->Read(word, 1, 4)) return false;
  *out = UtilsReadU32(word);
  return true;
}

// A text of the file (u32 length, then the bytes) into buffer, which holds GROUP_TEXT_MAX bytes
// and a zero after them.
i32 ReadText(CUtilsStream* stream, char* buffer, u32* length) {
  if (!ReadWord(stream, length)) return ERR_FAILED;
  if (*length > GROUP_TEXT_MAX) return ERR_INVALID_DATA;
  if (*length && !stream->Read(buffer, 1, *length)) return ERR_FAILED;
  buffer[*length] = 0;
  return 0;
}

i32 OutOfMemory(CSharedInfos* sharedInfos) {
  sharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
  return ERR_OUT_OF_MEMORY;
}

template <class Group>
void FreeGroups(Group* groups, u32 count) {
  for (u32 g = 0; groups && g < count; ++g) {
    UTILS_FREE(groups[g].m_szName);
    for (u32 m = 0; groups[g].m_pMembers && m < groups[g].m_nMemberCount; ++m) {
      UTILS_FREE(groups[g].m_pMembers[m].m_pExtra);
    }
    UTILS_FREE(groups[g].m_pMembers);
  }
  UTILS_FREE(groups);
}

// What a group file holds, owned until it is handed to its manager.
template <class Group>
struct GroupTable {
  Group* groups = nullptr;
  u32 count = 0;
  u32* sorted = nullptr;

  ~GroupTable() {
    FreeGroups(groups, count);
    UTILS_FREE(sorted);
  }
};

// Every member reference names an item: "@object@item" read up to its zero.
template <class Group>
i32 ReadMembers(CSharedInfos* s, CUtilsStream* stream, CObjectsManager* objects, char* buffer, Group* group) {
  u32 count = 0;
  if (!ReadWord(stream, &count)) return ERR_FAILED;
  if (count == 0) return 0;
  if (count > stream->GetBytesLeft() / kMemberBytes) return ERR_INVALID_DATA;
  group->m_pMembers = static_cast<GroupMember*>(UTILS_CALLOC(count, sizeof(GroupMember)));
  if (!group->m_pMembers) return OutOfMemory(s);
  group->m_nMemberCount = count;
  for (u32 m = 0; m < count; ++m) {
    u32 length = 0;
    if (const i32 read = ReadText(stream, buffer, &length); read < 0) return read;
    GroupMember* member = &group->m_pMembers[m];
    if (!objects || objects->ParseObjectReference(buffer, &member->m_nObject, &member->m_nElement) < 0) {
      return ERR_FAILED;
    }
  }
  return 0;
}

// The halving search reads the groups through the index: it must hold every group once, in
// ascending order of the names.
template <class Group>
bool IsSortedIndex(const GroupTable<Group>& table) {
  std::vector<u8> seen(table.count, 0);
  for (u32 i = 0; i < table.count; ++i) {
    const u32 g = table.sorted[i];
    if (g >= table.count || seen[g]) return false;
    seen[g] = 1;
    if (i > 0 && std::strcmp(table.groups[table.sorted[i - 1]].m_szName, table.groups[g].m_szName) > 0) return false;
  }
  return true;
}

// The body after the raw-file header. labelItems: null for item groups, else the element count
// of the labels object, the bound of the label items.
template <class Group>
i32 ReadTable(CSharedInfos* s, CUtilsStream* stream, CObjectsManager* objects, const u32* labelItems,
              GroupTable<Group>* table) {
  u32 version = 0;
  if (!ReadWord(stream, &version)) return ERR_FAILED;
  if (version != GROUP_FILE_VERSION) return ERR_FAILED;
  u32 count = 0;
  if (!ReadWord(stream, &count)) return ERR_FAILED;
  if (count == 0) return 0;
  if (count > stream->GetBytesLeft() / (labelItems ? kLabelGroupBytes : kItemGroupBytes)) return ERR_INVALID_DATA;
  table->groups = static_cast<Group*>(UTILS_CALLOC(count, sizeof(Group)));
  if (!table->groups) return OutOfMemory(s);
  table->count = count;
  std::vector<char> buffer(GROUP_TEXT_MAX + 1);
  for (u32 g = 0; g < count; ++g) {
    Group* group = &table->groups[g];
    u32 length = 0;
    if (const i32 read = ReadText(stream, buffer.data(), &length); read < 0) return read;
    group->m_szName = static_cast<char*>(UTILS_ALLOC(length + 1));
    if (!group->m_szName) return OutOfMemory(s);
    std::memcpy(group->m_szName, buffer.data(), length + 1);
    if constexpr (requires { group->m_nLabelItem; }) {
      if (!ReadWord(stream, &group->m_nLabelItem) || !ReadWord(stream, &group->m_nLabelMarker)) return ERR_FAILED;
      // The popup manager lays its pages out on the label item: an item of the labels object.
      if (group->m_nLabelItem != GROUP_LABEL_NONE && group->m_nLabelItem >= *labelItems) return ERR_INVALID_DATA;
    }
    if (const i32 read = ReadMembers(s, stream, objects, buffer.data(), group); read < 0) return read;
  }
  table->sorted = static_cast<u32*>(UTILS_CALLOC(count, sizeof(u32)));
  if (!table->sorted) return OutOfMemory(s);
  for (u32 i = 0; i < count; ++i) {
    if (!ReadWord(stream, &table->sorted[i])) return ERR_FAILED;
  }
  return IsSortedIndex(*table) ? 0 : ERR_INVALID_DATA;
}

// Reads the body into the manager's fields on success; a failure leaves them empty and says
// why in the world's error text.
template <class Manager, class Group>
i32 ReadInto(Manager* manager, CUtilsStream* stream, CObjectsManager* objects, const u32* labelItems) {
  manager->Release();
  GroupTable<Group> table;
  const i32 result = ReadTable(manager->m_pSharedInfos, stream, objects, labelItems, &table);
  if (result < 0) {
    if (result != ERR_OUT_OF_MEMORY) RefuseConstruction(manager->m_pSharedInfos);
    return result;
  }
  manager->m_pGroups = table.groups;
  manager->m_nGroupCount = table.count;
  manager->m_pSortedIndex = table.sorted;
  table.groups = nullptr;
  table.count = 0;
  table.sorted = nullptr;
  manager->m_bLoaded = 1;
  return 0;
}

// Opens the world's group file and reads it with read; a missing file (or one of another
// version or signature) is a game without groups.
template <class Manager, class Read>
i32 LoadFile(Manager* manager, const wchar* name, const wchar* missing, Read read) {
  CSharedInfos* s = manager->m_pSharedInfos;
  auto* world = dynamic_cast<CSeekwellWorld*>(s->m_pWorld);
  constexpr u32 kPathSize = sizeof(s->m_szPathBuffer) / sizeof(wchar);
  if (!world || !FormatGroupFilePath(s, name, s->m_szPathBuffer, kPathSize)) return ERR_FAILED;
  CUtilsStream* stream = world->OpenRawStream(s->m_szPathBuffer, GROUP_FILE_VERSION, world->m_szRawSignatureA, 0);
  if (!stream) {
    UtilsLog(s->m_szLogPath, 0, missing, s->m_szPathBuffer);
    manager->Release();
    manager->m_bLoaded = 1;
    return 0;
  }
  const i32 result = read(stream, world->m_pObjectsManager);
  stream->Close();
  delete stream;
  return result;
}

// The halving search shared by both managers.
template <class Group>
i32 SearchGroups(const Group* groups, u32 count, const u32* sorted, const char* name, u32 length) {
  if (count == 0 || !sorted || !name) return -1;
  u32 low = 0, high = count, middle = count / 2;
  for (;;) {
    const u32 g = sorted[middle];
    const i32 order = CompareNameBytes(name, length, groups[g].m_szName);
    if (order == 0) return static_cast<i32>(g);
    if (order > 0) {
      low = middle > low ? middle : low;
    } else {
      high = middle < high ? middle : high;
    }
    const u32 next = low + (high - low) / 2;
    if (next == middle) return -1;
    middle = next;
  }
}

}  // namespace

// ---- CGroups -------------------------------------------------------------------------------

CGroups::CGroups(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CGroups::~CGroups() { Release(); }

i32 CGroups::Release() {
  FreeGroups(m_pGroups, m_nGroupCount);
  m_pGroups = nullptr;
  m_nGroupCount = 0;
  UTILS_FREE(m_pSortedIndex);
  m_pSortedIndex = nullptr;
  m_bLoaded = 0;
  return 0;
}

i32 CGroups::LoadGroups() {
  return LoadFile(this, ITEMS_GROUPS_FILE, u"# CGroups::LoadGroups failed! missing file \"%s\"\n",
                  [this](CUtilsStream* stream, CObjectsManager* objects) { return ReadGroups(stream, objects); });
}

i32 CGroups::ReadGroups(CUtilsStream* stream, CObjectsManager* objects) {
  return ReadInto<CGroups, ItemGroup>(this, stream, objects, nullptr);
}

i32 CGroups::FindGroup(const char* name) const {
  return name ? SearchGroups(m_pGroups, m_nGroupCount, m_pSortedIndex, name, static_cast<u32>(std::strlen(name))) : -1;
}

i32 CGroups::FindGroup(const char* name, u32 length) const {
  return SearchGroups(m_pGroups, m_nGroupCount, m_pSortedIndex, name, length);
}

u32 CGroups::GetMemberCount(i32 group) const {
  return group >= 0 && static_cast<u32>(group) < m_nGroupCount ? m_pGroups[group].m_nMemberCount : 0;
}

const GroupMember* CGroups::GetMember(i32 group, u32 member) const {
  if (group < 0 || static_cast<u32>(group) >= m_nGroupCount) return nullptr;
  if (member >= m_pGroups[group].m_nMemberCount) return nullptr;
  return &m_pGroups[group].m_pMembers[member];
}

// ---- CLabels -------------------------------------------------------------------------------

CLabels::CLabels(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CLabels::~CLabels() { Release(); }

i32 CLabels::Release() {
  FreeGroups(m_pGroups, m_nGroupCount);
  m_pGroups = nullptr;
  m_nGroupCount = 0;
  UTILS_FREE(m_pSortedIndex);
  m_pSortedIndex = nullptr;
  m_bLoaded = 0;
  return 0;
}

i32 CLabels::LoadLabels() {
  return LoadFile(this, LABELS_GROUPS_FILE, u"# CLabels::LoadLabels failed! missing file \"%s\"\n",
                  [this](CUtilsStream* stream, CObjectsManager* objects) {
                    const CObjectsBase* labels = objects ? objects->GetObject(objects->m_nLabelsObject) : nullptr;
                    return ReadLabels(stream, objects, labels ? labels->m_nElementCount : 0);
                  });
}

i32 CLabels::ReadLabels(CUtilsStream* stream, CObjectsManager* objects, u32 labelItems) {
  return ReadInto<CLabels, LabelGroup>(this, stream, objects, &labelItems);
}

i32 CLabels::FindLabel(const char* name) const {
  return name ? SearchGroups(m_pGroups, m_nGroupCount, m_pSortedIndex, name, static_cast<u32>(std::strlen(name))) : -1;
}
