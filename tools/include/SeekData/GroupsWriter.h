// Writer of the construction's group files, read by the game after the construction:
//   "groups/_items_groups.raw"   item groups, named in script item lists by "@GP@name";
//   "groups/_labels_groups.raw"  label groups, shown beside popup pages;
//   "groups/_popups_groups.raw"  the names of the extra texts (popup, narrator, tutorial and
//                                objective texts) in string-table order.
// Little-endian, after the raw-file header {u16 20, u32 signature length with its zero, the
// signature and its zero}:
//   items and labels: u32 20, u32 group count G, G x {u32 name length L, L name bytes,
//     [labels: u32 label item (-1 none), u32 label marker (-1: no label item)],
//     u32 member count M, M x {u32 K, K bytes "@object@item" and its zero}},
//     G x u32 sorted index (group indices in ascending byte order of the names);
//   popups: u32 20, u32 count, count x {u32 name length, name bytes (no zero), u32 value}.
//
// Every field is written as given, so tests can describe damaged files as well; the text
// description (ParseGroupText) only makes sound ones.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SeekData/Bytes.h"

enum class GroupFileKind { Items, Labels, Popups };

constexpr u32 GROUPS_VERSION = 20;
constexpr u32 GROUPS_NONE = 0xFFFFFFFF;

struct GroupDescription {
  std::string name;
  std::vector<std::string> members;  // "@object@item" (items and labels)
  u32 labelItem = GROUPS_NONE;       // labels: element index in the labels object
  u32 labelMarker = GROUPS_NONE;     // labels: -1 when the group has no label item
  u32 value = 0;                     // popups: kept with the name, read by nothing
};

struct GroupFileDescription {
  GroupFileKind kind = GroupFileKind::Items;
  std::string signature = "Seekwell";
  u16 rawVersion = GROUPS_VERSION;
  u32 version = GROUPS_VERSION;
  std::vector<GroupDescription> groups;
  // Written instead of the computed sorted index when set (items and labels).
  std::optional<std::vector<u32>> sortedIndex;
};

// The group indices in ascending unsigned byte order of their names (equal names in index order).
std::vector<u32> SortedGroupIndex(const std::vector<GroupDescription>& groups);

// The file's bytes.
Bytes WriteGroupFile(const GroupFileDescription& description);

// "items", "labels" or "popups"; false for another word.
bool ParseGroupFileKind(std::string_view word, GroupFileKind* out);

// Parses the text description of "seekdata groups" (syntax in GroupTextSyntax) for a file of the
// given kind. false with a message naming the line when the text is not a sound group file.
bool ParseGroupText(std::string_view text, GroupFileKind kind, GroupFileDescription* out, std::string* error);

// The syntax of the text description, for the usage text.
extern const char* const GroupTextSyntax;
