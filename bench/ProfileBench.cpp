// Saving and loading a profile of 50, 250 and 1,000 objects with 100 items each, against writing
// the same bytes with plain stdio (with and without the flushes to disk that a save makes), and
// against reading them back with plain stdio and walking their chunk headers. The argument is
// the object count: a load or a save should cost the same per object at every size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Managers/ChaptersManager.h"
#include "Managers/CommandManager.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvanePlatform/Text.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "Profiles/ProfileManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kItems = 100;

class ProfileWorld {
 public:
  explicit ProfileWorld(u32 objectCount) {
    std::string pattern = (std::filesystem::temp_directory_path() / "seekwell-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) m_folder = pattern;
    setenv("APPDATA", m_folder.c_str(), 1);
    CSharedInfos* s = m_world.m_pSharedInfos;
    UtilsStrCopyA(m_world.m_szRawSignatureA, sizeof(m_world.m_szRawSignatureA), "Bench");
    UtilsStrCopyW(m_world.m_szRawSignature, u"Bench");
    s->m_pSharedInfosEx->m_pCommandManager = &m_commands;
    m_commands.Load();
    m_world.m_pObjectsManager = &m_objects;
    m_objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(objectCount, sizeof(void*)));
    m_objects.m_nObjectCount = objectCount;
    for (u32 i = 0; i < objectCount; ++i) {
      auto* object = new CObjectsBase(s, i, 0);
      object->m_nType = 513;
      object->m_szName = UtilsStrDupA(("object_" + std::to_string(i)).c_str(), 0);
      // Started, as every object of a game being played: a level not started is not saved.
      object->m_nRunState = 1;
      object->m_pElements = object->AllocElements(kItems);
      object->m_nElementCount = kItems;
      for (u32 e = 0; e < kItems; ++e) {
        CObjectsBase::InitElementRecord(object->GetElement(e));
        object->GetElement(e)->m_szName = UtilsStrDupA(("item_" + std::to_string(e)).c_str(), 0);
      }
      // As the element file reader does: the load finds items by name.
      object->BuildElementNameIndex();
      m_objects.m_ppObjects[i] = object;
    }
    m_objects.BuildNameIndex();
    m_chapters.m_pChapters = static_cast<ChapterRow*>(UTILS_CALLOC(1, sizeof(ChapterRow)));
    m_chapters.m_pChapters[0] = {1, 0};
    m_chapters.m_nChapterCount = 1;
    m_world.m_pChaptersManager = &m_chapters;
    m_profiles.m_parts.objects = &m_objects;
    m_profiles.m_parts.chapters = &m_chapters;
    m_profiles.m_parts.commands = &m_commands;
    m_profiles.m_nCount = 1;
    m_profiles.LoadProfiles();
    m_profiles.RenameProfile(0, u"Bench");
    ProfileRecord* r = m_profiles.GetProfile(0);
    r->m_bUsed = r->m_bPlaying = r->m_bDirty = 1;
  }
  ~ProfileWorld() {
    m_profiles.Release();
    m_chapters.Release();
    m_world.m_pChaptersManager = nullptr;
    m_commands.Release();
    m_objects.Release();
    m_world.m_pObjectsManager = nullptr;
    m_world.m_pSharedInfos->m_pSharedInfosEx->m_pCommandManager = nullptr;
    unsetenv("APPDATA");
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
  }
  bool Save() {
    m_profiles.GetProfile(0)->m_bDirty = 1;
    return m_profiles.SaveGame(0) == 0;
  }
  std::string Path() const { return platform::Utf16ToUtf8(m_profiles.GetSavePath(0)); }

  std::string m_folder;
  CSeekwellWorld m_world;
  CObjectsManager m_objects{m_world.m_pSharedInfos};
  CCommandManager m_commands{m_world.m_pSharedInfos};
  CChaptersManager m_chapters{m_world.m_pSharedInfos};
  CProfileManager m_profiles{m_world.m_pSharedInfos};
};

