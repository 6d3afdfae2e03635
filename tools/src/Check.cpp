#include "SeekData/Check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "Kest/ScriptCompiler.h"
#include "Objects/ObjectsBase.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "SeekData/Bytes.h"
#include "SeekData/ConstructCheck.h"
#include "SeekData/FontCheck.h"
#include "SeekData/GroupsCheck.h"
#include "SeekData/ImageCheck.h"
#include "SeekData/MeshCheck.h"
#include "SeekData/ObjectCheck.h"
#include "SeekData/OptionsCheck.h"
#include "SeekData/ScriptWriter.h"
#include "SeekData/ShaderCheck.h"
#include "SeekData/VideoCheck.h"
#include "SeekData/SoundCheck.h"
#include "SeekData/StateCheck.h"
#include "Managers/ChaptersManager.h"
#include "Profiles/ProfileManager.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsString.h"
#include "SeekData/StringsCheck.h"

namespace {

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A regular file this process may read: a missing, unreadable or special file (a FIFO would
// block the opening) is refused before any reader sees it.
bool CanBeRead(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  return regular;
}

// ---- Packer: the entry walk, then the index and a lookup of every entry through it --------

struct PackerTally {
  ResPacker* packer;
  u32 entries = 0;
  u64 dataBytes = 0;
};

bool CountEntry(void* context, const char*, u32 dataSize, u32) {
  auto* tally = static_cast<PackerTally*>(context);
  ++tally->entries;
  tally->dataBytes += dataSize;
  return true;
}

struct IndexProbe {
  ResPacker* packer;
  u32 missing = 0;
};

bool ProbeEntry(void* context, const char* name, u32, u32) {
  auto* probe = static_cast<IndexProbe*>(context);
  wchar wide[RES_PACKER_NAME_MAX];
  u32 i = 0;
  for (; name[i]; ++i) wide[i] = static_cast<u8>(name[i]);
  wide[i] = 0;
  if (FindResPackerEntryDichotomy(wide, probe->packer, probe->packer->m_pIndex) < 0) ++probe->missing;
  return true;
}

bool CheckPacker(const std::string& path, std::string* found) {
  ResPacker packer{};
  if (OpenResPacker(&packer, UtilsUtf8ToUtf16(path).c_str(), 0) < 0) {
    *found = "cannot be opened";
    return false;
  }
  PackerTally tally{&packer};
  bool ok = WalkResPackerEntries(&packer, CountEntry, &tally) >= 0;
  if (!ok) {
    *found = UtilsFormatA("malformed: the entry walk failed after %u entries", tally.entries);
  } else if (tally.entries == 0) {
    // Valid for the game: entries are found by scanning; only the index needs an entry.
    *found = "0 entries (the count entry only): can be scanned, not indexed";
  } else if (LoadResPackerDichotomy(&packer, nullptr) < 0) {
    *found = "the index cannot be built";
    ok = false;
  } else {
    // Every entry of the walk must be found again through the index; names that occur twice
    // are found too (either copy).
    IndexProbe probe{&packer};
    WalkResPackerEntries(&packer, ProbeEntry, &probe);
    ok = probe.missing == 0;
    *found = ok ? UtilsFormatA("%u entries, %llu data bytes, index ok", tally.entries,
                               static_cast<unsigned long long>(tally.dataBytes))
                : UtilsFormatA("%u entries, %u not found through the index", tally.entries, probe.missing);
  }
  CloseResPacker(&packer);
  return ok;
}

// ---- Parameter text: the parameter set over the file, scrambled with the game's key ------

struct ParamsTally {
  u32 sections = 0;
  u32 keys = 0;
};

bool CountLine(void* context, const wchar*, const wchar* key, const wchar*) {
  auto* tally = static_cast<ParamsTally*>(context);
  if (key) {
    ++tally->keys;
  } else {
    ++tally->sections;
  }
  return true;
}

bool CheckParameters(const std::string& path, std::string* found) {
  CUtilsParametersFile set(UtilsUtf8ToUtf16(path).c_str(), UTILS_PARAM_KEY);
  ParamsTally tally;
  set.WalkLines(CountLine, &tally);
  const char* form = set.IsScrambled() ? "scrambled" : "plain";
  *found = UtilsFormatA("%u bytes of %s text, %u sections, %u keys", set.GetTextSize(), form, tally.sections,
                        tally.keys);
  // A set without any section gives only defaults: most likely text scrambled with another key.
  if (set.GetTextSize() > 0 && tally.sections == 0) {
    *found += ": no section line (not parameter text, or scrambled with another key)";
    return false;
  }
  return true;
}

// ---- Chunk tree: the whole file loaded as the profile loader reads it --------------------

struct ChunkTally {
  u32 chunks = 0;
  u32 depth = 0;
};

void CountChunks(CUtilsStreamChunk* chunk, u32 depth, ChunkTally* tally) {
  ++tally->chunks;
  if (depth > tally->depth) tally->depth = depth;
  for (CUtilsStreamChunk* child = chunk->ReadFirstChild(); child; child = chunk->ReadNextChild()) {
    CountChunks(child, depth + 1, tally);
  }
}

bool CheckChunks(const std::string& path, std::string* found) {
  CUtilsStreamFile stream(UTILS_STREAM_READ, UtilsUtf8ToUtf16(path).c_str());
  if (stream.Open() < 0) {
    *found = "cannot be opened";
    return false;
  }
  CUtilsStreamChunkTree tree(&stream, nullptr);
  ChunkTally tally;
  u32 topLevel = 0, objects = 0, items = 0, objectChunks = 0;
  u64 goodBytes = 0;
  std::string damagedObject;
  CUtilsStreamChunk* first = tree.ReadFirst();
  for (CUtilsStreamChunk* chunk = first; chunk; chunk = tree.ReadNext()) {
    ++topLevel;
    goodBytes += chunk->GetTotalSize();
    CountChunks(chunk, 1, &tally);
    SavedObjectSummary saved{};
    // The object chunks come in the order of the objects' indexes.
    if (chunk->GetId() == OBJECT_STATE_CHUNK && damagedObject.empty() &&
        CheckObjectState(chunk, objectChunks++, &saved, &damagedObject)) {
      ++objects;
      items += saved.m_nElementChunks;
    }
  }
  // Nothing is left to read now; ReadChildren tells whether the reading ended at the end of
  // the file or at a damaged chunk.
  const bool ok = first ? tree.ReadChildren(first) >= 0 : stream.Seek(0, 2) && stream.Tell() == 0;
  if (!ok) {
    *found = UtilsFormatA("damaged chunk at byte %llu (after %u good top-level chunks)",
                          static_cast<unsigned long long>(goodBytes), topLevel);
    return false;
  }
  if (!damagedObject.empty()) {
    *found = damagedObject;
    return false;
  }
  *found = first ? UtilsFormatA("%u top-level chunks, %u chunks in all, depth %u, %llu bytes", topLevel,
                                tally.chunks, tally.depth, static_cast<unsigned long long>(goodBytes))
                 : std::string("empty (no chunk)");
  if (objects) *found += UtilsFormatA("; object states: %u objects, %u item records", objects, items);
  return CheckManagerStates(&tree, found);
}

// ---- Profiles: the save file's own header, then the chunk tree and the managers' states -----

// The game's own reading of a save file, as a start reads it: the slot scan (the profile's
// chunks, the place to resume, the chapters block, the objects' identification), then the load
// of the saved game (every chunk again, with the managers' states and the screen effects'
// random source), so that what the game refuses, the check refuses with the game's reason. A
// save file names no data folder: the construction it is compared with is the one it names
// itself (its id, signature and chapter block), and the managers are made without a world
// (WorldlessManagers): what the game would refuse in the file itself is refused here; only a
// mismatch with another construction, and the objects' and scripts' states that need the
// construction's files, are not seen (CheckChunks reads the objects' states on their own).
bool ReadAsTheGame(const Bytes& data, const ProfileSummary& summary, std::string* reason) {
  CSeekwellWorld world;
  CSharedInfos* s = world.m_pSharedInfos;
  if (summary.sSignature.size() >= sizeof(world.m_szRawSignatureA)) {
    *reason = "chunk 10003: a signature longer than the game's 31 bytes";
    return false;
  }
  // The chapters block names as many rows as the file says; more rows than bytes in the file
  // cannot be a construction's (each row of a construction takes bytes of its own).
  if (summary.nChapterCount == 0 || summary.nChapterCount > data.size()) {
    *reason = UtilsFormatA("chunk 10002: %u chapters", summary.nChapterCount);
    return false;
  }
  UtilsStrCopyA(world.m_szRawSignatureA, sizeof(world.m_szRawSignatureA), summary.sSignature.c_str());
  s->m_pSharedInfosEx->m_nConstructionId = summary.nConstructionId;
  CChaptersManager chapters(s);
  chapters.m_pChapters = static_cast<ChapterRow*>(UTILS_CALLOC(summary.nChapterCount, sizeof(ChapterRow)));
  if (!chapters.m_pChapters) {
    *reason = "out of memory";
    return false;
  }
  chapters.m_nChapterCount = summary.nChapterCount;
  if (summary.nCurrentChapter < summary.nChapterCount) chapters.m_pChapters[summary.nCurrentChapter].m_nId = summary.nChapterId;
  WorldlessManagers managers;
  CProfileManager profiles(s);
  profiles.m_parts = managers.Parts();
  profiles.m_parts.chapters = &chapters;
  ProfileRecord record{};
  const u32 size = static_cast<u32>(data.size());
  const bool read = profiles.ReadSaveBytes(data.data(), size, 1, &record) >= 0 &&
                    profiles.ReadSaveBytes(data.data(), size, 0, &record) >= 0;
  if (record.m_szName) UTILS_FREE(record.m_szName);
  chapters.Release();
  if (!read) *reason = profiles.m_sRefusal.empty() ? std::string("refused") : profiles.m_sRefusal;
  return read;
}

bool CheckProfile(const std::string& path, std::string* found) {
  Bytes data;
  if (!ReadFileBytes(path, &data)) {
    *found = "cannot be opened";
    return false;
  }
  // A deleted profile leaves an empty file: an empty slot, not a fault.
  if (data.empty()) {
    *found = "empty (an empty slot)";
    return true;
  }
  CUtilsStreamStatic stream(UTILS_STREAM_READ, data.data(), static_cast<u32>(data.size()), nullptr);
  stream.Open();
  CUtilsStreamChunkTree chunks(&stream, nullptr);
  ProfileSummary summary;
  std::string tree;
  if (ReadProfileSummary(&chunks, &summary) < 0) {
    *found = CheckChunks(path, &tree) ? "no profile header (chunks 10001 and 10002): " + tree : tree;
    return false;
  }
  if (summary.nFormatVersion != PROFILE_FORMAT_VERSION || summary.nMagic != PROFILE_MAGIC_WORD) {
    *found = UtilsFormatA("profile format %u (word %u): the game reads only format %u", summary.nFormatVersion,
                          summary.nMagic, PROFILE_FORMAT_VERSION);
    return false;
  }
  // The game's reading first, so that a file it refuses is refused for the game's reason.
  std::string refusal;
  if (!ReadAsTheGame(data, summary, &refusal)) {
    *found = "refused by the game's reader: " + refusal;
    return false;
  }
  if (!CheckChunks(path, &tree)) {
    *found = tree;
    return false;
  }
  *found = UtilsFormatA("profile \"%s\" of \"%s\", construction id %u, level %u in chapter %u (%u chapters), %s, "
                        "%u completed, %u objects, %u scripts; ",
                        UtilsUtf16ToUtf8(summary.sName).c_str(), summary.sSignature.c_str(), summary.nConstructionId,
                        summary.nLevel, summary.nChapter, summary.nChapterCount,
                        summary.bPlaying ? "playing" : "not playing", summary.nCompletions, summary.nObjects,
                        summary.nScripts) +
           tree;
  return true;
}

// ---- Scripts: compiled as the game compiles them, or a compiled file read back -------------

bool CheckScript(const std::string& path, std::string* found) {
  Bytes data, compiled;
  if (!ReadFileBytes(path, &data)) {
    *found = "cannot be opened";
    return false;
  }
  ScriptSummary summary;
  std::string diagnostic;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  // The game loads "<raw folder>_object_<n>.<chapter>.script" into a game object's holder and
  // every other script into the main holder.
  const std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  const ScriptHolderKind kind =
      name.find("_object_") != std::string::npos ? ScriptHolderKind::Object : ScriptHolderKind::Main;
  if (!CompileScript(text, {}, kind, false, &compiled, &summary, &diagnostic)) {
    *found = diagnostic;
    return false;
  }
  *found = UtilsFormatA("%s, %u functions, %u blocks, %u instructions", summary.compiled ? "compiled" : "source",
                        summary.functions, summary.blocks, summary.instructions);
  return true;
}

// A file of another name whose first word is the compiled-script magic.
bool IsCompiledScript(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  u8 head[4] = {};
  const bool read = std::fread(head, 1, 4, file) == 4;
  std::fclose(file);
  return read && UtilsReadU32(head) == SCRIPT_COMPILED_MAGIC;
}

// ---- Which reader the game uses for a file name ------------------------------------------

// "profile_full_<n>.sav", alone or after the game's prefix "<signature>.v3.".
bool IsProfileFile(std::string_view name) {
  constexpr std::string_view kStem = "profile_full_";
  const size_t at = name.rfind(kStem);
  if (at == std::string_view::npos || (at != 0 && !EndsWith(name.substr(0, at), ".v3.")) || !EndsWith(name, ".sav"))
    return false;
  const std::string_view number = name.substr(at + kStem.size(), name.size() - at - kStem.size() - 4);
  if (number.empty()) return false;
  for (char c : number)
    if (c < '0' || c > '9') return false;
  return true;
}
bool IsChunkFile(std::string_view name) {
  return (StartsWith(name, "profile_") && EndsWith(name, ".sav")) || EndsWith(name, ".chunks");
}
bool IsPackerFile(std::string_view name) { return EndsWith(name, ".pak"); }
bool IsParameterFile(std::string_view name) { return EndsWith(name, ".ini") || EndsWith(name, ".params"); }
bool IsScriptFile(std::string_view name) { return EndsWith(name, ".script"); }

// Rows with whole names come before rows with extensions, so a file the game names outright
// finds its own reader first.
const CheckKind kCheckKinds[] = {
    {"options", IsOptionsFile, CheckOptionsFile},
    {"prefetch", IsPrefetchFile, CheckPrefetchFile},
    {"profile", IsProfileFile, CheckProfile},
    {"chunk tree", IsChunkFile, CheckChunks},
    {"construct", IsConstructFile, CheckConstructFile},
    {"groups", IsGroupsFile, CheckGroupsFile},
    {"popups_groups", IsPopupsGroupsFile, CheckPopupsGroupsFile},
    {"symbols", IsSymbolsFile, CheckSymbolsFile},
    {"credits", IsCreditsFile, CheckCreditsFile},
    {"string table", IsStringTableFile, CheckStringTableFile},
    {"packer", IsPackerFile, CheckPacker},
    {"parameters", IsParameterFile, CheckParameters},
    {"script", IsScriptFile, CheckScript},
    {"object", IsObjectFile, CheckObjectFile},
    {"modifiers", IsModifierFile, CheckModifierFile},
    {"mesh", IsMeshFile, CheckMeshFile},
    {"wavefront mesh", IsWavefrontFile, CheckMeshFile},
    {"video", IsVideoFile, CheckVideoFile},
    {"image", IsImageFile, CheckImageFile},
    {"sound", IsSoundFile, CheckSoundFile},
    {"shader text", IsShaderTextFile, CheckShaderTextFile},
    {"shader", IsGlShaderFile, CheckGlShaderFile},
    {"glyph file", IsGlyphFile, CheckGlyphFile},
    {"glyph description", IsGlyphDescription, CheckGlyphDescription},
    {"charset", IsCharsetFile, CheckCharsetFile},
    {"truetype face", IsTrueTypeFile, CheckTrueTypeFile},
};

// Compiled scripts are known by their first word whatever their name.
const CheckKind kCompiledScriptKind = {"script", nullptr, CheckScript};

}  // namespace

const CheckKind* FindCheckKind(std::string_view fileName) {
  for (const CheckKind& kind : kCheckKinds) {
    if (kind.matches(fileName)) return &kind;
  }
  return nullptr;
}

bool IsGameFile(const std::string& path) {
  return FindCheckKind(std::filesystem::path(path).filename().string()) || IsCompiledScript(path);
}

std::string CheckFile(const std::string& path, bool* ok) {
  const std::string name = std::filesystem::path(path).filename().string();
  const CheckKind* kind = FindCheckKind(name);
  if (!CanBeRead(path)) {
    *ok = false;
    return path + ": " + (kind ? kind->kind : "unknown") + ": error: cannot be opened";
  }
  if (!kind && IsCompiledScript(path)) kind = &kCompiledScriptKind;
  std::string found;
  *ok = kind && kind->check(path, &found);
  if (!kind) return path + ": unknown: error: no reader of the game takes this kind of file";
  return path + ": " + kind->kind + ": " + (*ok ? found : "error: " + found);
}

bool HasExtensionNoCase(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  name = name.substr(name.size() - extension.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != extension[i]) return false;
  }
  return true;
}
