/*
 * Checks group files by reading them with the game's own readers in a world set up over the data
 * folder they belong to. CheckGroupsFile must load the construction and all element files first,
 * because group members are resolved against those objects. CheckPopupsGroupsFile needs only the
 * world and its folders. Both copy the signature from the checked file into the world before
 * opening a stream, so later opens use that signature.
 */
#include "SeekData/GroupsCheck.h"

#include <filesystem>

#include "Managers/ChaptersManager.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/Groups.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"
#include "SeekData/ConstructCheck.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kItemsName = "_items_groups.raw";
constexpr std::string_view kLabelsName = "_labels_groups.raw";
constexpr std::string_view kPopupsName = "_popups_groups.raw";
// CheckConstructFile passes the same version as a literal, so the two have to change together.
constexpr u32 kConstructionVersion = 478;

// A game world over a data folder on disk: constructions, group files and element files read
// from files under the data path, as the game reads them.
class DataWorld {
 public:
  explicit DataWorld(const std::string& dataFolder) {
    CSharedInfos* s = world.m_pSharedInfos;
    // Clears bits 4 to 7 and 12 to 15, then sets bits 6 and 14, leaving the rest alone: 0x1234
    // becomes 0x4244.
    world.m_nAppFlags = (world.m_nAppFlags & ~0xF0F0u) | 0x4040u;
    UtilsStrCopyW(s->m_szDataPath, UTILS_PATH_MAX, UtilsUtf8ToUtf16(dataFolder).c_str());
    // The folder ends in a slash because file names are appended directly: a data path of "data/"
    // leads to "data/_raw.full.Win32/_construct.raw".
    UtilsStrCopyW(s->m_pSharedInfosEx->m_szRawFolder, UTILS_PATH_MAX, u"_raw.full.Win32/");
    world.m_pChaptersManager = &chapters;
    world.m_pObjectsManager = &objects;
  }
  // This body runs before the members are destroyed, so the world loses its pointers while both
  // managers still exist.
  ~DataWorld() {
    world.m_pChaptersManager = nullptr;
    world.m_pObjectsManager = nullptr;
  }

  // The construction of the data folder and every object's element file. false with the reason.
  bool LoadConstruction(std::string* found) {
    CSharedInfos* s = world.m_pSharedInfos;
    UtilsSprintf(s->m_szPathBuffer, u"%s%s_construct.raw", s->m_szDataPath, s->m_pSharedInfosEx->m_szRawFolder);
    const std::string path = UtilsUtf16ToUtf8(s->m_szPathBuffer);
    // The world must already hold a signature here; CheckGroupsFile stores that of the group file,
    // so the construction is opened with the same one.
    CUtilsStream* stream = world.OpenRawStream(s->m_szPathBuffer, kConstructionVersion, world.m_szRawSignatureA, 0);
    if (!stream) {
      *found = "no construction of this game at " + path + " to resolve the members against";
      return false;
    }
    const i32 read = world.ReadConstruction(stream);
    stream->Close();
    delete stream;
    if (read < 0) {
      *found = "the construction " + path + " is refused";
      return false;
    }
    // The construction has to be read first, since it supplies the objects. The name passed on has
    // the raw folder but not the data path, for example "_raw.full.Win32/_object_3.raw".
    for (u32 i = 0; i < objects.m_nObjectCount; ++i) {
      wchar name[UTILS_PATH_MAX];
      UtilsSprintf(name, u"%s_object_%d.raw", s->m_pSharedInfosEx->m_szRawFolder, i);
      if (objects.m_ppObjects[i]->LoadElementInfosFromRaw(name) < 0) {
        *found = UtilsFormatA("the element file of object %u is refused", i);
        return false;
      }
    }
    // Built after the loop, so that the elements of every object are loaded when the names are
    // indexed.
    if (objects.BuildNameIndex() < 0) {
      *found = "out of memory";
      return false;
    }
    return true;
  }

  // The world stays first: the managers are constructed from its shared infos, and members are
  // destroyed in reverse order, so it also outlives them.
  CSeekwellWorld world;
  CChaptersManager chapters{world.m_pSharedInfos};
  CObjectsManager objects{world.m_pSharedInfos};
};

// The data folder a group file belongs to: the folder above the file's own, with its slash.
std::string DataFolderOf(const std::string& path) {
  // Going up twice turns "data/groups/_items_groups.raw" into "data/". For
  // "groups/_items_groups.raw" nothing is left, and the empty result makes later paths relative to
  // the current directory.
  const std::string folder = fs::path(path).parent_path().parent_path().string();
  return folder.empty() ? std::string() : folder + "/";
}

// Picks the explanation from the code and appends the world's last error text, with line breaks
// turned into spaces so that the report stays on one line.
std::string Refusal(CSharedInfos* s, i32 code) {
  if (code == ERR_OUT_OF_MEMORY) return "out of memory";
  std::string text = UtilsUtf16ToUtf8(s->m_szLastError);
  for (char& c : text) c = c == '\n' ? ' ' : c;
  const char* why = code == ERR_INVALID_DATA ? "refused content (a text over 4096 bytes, a count the file cannot hold, "
                                               "a sorted index out of order or a label item outside the labels object)"
                                             : "short file, other version word, or a member that names no item";
  return UtilsFormatA("%s (0x%08X): ", why, static_cast<u32>(code)) + text;
}

