/*
 * Parses a line-based text into a GroupFileDescription and serializes such a description to the
 * bytes of a group file. ParseGroupText works line by line, and a member, label or value line
 * applies to the group opened last, so the order of lines matters. WriteGroupFile lays the groups
 * down in description order and, except for popups, ends with an index of the groups by name, for
 * which SortedGroupIndex is the default. The kind decides both which keys the parser takes and
 * which fields the writer emits.
 */
#include "SeekData/GroupsWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "Managers/Groups.h"
#include "SeekData/ConstructWriter.h"
#include "SeekData/DescriptionText.h"

const char* const GroupTextSyntax =
    "group text (seekdata groups): one 'key = value' per line, '#' starts a comment\n"
    "  signature = Seekwell      raw-file signature, the application name (default Seekwell)\n"
    "  group = NAME              a group (items, labels) or a text name (popups), in order\n"
    "  member = @OBJECT@ITEM     items and labels: an item of the last group\n"
    "  label = ITEM [MARKER]     labels: the last group's label item (an element index of the\n"
    "                            labels object, or 'none', the default) and its marker (default\n"
    "                            0; 'none' with a label item of 'none')\n"
    "  value = N                 popups: the last text's value (default 0)\n"
    "  names are 1 to 4096 bytes and unique; numbers are decimal or 0x hexadecimal\n";

// Returns positions in the vector, not names: groups named "b", "a" give 1, 0. The groups
// themselves stay in place, and equal names keep their relative order.
std::vector<u32> SortedGroupIndex(const std::vector<GroupDescription>& groups) {
  std::vector<u32> index(groups.size());
  for (u32 i = 0; i < index.size(); ++i) index[i] = i;
  // std::string orders by unsigned bytes, as the game's search does.
  std::stable_sort(index.begin(), index.end(), [&](u32 a, u32 b) { return groups[a].name < groups[b].name; });
  return index;
}

// Writes the description as given; the limits on names and members are enforced in ParseGroupText,
// not here.
Bytes WriteGroupFile(const GroupFileDescription& d) {
  Bytes out;
  AppendRawHeader(out, d.rawVersion, d.signature);
  AppendU32(out, d.version);
  AppendU32(out, static_cast<u32>(d.groups.size()));
  for (const GroupDescription& g : d.groups) {
    AppendU32(out, static_cast<u32>(g.name.size()));
    AppendBytes(out, g.name.data(), g.name.size());
    // A popup record ends after its value: it has no member count, and the file gets no index.
    if (d.kind == GroupFileKind::Popups) {
      AppendU32(out, g.value);
      continue;
    }
    if (d.kind == GroupFileKind::Labels) {
      AppendU32(out, g.labelItem);
      AppendU32(out, g.labelMarker);
    }
    AppendU32(out, static_cast<u32>(g.members.size()));
    for (const std::string& member : g.members) {
      // The stored length counts the closing zero: "@a@b" is written as 5, its four bytes and a 0.
      // Group names above are written without a terminator, so their length is the bare size.
      AppendU32(out, static_cast<u32>(member.size() + 1));
      AppendBytes(out, member.data(), member.size());
      AppendU8(out, 0);
    }
  }
  if (d.kind != GroupFileKind::Popups) {
    // The index has no count of its own, so a caller's sortedIndex, written unchanged, has to
    // match the group count already in the header.
    for (u32 g : d.sortedIndex ? *d.sortedIndex : SortedGroupIndex(d.groups)) AppendU32(out, g);
  }
  return out;
}

bool ParseGroupFileKind(std::string_view word, GroupFileKind* out) {
  if (word == "items") {
    *out = GroupFileKind::Items;
  } else if (word == "labels") {
    *out = GroupFileKind::Labels;
  } else if (word == "popups") {
    *out = GroupFileKind::Popups;
  } else {
    return false;
  }
  return true;
}

