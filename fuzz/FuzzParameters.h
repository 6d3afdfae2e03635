// What the parameter fuzz targets do with a set, wherever its text came from: every getter on
// the sections and keys the text itself holds and on absent ones, in both search modes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OrvaneUtils/UtilsParameters.h"

namespace fuzz {

// Collects section and key pairs from a parameter set's own text, then asks for each through the
// number, string and path getters. QueryAll runs the walk first, with CollectLookup filling the
// list, and then repeats the queries in search modes 0 and 1. Query traps when a string result has
// no terminator within the checked length.
struct Lookup {
  std::u16string section;
  std::u16string key;
};

constexpr size_t kMaxLookups = 6;

// Lines without a section or key add nothing; the sixth pair makes the result false.
inline bool CollectLookup(void* context, const wchar* section, const wchar* key, const wchar*) {
  auto* lookups = static_cast<std::vector<Lookup>*>(context);
  if (section && key) lookups->push_back({section, key});
  return lookups->size() < kMaxLookups;
}

// Looks at the first max characters only, so with max 5 a text may hold at most four before its
// zero.
inline void CheckTerminated(const wchar* out, u32 max) {
  if (std::char_traits<wchar>::find(out, max, 0) == nullptr) __builtin_trap();
}

inline void Query(CUtilsParametersBuffer& set, const wchar* section, const wchar* key) {
  set.GetBool(section, key, 1);
  set.GetByte(section, key, 7);
  set.GetWord(section, key, 7);
  set.GetInt(section, key, -7);
  set.GetHex(section, key, 0xABCD);
  set.GetFloat(section, key, 1.5f);
  set.GetDouble(section, key, 2.5);
  wchar out[UTILS_PARAM_LINE_MAX + 8];
  set.GetString(section, key, u"default", out, UTILS_PARAM_LINE_MAX + 8);
  CheckTerminated(out, UTILS_PARAM_LINE_MAX + 8);
  set.GetString(section, key, nullptr, out, 5);
  CheckTerminated(out, 5);
  // Size 0 leaves no room even for a terminator, so no check follows.
  set.GetString(section, key, u"x", out, 0);
  out[0] = 0;
  set.GetPath(section, key, u"default.txt", out, UTILS_PATH_MAX, u"data/");
  CheckTerminated(out, UTILS_PATH_MAX);
  set.GetPath(section, key, nullptr, out, 3, nullptr);
  CheckTerminated(out, UTILS_PATH_MAX);
}

inline void QueryAll(CUtilsParametersBuffer& set) {
  std::vector<Lookup> lookups;
  set.WalkLines(CollectLookup, &lookups);
  for (u32 mode : {0u, 1u}) {
    set.SetSearchMode(mode);
    for (const Lookup& lookup : lookups) Query(set, lookup.section.c_str(), lookup.key.c_str());
    if (!lookups.empty()) Query(set, lookups[0].section.c_str(), u"missing");
    // Runs even when the text gave no pairs.
    Query(set, u"GAME", u"Name");
  }
}

}  // namespace fuzz
