// Fuzz target: a profile save file from any bytes, read as the game reads it: the header-only
// scan of the menu's slots, then the whole game into two objects with items, two chapters, a
// command manager and the click-abuse penalty. Nothing read may crash; a file the reader takes
// must give a record whose place to resume lies inside the tables.
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "Managers/ChaptersManager.h"
#include "FuzzGameWorld.h"
#include "FuzzSeed.h"
#include "Objects/Abuse.h"
#include "OrvaneUtils/UtilsString.h"
#include "Profiles/ProfileManager.h"

namespace {

struct Profiles {
  fuzz::GameWorld game{2};
  CChaptersManager chapters{game.shared};
  CProfileManager profiles{game.shared};
  CAbuse abuse{game.shared};

  Profiles() {
    UtilsStrCopyA(game.world.m_szRawSignatureA, sizeof(game.world.m_szRawSignatureA), "SIG");
    game.shared->m_pSharedInfosEx->m_nConstructionId = 42;
    chapters.m_pChapters = static_cast<ChapterRow*>(UTILS_CALLOC(2, sizeof(ChapterRow)));
    if (!chapters.m_pChapters) __builtin_trap();
    chapters.m_pChapters[0] = {100, 0};
    chapters.m_pChapters[1] = {200, 1};
    chapters.m_nChapterCount = 2;
    game.world.m_pChaptersManager = &chapters;
    game.world.m_pAbuse = &abuse;
    const char* names[2] = {"menu", "study"};
    const char* items[2] = {"key", "drawer"};
    for (u32 i = 0; i < 2; ++i) {
      auto* object = new CObjectsBase(game.shared, i, 0);
      object->m_nType = i ? 513 : 257;
      game.Place(object, 2);
      object->m_szName = UtilsStrDupA(names[i], 0);
      for (u32 e = 0; e < 2; ++e) object->GetElement(e)->m_szName = UtilsStrDupA(items[e], 0);
      // As the element file reader does: the items are found by name, the way a game's are.
      if (object->BuildElementNameIndex() != 0) __builtin_trap();
    }
    if (game.objects.BuildNameIndex() != 0 || game.commands.Load() != 0) __builtin_trap();
    profiles.m_parts.objects = &game.objects;
    profiles.m_parts.chapters = &chapters;
    profiles.m_parts.commands = &game.commands;
  }
  ~Profiles() {
    chapters.Release();
    game.world.m_pChaptersManager = nullptr;
    game.world.m_pAbuse = nullptr;
    game.Detach();
  }
};

std::vector<u8> Seed() {
  Profiles p;
  ProfileRecord record{};
  record.m_bUsed = record.m_bPlaying = 1;
  record.m_nLevel = 1;
  record.m_nChapter = 1;
  record.m_szName = UtilsStrDupW(u"Ann", 3);
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  stream.Open();
  std::vector<u8> bytes;
  {
    CUtilsStreamChunkTree tree(&stream, nullptr);
    if (p.profiles.WriteChunks(&record, &tree) == 0 && tree.Write())
      bytes.assign(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
  }
  UTILS_FREE(record.m_szName);
  return bytes;
}

i32 Read(Profiles& p, ProfileRecord* record, const uint8_t* data, size_t size, u8 headerOnly) {
  CUtilsStreamStatic stream(UTILS_STREAM_READ, const_cast<u8*>(data), static_cast<u32>(size), nullptr);
  stream.Open();
  CUtilsStreamChunkTree tree(&stream, nullptr);
  return p.profiles.ReadChunks(record, &tree, headerOnly);
}

// As a slot's file is read (from a descriptor): a block at a time, the headers checked as the
// loader walks them.
i32 ReadAsFile(Profiles& p, ProfileRecord* record, const uint8_t* data, size_t size, u8 headerOnly) {
  const int fd = memfd_create("profile", MFD_CLOEXEC);
  if (fd < 0) return ERR_FAILED;
  i32 r = ERR_FAILED;
  if (write(fd, data, size) == static_cast<ssize_t>(size) && lseek(fd, 0, SEEK_SET) == 0)
    r = p.profiles.ReadSaveFile(fd, static_cast<u32>(size), headerOnly, record);
  close(fd);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeed(Seed());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 20) return 0;
  Profiles p;
  ProfileRecord record{};
  for (u8 headerOnly : {1, 0}) {
    if (Read(p, &record, data, size, headerOnly) == 0 &&
        (record.m_nChapter >= p.chapters.m_nChapterCount || record.m_nLevel >= p.game.objects.m_nObjectCount))
      __builtin_trap();
  }
  // Read as a slot's file, the bytes are taken exactly when read whole they are (the chunks
  // checked before any is read): the headers are all checked, whether the loader walks them or
  // not. Each read goes into a game of its own.
  for (u8 headerOnly : {1, 0}) {
    Profiles wholeGame, fileGame;
    ProfileRecord once{}, again{};
    const bool whole =
        wholeGame.profiles.ReadSaveBytes(data, static_cast<u32>(size), headerOnly, &once) == 0;
    const bool asFile = ReadAsFile(fileGame, &again, data, size, headerOnly) == 0;
    if (once.m_szName) UTILS_FREE(once.m_szName);
    if (again.m_szName) UTILS_FREE(again.m_szName);
    if (whole != asFile) __builtin_trap();
  }
  if (record.m_szName) UTILS_FREE(record.m_szName);
  {
    CUtilsStreamStatic stream(UTILS_STREAM_READ, const_cast<u8*>(data), static_cast<u32>(size), nullptr);
    stream.Open();
    CUtilsStreamChunkTree tree(&stream, nullptr);
    ProfileSummary summary;
    ReadProfileSummary(&tree, &summary);
  }
  return 0;
}