std::vector<u8> SavedBytes(ProfileWorld& w) {
  std::vector<u8> bytes;
  if (!w.Save()) return bytes;
  if (FILE* f = std::fopen(w.Path().c_str(), "rb")) {
    u8 buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

void BM_ProfileSave(benchmark::State& state) {
  ProfileWorld w(static_cast<u32>(state.range(0)));
  for (auto _ : state)
    if (!w.Save()) state.SkipWithError("save failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SavedBytes(w).size()));
}
// The object counts every benchmark runs at.
void ObjectCounts(benchmark::internal::Benchmark* b) { b->Arg(50)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_ProfileSave)->Apply(ObjectCounts);

void BM_ProfileLoad(benchmark::State& state) {
  ProfileWorld w(static_cast<u32>(state.range(0)));
  if (!w.Save()) state.SkipWithError("save failed");
  for (auto _ : state)
    if (w.m_profiles.LoadGame(0) != 0) state.SkipWithError("load failed");
}
BENCHMARK(BM_ProfileLoad)->Apply(ObjectCounts);

// The same bytes with fopen, fwrite and fclose, written as a save writes them, with the same
// two flushes to disk: a temporary file flushed, renamed over the file, then the folder flushed.
// The second argument 0 leaves out the flushes and the rename.
void BM_StdioWriteSameBytes(benchmark::State& state) {
  ProfileWorld w(static_cast<u32>(state.range(0)));
  const bool flushed = state.range(1) != 0;
  const std::vector<u8> bytes = SavedBytes(w);
  const std::string path = w.m_folder + "/plain.sav";
  const std::string temporary = path + ".tmp";
  for (auto _ : state) {
    FILE* f = std::fopen(flushed ? temporary.c_str() : path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    if (flushed) {
      std::fflush(f);
      fsync(fileno(f));
    }
    std::fclose(f);
    if (flushed) {
      std::rename(temporary.c_str(), path.c_str());
      const int folder = open(w.m_folder.c_str(), O_RDONLY | O_DIRECTORY);
      fsync(folder);
      close(folder);
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_StdioWriteSameBytes)
    ->ArgsProduct({{50, 250, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// The chunks of bytes [begin, end) of a file, inside the top-level chunk at top: every header
// where it says it lies, its data within its extent, its children filling it exactly. false at
// the first header that does not fit; *count counts the headers walked.
bool WalkChunks(const u8* file, u32 begin, u32 end, u32 top, u32 depth, u32* count) {
  if (begin < end && depth >= 256) return false;
  for (u32 at = begin; at < end;) {
    if (end - at < 20) return false;
    u32 h[5];
    std::memcpy(h, file + at, sizeof(h));
    const u32 topAt = depth == 0 ? at : top;
    if (h[0] != at || h[1] != topAt || h[3] < 20 || h[3] > end - at || h[4] > h[3] - 20) return false;
    ++*count;
    if (!WalkChunks(file, at + 20 + h[4], at + h[3], topAt, depth + 1, count)) return false;
    at += h[3];
  }
  return true;
}

// The saved file read whole with fopen, fread and fclose, as a plain program would, and its
// chunk headers walked and checked; no object of the game is built.
void BM_StdioReadSameBytes(benchmark::State& state) {
  ProfileWorld w(static_cast<u32>(state.range(0)));
  if (!w.Save()) state.SkipWithError("save failed");
  const std::string path = w.Path();
  u32 chunks = 0;
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      state.SkipWithError("no file");
      break;
    }
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::unique_ptr<u8[]> bytes(new u8[static_cast<size_t>(size)]);
    const bool read = std::fread(bytes.get(), 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    std::fclose(f);
    chunks = 0;
    if (!read || !WalkChunks(bytes.get(), 0, static_cast<u32>(size), 0, 0, &chunks)) state.SkipWithError("damaged");
    benchmark::DoNotOptimize(chunks);
  }
  state.counters["chunks"] = chunks;
}
BENCHMARK(BM_StdioReadSameBytes)->Apply(ObjectCounts);

}  // namespace
BENCHMARK_MAIN();