namespace {

bool ParseGroupNumber(const std::string& word, u32* out) {
  // strtoull would take "-1" and wrap it to a huge value, so signs are refused first.
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so a stale value would read
  // as a failure.
  errno = 0;
  const unsigned long long v = std::strtoull(word.c_str(), &end, 0);
  // *end must be the terminator, which refuses "12x"; errno catches 64-bit overflow and the
  // comparison catches the rest, such as 4294967296.
  if (errno || !end || *end || v > 0xFFFFFFFFull) return false;
  *out = static_cast<u32>(v);
  return true;
}

// ITEM [MARKER]: the label item and its marker; "none" for the item makes both none.
bool ParseLabel(const std::vector<std::string>& words, GroupDescription* group) {
  if (words.empty() || words.size() > 2) return false;
  if (words[0] == "none") {
    group->labelItem = group->labelMarker = GROUPS_NONE;
    // A marker after "none" is refused. The group is already changed by then, which does no harm
    // because ParseGroupText drops its whole description on an error.
    return words.size() == 1;
  }
  group->labelMarker = 0;
  if (words.size() == 2 && words[1] != "none" && !ParseGroupNumber(words[1], &group->labelMarker)) return false;
  if (words.size() == 2 && words[1] == "none") group->labelMarker = GROUPS_NONE;
  // A number equal to GROUPS_NONE is refused, so a missing label item can only be asked for with
  // the word "none".
  return ParseGroupNumber(words[0], &group->labelItem) && group->labelItem != GROUPS_NONE;
}

// "@object@item": both names present.
bool IsMemberReference(std::string_view text) {
  // The shortest reference is "@a@b", four bytes.
  if (text.size() < 4 || text[0] != '@') return false;
  const size_t second = text.find('@', 1);
  // Neither name may be empty. Further '@' signs belong to the item, so "@a@b@c" names item "b@c";
  // the added 1 is the closing zero that WriteGroupFile counts in the length.
  return second != std::string_view::npos && second > 1 && second + 1 < text.size() &&
         text.size() + 1 <= GROUP_TEXT_MAX;
}

}  // namespace

// Everything is collected in a local description, so *out is untouched on failure. The callback
// returns an empty string for an accepted line and a message for a refused one.
bool ParseGroupText(std::string_view text, GroupFileKind kind, GroupFileDescription* out, std::string* error) {
  GroupFileDescription d;
  d.kind = kind;
  const bool popups = kind == GroupFileKind::Popups;
  const bool read = ForEachKeyValue(text, error, [&](const std::string& key, std::string_view value) -> std::string {
    // Looked up anew for each line, because push_back may move the groups and leave an older
    // pointer dangling.
    GroupDescription* last = d.groups.empty() ? nullptr : &d.groups.back();
    if (key == "signature") {
      if (value.empty() || value.size() > 31) return "signature: 1 to 31 bytes";
      d.signature = std::string(value);
    } else if (key == "group") {
      if (value.empty() || value.size() > GROUP_TEXT_MAX) return "group: a name of 1 to 4096 bytes";
      for (const GroupDescription& g : d.groups) {
        if (g.name == value) return "group: " + std::string(value) + " is named twice";
      }
      d.groups.push_back({std::string(value), {}, GROUPS_NONE, GROUPS_NONE, 0});
    } else if (key == "member" && !popups) {
      if (!last) return "member: no group before it";
      if (!IsMemberReference(value)) return "member: expected @OBJECT@ITEM";
      last->members.emplace_back(value);
    } else if (key == "label" && kind == GroupFileKind::Labels) {
      if (!last) return "label: no group before it";
      // A repeated label line overwrites the earlier one, as repeated value and signature lines
      // do; only member lines add up.
      if (!ParseLabel(Words(value), last)) return "label: expected ITEM [MARKER] or none";
    } else if (key == "value" && popups) {
      if (!last) return "value: no text before it";
      const std::vector<std::string> words = Words(value);
      if (words.size() != 1 || !ParseGroupNumber(words[0], &last->value)) return "value: not a number";
    } else {
      // Keys of another kind also end here: "label" in an items text is an error, not ignored.
      return "unknown key " + key;
    }
    return {};
  });
  if (!read) return false;
  *out = std::move(d);
  return true;
}