// A template because item groups and label groups are different types that share the member count
// field. Zero groups give 0.
template <class Group>
u32 CountMembers(const Group* groups, u32 count) {
  u32 members = 0;
  for (u32 g = 0; g < count; ++g) members += groups[g].m_nMemberCount;
  return members;
}

}  // namespace

// The whole name must match, including case, unlike the suffix test of IsConstructFile.
bool IsGroupsFile(std::string_view fileName) { return fileName == kItemsName || fileName == kLabelsName; }

bool IsPopupsGroupsFile(std::string_view fileName) { return fileName == kPopupsName; }

bool CheckGroupsFile(const std::string& path, std::string* found) {
  DataWorld data(DataFolderOf(path));
  CSeekwellWorld& world = data.world;
  CSharedInfos* s = world.m_pSharedInfos;
  if (!ReadRawSignature(path, world.m_szRawSignatureA, sizeof(world.m_szRawSignatureA))) {
    *found = "raw-file header refused: short, or a signature the game cannot hold (31 bytes at most)";
    return false;
  }
  // This has to come before the group file is read, as the readers below look up members in
  // data.objects. On failure found already holds the reason.
  if (!data.LoadConstruction(found)) return false;
  const std::u16string wide = UtilsUtf8ToUtf16(path);
  CUtilsStream* stream = world.OpenRawStream(wide.c_str(), GROUP_FILE_VERSION, world.m_szRawSignatureA, 0);
  if (!stream) {
    *found = "raw-file header refused: not version 20";
    return false;
  }
  // The file name alone picks the reader: any name other than the labels one is read as item
  // groups.
  const bool labels = fs::path(path).filename() == kLabelsName;
  CGroups groups(s);
  CLabels labelGroups(s);
  i32 result = 0;
  if (labels) {
    // Label items are checked against the elements of the labels object, and a construction
    // without that object passes a count of 0.
    const CObjectsBase* labelsObject = data.objects.GetObject(data.objects.m_nLabelsObject);
    result = labelGroups.ReadLabels(stream, &data.objects, labelsObject ? labelsObject->m_nElementCount : 0);
  } else {
    result = groups.ReadGroups(stream, &data.objects);
  }
  // Closed and deleted before the result is judged, so a refusal releases the stream too.
  stream->Close();
  delete stream;
  if (result < 0) {
    *found = Refusal(s, result);
    return false;
  }
  if (labels) {
    u32 withItem = 0;
    // A label group may have no item of its own, marked by GROUP_LABEL_NONE, so these are counted
    // apart from the total.
    for (u32 g = 0; g < labelGroups.m_nGroupCount; ++g) {
      if (labelGroups.m_pGroups[g].m_nLabelItem != GROUP_LABEL_NONE) ++withItem;
    }
    *found = UtilsFormatA("%u label groups (%u with a label item), %u members, all resolved", labelGroups.m_nGroupCount,
                          withItem, CountMembers(labelGroups.m_pGroups, labelGroups.m_nGroupCount));
  } else {
    *found = UtilsFormatA("%u item groups, %u members, all resolved", groups.m_nGroupCount,
                          CountMembers(groups.m_pGroups, groups.m_nGroupCount));
  }
  return true;
}

// Takes the folder from the path but loads no construction, because only the texts themselves are
// read and counted. A file at "data/groups/_popups_groups.raw" gets "data/" as its data folder.
bool CheckPopupsGroupsFile(const std::string& path, std::string* found) {
  // The extra-text manager opens "groups/_popups_groups.raw" of its data folder.
  if (fs::path(path).parent_path().filename() != "groups") {
    *found = "not in a groups/ folder, where the game looks for it";
    return false;
  }
  DataWorld data(DataFolderOf(path));
  CSeekwellWorld& world = data.world;
  if (!ReadRawSignature(path, world.m_szRawSignatureA, sizeof(world.m_szRawSignatureA))) {
    *found = "raw-file header refused: short, or a signature the game cannot hold (31 bytes at most)";
    return false;
  }
  // A header the reader does not take is "no extra texts" to the game; here it is an error.
  const std::u16string wide = UtilsUtf8ToUtf16(path);
  CUtilsStream* stream = world.OpenRawStream(wide.c_str(), GROUP_FILE_VERSION, world.m_szRawSignatureA, 0);
  if (!stream) {
    *found = "raw-file header refused: not version 20";
    return false;
  }
  // The body is read with the manager's own reader (the base index needs the level's objects,
  // which the file does not hold).
  CExtraTextManager texts(world.m_pSharedInfos);
  const i32 result = texts.ReadExtraTexts(stream);
  // The count is saved before Release, so the summary does not depend on what the manager holds
  // afterwards.
  const u32 count = texts.m_nExtraTextCount;
  texts.Release();
  stream->Close();
  delete stream;
  if (result < 0) {
    *found = Refusal(world.m_pSharedInfos, result);
    return false;
  }
  *found = UtilsFormatA("%u extra texts", count);
  return true;
}
