// Fuzz target: any bytes as parameter text, plain and with the program's scrambling key. Every
// getter runs on the sections and keys the text itself holds and on absent ones, in both
// search modes.
#include <cstring>
#include <string>
#include <vector>

#include "OrvaneUtils/UtilsParameters.h"

namespace {

struct Lookup {
  std::u16string section;
  std::u16string key;
};

constexpr size_t kMaxLookups = 6;

bool CollectLookup(void* context, const wchar* section, const wchar* key, const wchar*) {
  auto* lookups = static_cast<std::vector<Lookup>*>(context);
  if (section && key) lookups->push_back({section, key});
  return lookups->size() < kMaxLookups;
}

void CheckTerminated(const wchar* out, u32 max) {
  if (std::char_traits<wchar>::find(out, max, 0) == nullptr) __builtin_trap();
}

void Query(CUtilsParametersStatic& set, const wchar* section, const wchar* key) {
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
  set.GetString(section, key, u"x", out, 0);
  out[0] = 0;
  set.GetPath(section, key, u"default.txt", out, 260, u"data/");
  CheckTerminated(out, 260);
  set.GetPath(section, key, nullptr, out, 3, nullptr);
  CheckTerminated(out, 260);
}

void Exercise(const uint8_t* data, size_t size, u32 key) {
  CUtilsParametersStatic set(data, static_cast<u32>(size), key);
  std::vector<Lookup> lookups;
  set.WalkLines(CollectLookup, &lookups);
  for (u32 mode : {0u, 1u}) {
    set.SetSearchMode(mode);
    for (const Lookup& lookup : lookups) Query(set, lookup.section.c_str(), lookup.key.c_str());
    if (!lookups.empty()) Query(set, lookups[0].section.c_str(), u"missing");
    Query(set, u"GAME", u"Name");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  Exercise(size ? data : nullptr, size, 0);
  Exercise(size ? data : nullptr, size, UTILS_PARAM_KEY);
  return 0;
}
