/*
 * Tests object element files and their modifier files by running them through the loaders of
 * CObjectsBase, and describes the outcome in *found. Each check builds its own CSeekwellWorld, and
 * UseFiles must prepare it before anything is loaded. LoadElementModifiers needs the item count to
 * be set on the object first, so CheckModifierFile takes it from the neighbouring element file or
 * from the first word of the modifier file.
 */
#include "SeekData/ObjectCheck.h"

#include <cctype>
#include <cstdio>

#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsString.h"
#include "SeekData/Bytes.h"
#include "World/SeekwellWorld.h"

namespace {

constexpr std::string_view kModifierSuffix = ".ani.raw";

class CheckedObject : public CObjectsBase {
 public:
  explicit CheckedObject(CSharedInfos* shared) : CObjectsBase(shared, 0, 0) {}
};

// The world's object files come from disk by their full path.
void UseFiles(CSeekwellWorld& world) {
  // Replaces bits 4 to 7 as one field and keeps the rest: 0x123 becomes 0x143.
  world.m_nAppFlags = (world.m_nAppFlags & ~0xF0u) | 0x40u;
  world.m_pSharedInfos->m_szDataPath[0] = 0;
}

// The reader's own error text when it left one (the game's load shows the same), else what.
std::string Refusal(CSharedInfos* s, i32 code, const char* what) {
  // Tested first, so that running out of memory is reported as such even if the reader left a
  // text.
  if (code == ERR_OUT_OF_MEMORY) return UtilsFormatA("out of memory (0x%08X)", static_cast<u32>(code));
  if (s->m_szLastError[0]) {
    std::string text = UtilsUtf16ToUtf8(s->m_szLastError);
    // Line breaks become spaces, which keeps the message on one line.
    for (char& c : text) c = c == '\n' ? ' ' : c;
    return text + UtilsFormatA(" (0x%08X)", static_cast<u32>(code));
  }
  return UtilsFormatA("%s (0x%08X)", what, static_cast<u32>(code));
}

// Means "can be opened for reading", so a file without read permission counts as absent.
bool Exists(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file) std::fclose(file);
  return file != nullptr;
}

}  // namespace

bool IsObjectFile(std::string_view name) {
  // "<anything>_object_<digits>.raw"
  constexpr std::string_view marker = "_object_";
  // Case matters here. For "hall_object_12.raw" the two digits are stripped and the rest ends in
  // "_object_"; without digits the name is refused. A modifier name such as
  // "hall_object_1.ani.raw" fails too, since ".ani" is left before the suffix.
  if (!name.ends_with(".raw")) return false;
  name.remove_suffix(4);
  size_t digits = 0;
  while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits]))) ++digits;
  return digits > 0 && name.substr(0, name.size() - digits).ends_with(marker);
}

bool IsModifierFile(std::string_view name) { return name.ends_with(kModifierSuffix); }

bool CheckObjectFile(const std::string& path, std::string* found) {
  // Declared before the object that uses its shared infos, so it is destroyed after it.
  CSeekwellWorld world;
  UseFiles(world);
  CSharedInfos* s = world.m_pSharedInfos;
  CheckedObject object(s);
  const std::u16string wide = UtilsUtf8ToUtf16(path);
  const i32 result = object.LoadElementInfosFromRaw(wide.c_str());
  if (result < 0) {
    *found = Refusal(s, result, Exists(path) ? "short or damaged element file" : "cannot be opened");
    return false;
  }
  std::string items;
  // At most eight names are listed, with an ellipsis for the rest.
  for (u32 i = 0; i < object.m_nElementCount && i < 8; ++i) items += std::string(i ? ", " : "") + object.GetElement(i)->m_szName;
  if (object.m_nElementCount > 8) items += ", ...";
  std::string chapters;
  // One digit per chapter, 1 where a script is present: "101" lacks the second.
  for (u32 i = 0; i < object.m_nChapterScriptCount; ++i) chapters += object.m_pChapterScripts[i] ? '1' : '0';
  *found = UtilsFormatA("\"%s\", %u items (%s), %u rectangles, %u positions, chapter scripts %s, %u sounds",
                        object.m_szName, object.m_nElementCount, items.c_str(), object.m_nRectCount,
                        object.m_nConstructPositionCount, chapters.empty() ? "none" : chapters.c_str(),
                        object.m_listSounds.GetCount());
  return true;
}

// The path must end in ".ani.raw", as IsModifierFile tests, because the suffix length is
// subtracted from its size. "hall_object_1.ani.raw" is matched with "hall_object_1.raw".
bool CheckModifierFile(const std::string& path, std::string* found) {
  Bytes data;
  if (!ReadFileBytes(path, &data)) {
    *found = "cannot be opened";
    return false;
  }
  CSeekwellWorld world;
  UseFiles(world);
  CSharedInfos* s = world.m_pSharedInfos;
  CheckedObject object(s);
  // The element file beside it gives the item count the loader wants; without one the file's
  // own count stands in.
  const std::string elementPath = path.substr(0, path.size() - kModifierSuffix.size()) + ".raw";
  std::string against;
  if (Exists(elementPath)) {
    const std::u16string element = UtilsUtf8ToUtf16(elementPath);
    const i32 result = object.LoadElementInfosFromRaw(element.c_str());
    if (result < 0) {
      *found = "its element file is refused: " + Refusal(s, result, "short or damaged element file");
      return false;
    }
    against = " (as its element file has)";
  } else if (data.size() >= 4) {
    // The bytes read above serve only this count and the test that the file opens; the loader
    // reads the file again by path.
    object.m_nElementCount = PeekU32(data, 0);
  } else {
    *found = "no item count";
    return false;
  }
  const std::u16string wide = UtilsUtf8ToUtf16(path);
  const i32 result = object.LoadElementModifiers(wide.c_str());
  const u32 items = object.m_nElementCount;
  // Without an element file the count was set but no elements exist, so it is reset before the
  // object is destroyed. items keeps the number for the report.
  if (object.m_pElements == nullptr) object.m_nElementCount = 0;
  // A differing item count is offered as a cause only when the count came from an element file.
  if (result < 0) {
    *found = Refusal(s, result, against.empty() ? "short or damaged modifier data"
                                                : "another item count, or short or damaged modifier data");
    return false;
  }
  u32 modifiers = 0;
  for (u32 i = 0; object.m_pModifiers && i < object.m_nModifierCount; ++i) {
    for (C3DObjectModifier* modifier : object.m_pModifiers[i].m_apKinds) modifiers += modifier != nullptr;
  }
  *found = UtilsFormatA("%u items%s, %u modifiers", items, against.c_str(), modifiers);
  return true;
}
