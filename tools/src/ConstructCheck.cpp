/*
 * Loads a construction raw file through the game's own world and managers, then reports either a
 * one-line summary or the reason for refusal. CheckConstructFile first copies the signature out of
 * the file into the world and then opens the file with it, so the signature is reported and not
 * held against a fixed name. The path the reader opens is rebuilt from the world's folder strings,
 * which is why the file name has to end in the suffix that IsConstructFile tests.
 */
#include "SeekData/ConstructCheck.h"

#include <cstdio>
#include <cstring>

#include "Managers/ChaptersManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvaneUtils/ObjectTypes.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr std::string_view kSuffix = "_construct.raw";

std::string LastErrorText(CSharedInfos* s) {
  std::string text = UtilsUtf16ToUtf8(s->m_szLastError);
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

// The header is a two-byte version, a four-byte length and the signature with its closing zero, so
// "Seekwell" has length 9. The version is not examined here. On failure out may hold part of the
// data.
bool ReadRawSignature(const std::string& path, char* out, u32 capacity) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  u8 head[6];
  bool ok = std::fread(head, 1, 6, file) == 6;
  const u32 length = ok ? UtilsReadU32(head + 2) : 0;
  // The length is bounded before the second read, so out cannot be overrun, and a length of at
  // least 1 keeps out[length - 1] inside the buffer.
  ok = ok && length >= 1 && length <= capacity && std::fread(out, 1, length, file) == length && out[length - 1] == 0;
  std::fclose(file);
  return ok;
}

bool IsConstructFile(std::string_view fileName) {
  return fileName.size() >= kSuffix.size() && fileName.substr(fileName.size() - kSuffix.size()) == kSuffix;
}

bool CheckConstructFile(const std::string& path, std::string* found) {
  CSeekwellWorld world;
  CSharedInfos* s = world.m_pSharedInfos;
  // The reader builds the name in file mode as data path + raw folder + "_construct.raw".
  const std::u16string folder = UtilsUtf8ToUtf16(path.substr(0, path.size() - kSuffix.size()));
  if (folder.size() >= UTILS_PATH_MAX) {
    *found = "path too long for the game's path buffer";
    return false;
  }
  if (!ReadRawSignature(path, world.m_szRawSignatureA, sizeof(world.m_szRawSignatureA))) {
    *found = "raw-file header refused: short, or a signature the game cannot hold (31 bytes at most)";
    return false;
  }
  world.m_nAppFlags = 0x4000;  // constructions from files
  // With an empty data path the raw folder carries the whole prefix: "a/b_construct.raw" is split
  // to "a/b" and the format puts it together again.
  s->m_szDataPath[0] = 0;
  UtilsStrCopyW(s->m_pSharedInfosEx->m_szRawFolder, UTILS_PATH_MAX, folder.c_str());
  CChaptersManager chapters(s);
  CObjectsManager objects(s);
  world.m_pChaptersManager = &chapters;
  world.m_pObjectsManager = &objects;
  UtilsSprintf(s->m_szPathBuffer, u"%s%s_construct.raw", s->m_szDataPath, s->m_pSharedInfosEx->m_szRawFolder);
  CUtilsStream* stream = world.OpenRawStream(s->m_szPathBuffer, 478, world.m_szRawSignatureA, 0);
  i32 result = ERR_FAILED;
  if (stream) {
    result = world.ReadConstruction(stream);
    stream->Close();
    delete stream;
  }
  // The managers are locals declared after the world and so are destroyed before it; it must not
  // keep pointers to them.
  world.m_pChaptersManager = nullptr;
  world.m_pObjectsManager = nullptr;
  if (result < 0) {
    *found = s->m_szLastError[0] ? LastErrorText(s) : "short or damaged construction";
    return false;
  }
  u32 levels = 0;
  for (u32 i = 0; i < objects.m_nObjectCount; ++i) {
    if (objects.m_ppObjects[i]->m_nType & OBJECT_TYPE_LEVEL) ++levels;
  }
  // The cast makes an index of 0xFFFFFFFF print as -1.
  const i32 start = static_cast<i32>(objects.m_nStartLevel);
  *found = UtilsFormatA("signature \"%s\", id %u, %u chapters, %u objects (%u levels, %u interfaces), start level %d",
                        world.m_szRawSignatureA, s->m_pSharedInfosEx->m_nConstructionId, chapters.m_nChapterCount,
                        objects.m_nObjectCount, levels, objects.m_nObjectCount - levels, start);
  return true;
}
