// CGroups and CLabels: the named groups of items of the construction's group files. CGroups
// holds the item groups of "groups/_items_groups.raw", which script item lists name with
// "@GP@group"; CLabels the label groups of "groups/_labels_groups.raw", which popup texts show
// beside their pages. Both are created by LoadWorld right after the construction (the members
// name items of its objects) and released at shutdown.
//
// Group file, little-endian (the popups group file of the extra-text manager shares the header,
// the second version word and the texts stored as a u32 byte count and the bytes):
//   u16 20, u32 signature length n (its zero included), n bytes of the raw-file signature,
//   u32 20, u32 group count G,
//   G x {u32 name length L, L name bytes (a stored zero at the end is allowed),
//        [labels only: u32 label item (element index in the labels object, -1 none),
//                      u32 label marker (-1: the group has no label item)],
//        u32 member count M, M x {u32 length K (its zero included), K bytes "@object@item"}},
//   G x u32 sorted index: the group indices in ascending byte order (unsigned) of the names.
//
// A missing file, or one of another version or signature, is no error: the game runs without
// groups. Everything else is checked before it is used: texts longer than 4,096 bytes, counts
// the file cannot hold, a sorted index that is not a sorted permutation of the groups, a label
// item that is not an item of the labels object and a member that names no item all refuse the
// file, and a refused file leaves the manager empty.
#pragma once

#include "Objects/ItemListIterator.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
class CObjectsManager;
class CUtilsStream;

constexpr u32 GROUP_FILE_VERSION = 20;
// The longest name or member reference a group file may hold, in bytes.
constexpr u32 GROUP_TEXT_MAX = 4096;
// The label item and label marker that mean "none".
constexpr u32 GROUP_LABEL_NONE = 0xFFFFFFFFu;

extern const wchar* const ITEMS_GROUPS_FILE;   // "groups/_items_groups.raw"
extern const wchar* const LABELS_GROUPS_FILE;  // "groups/_labels_groups.raw"
extern const wchar* const POPUPS_GROUPS_FILE;  // "groups/_popups_groups.raw"

struct ItemGroup {
  char* m_szName;  // owned
  GroupMember* m_pMembers;  // owned
  u32 m_nMemberCount;
};

struct LabelGroup {
  char* m_szName;  // owned
  GroupMember* m_pMembers;  // owned
  u32 m_nMemberCount;
  u32 m_nLabelItem;    // element of the labels object that lays the page out, -1 none
  u32 m_nLabelMarker;  // -1 when the group has no label item
};

// Builds the path of a group file as the game opens it: the plain name when the construction
// comes from the packer or from memory, else behind the data path. false when it does not fit.
bool FormatGroupFilePath(CSharedInfos* sharedInfos, const wchar* name, wchar* out, u32 outSize);

class CGroups : public CRootObject, public CItemListGroups {
 public:
  explicit CGroups(CSharedInfos* sharedInfos);
  ~CGroups() override;

  // Reads "groups/_items_groups.raw" of the world. 0 (also for a missing file: no groups);
  // ERR_FAILED (second version word, short file, a member that names no item), ERR_INVALID_DATA
  // (refused content), ERR_OUT_OF_MEMORY (also the world's last error). A failure leaves the
  // manager empty with the world's error text set.
  virtual i32 LoadGroups();
  // Frees every group; 0.
  virtual i32 Release();
  // The body after the raw-file header, its members resolved with objects (may be null: then
  // no member resolves). The codes of LoadGroups.
  i32 ReadGroups(CUtilsStream* stream, CObjectsManager* objects);

  // Halving search of the sorted index: the group of that name (case-sensitive), or -1.
  i32 FindGroup(const char* name) const;

  // ---- CItemListGroups ----
  i32 FindGroup(const char* name, u32 length) const override;
  u32 GetMemberCount(i32 group) const override;
  const GroupMember* GetMember(i32 group, u32 member) const override;

  CSharedInfos* m_pSharedInfos;
  u8 m_bLoaded = 0;
  ItemGroup* m_pGroups = nullptr;
  u32 m_nGroupCount = 0;
  u32* m_pSortedIndex = nullptr;
};

class CLabels : public CRootObject {
 public:
  explicit CLabels(CSharedInfos* sharedInfos);
  ~CLabels() override;

  // Reads "groups/_labels_groups.raw" of the world; the codes of CGroups::LoadGroups. A label
  // item must be an item of the construction's labels object.
  virtual i32 LoadLabels();
  virtual i32 Release();
  // The body after the raw-file header; labelItems: the element count of the labels object
  // (0 without one), the bound of every label item that is not -1.
  i32 ReadLabels(CUtilsStream* stream, CObjectsManager* objects, u32 labelItems);

  // Halving search of the sorted index: the group of that name, or -1.
  i32 FindLabel(const char* name) const;
  // The same search under the name the popup manager looks label groups up by.
  i32 FindGroup(const char* name) const { return FindLabel(name); }

  CSharedInfos* m_pSharedInfos;
  u8 m_bLoaded = 0;
  LabelGroup* m_pGroups = nullptr;
  u32 m_nGroupCount = 0;
  u32* m_pSortedIndex = nullptr;
};
