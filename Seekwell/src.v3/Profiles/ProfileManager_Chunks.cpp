// The save file's layout: the profile's own chunks 10001 to 10009, one chunk 20000 per game
// object with a child 20001 per item, the object scripts' 30001 and 30002, then one chunk per
// manager and the screen effects' random source. The header chunks come first so that a save
// that no longer fits the construction is refused before any state of the game is touched.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "Managers/ChaptersManager.h"
#include "Managers/CommandManager.h"
#include "Managers/DragDropManager.h"
#include "Managers/FadeManager.h"
#include "Managers/ManagerState.h"
#include "Managers/ObjectiveManager.h"
#include "Managers/Particules.h"
#include "World/Splashscreens.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "OrvaneUtils/ObjectTypes.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "Managers/TutoManager.h"
#include "OrvaneUtils/UtilsString.h"
#include "Managers/PositionManager.h"
#include "Profiles/ProfileManager.h"
#include "World/Splashscreens.h"
#include "Managers/RotationManager.h"
#include "Managers/ScalingManager.h"
#include "Objects/Cursors.h"
#include "Script/ScriptBaseKest.h"
#include "Script/ScriptManager.h"
#include "World/SharedInfosEx.h"
#include "Managers/PopupManager.h"
#include "Managers/SurroundManager.h"
#include "Managers/TimerManager.h"
#include "Managers/ToolboxManager.h"
#include "Objects/Abuse.h"

namespace {

// The managers' chunks after the script chunks, in the order they are written; the screen
// effects' random source comes last.
constexpr u32 kEffectRandomChunk = 230000;
// The world's random source follows, then the level change the game was saved in, if any.
constexpr u32 kWorldRandomChunk = 240000;
constexpr u32 kLevelChangeChunk = 250000;
constexpr u32 kManagerChunks[] = {50000,  60000,  70000,  80000,  90000,  100000, 110000, 120000, 130000,
                                  140000, 160000, 170000, 180000, 210000, 220000, 190000, ABUSE_CHUNK,
                                  kEffectRandomChunk, kWorldRandomChunk};

// The effects' random source goes on after a load as it would have: storms and flickers draw
// the same numbers in a resumed game as in the game never left.
i32 SaveRandomSource(const RandomSource& source, CUtilsStreamChunk* chunk) {
  const u32 index = source.nIndex;
  return ChunkPut(chunk, index) && chunk->Write(source.anState, 4, std::size(source.anState)) ? 0 : ERR_FAILED;
}

// A saved source is taken only whole: its index within the state, and a state that is not all
// zero (which would draw nothing but zeros). A save without one keeps the current source.
i32 LoadRandomSource(CUtilsStreamChunk* chunk, RandomSource* source) {
  u32 index = 0;
  RandomSource read{};
  constexpr u32 kWords = std::size(RandomSource{}.anState);
  if (!ChunkGet(chunk, &index) || !chunk->Read(read.anState, 4, kWords) || index > kWords) return ERR_FAILED;
  if (std::all_of(std::begin(read.anState), std::end(read.anState), [](u32 word) { return word == 0; }))
    return ERR_FAILED;
  read.nIndex = static_cast<u16>(index);
  *source = read;
  return 0;
}

// The world's own source as a source record, for the same saved form.
RandomSource WorldRandomSource(const CSharedInfos* s) {
  RandomSource source{};
  std::copy(std::begin(s->m_anRandomState), std::end(s->m_anRandomState), source.anState);
  source.nIndex = s->m_nRandomIndex;
  return source;
}

// The state number a saved object of that type carries: a changed number means the type's
// saved state changed shape.
u32 TypeStateNumber(u32 type) {
  if (!FindObjectType(type)) return 0;
  if (type == 523) return 2;
  if (type == 524) return 3;
  return 1;
}

bool PutTime(CUtilsStreamChunk* chunk, const PlayTime& t) {
  return ChunkPut(chunk, t.m_fUnits) && ChunkPut(chunk, t.m_nMinutes) && ChunkPut(chunk, t.m_nHours) &&
         ChunkPut(chunk, t.m_nDays);
}

bool GetTime(CUtilsStreamChunk* chunk, PlayTime* t) {
  if (!(ChunkGet(chunk, &t->m_fUnits) && ChunkGet(chunk, &t->m_nMinutes) && ChunkGet(chunk, &t->m_nHours) &&
        ChunkGet(chunk, &t->m_nDays)))
    return false;
  // A time out of its ranges would make the displayed time wrong forever: start the minute
  // again rather than carry it.
  if (!(t->m_fUnits >= 0.0f && t->m_fUnits < PLAY_TIME_UNITS_PER_MINUTE)) t->m_fUnits = 0.0f;
  if (t->m_nMinutes > 59) t->m_nMinutes = 59;
  if (t->m_nHours > 23) t->m_nHours = 23;
  return true;
}

bool PutDate(CUtilsStreamChunk* chunk, const SaveDate& d) {
  return ChunkPut(chunk, d.m_nSecond) && ChunkPut(chunk, d.m_nMinute) && ChunkPut(chunk, d.m_nHour) &&
         ChunkPut(chunk, d.m_nDay) && ChunkPut(chunk, d.m_nMonth) && ChunkPut(chunk, d.m_nYear);
}

bool GetDate(CUtilsStreamChunk* chunk, SaveDate* d) {
  return ChunkGet(chunk, &d->m_nSecond) && ChunkGet(chunk, &d->m_nMinute) && ChunkGet(chunk, &d->m_nHour) &&
         ChunkGet(chunk, &d->m_nDay) && ChunkGet(chunk, &d->m_nMonth) && ChunkGet(chunk, &d->m_nYear);
}

// Reads a name record of 10005: u32 character count, u8 character size (1, 2 or 4), the
// characters complemented. A count of 0 is no name. false for another size, a count beyond
// the name limit or a short read.
bool ReadProfileName(CUtilsStreamChunk* chunk, wchar** out) {
  *out = nullptr;
  u32 count = 0;
  u8 size = 0;
  if (!ChunkGet(chunk, &count)) return false;
  if (count == 0) return true;
  if (!ChunkGet(chunk, &size) || (size != 1 && size != 2 && size != 4) || count > PROFILE_NAME_MAX) return false;
  wchar name[PROFILE_NAME_MAX];
  for (u32 i = 0; i < count; ++i) {
    u32 unit = 0;
    if (!chunk->Read(&unit, size, 1)) return false;
    name[i] = static_cast<wchar>(~unit & (size == 1 ? 0xFFu : 0xFFFFu));
  }
  name[count - 1] = 0;
  *out = UtilsStrDupW(name, UtilsStrLenW(name));
  return *out != nullptr;
}

// A manager's chunk: its profile save operation, or a bare header without the manager.
template <class Manager>
i32 SaveManager(Manager* manager, CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  return manager ? manager->SaveState(tree, chunk) : 0;
}

template <class Manager>
i32 LoadManager(Manager* manager, CUtilsStreamChunk* chunk) {
  return manager ? manager->LoadState(chunk) : 0;
}

// The signature every raw file of the world's construction carries.
const char* RawSignature(CSharedInfos* shared) {
  const auto* world = dynamic_cast<const CManagedWorld*>(shared->m_pWorld);
  return world ? world->m_szRawSignatureA : "";
}

// A save's chunks are written to its stream a block at a time: a block is written while it is
// still in the cache, and a game of any size is saved in the same memory.
constexpr u32 kSaveBlockBytes = 0x40000;

// A new top-level chunk of the objects' or the scripts' (one per object): the chunks made
// before it are complete, and are written once they fill a block.
CUtilsStreamChunk* NewTopChunk(CUtilsStreamChunkTree* tree, u32 id) {
  return tree->WriteWhenFilled(kSaveBlockBytes) ? tree->CreateChunk(id, nullptr) : nullptr;
}

// The position of the object of that name, or -1. A save writes the objects in array order,
// so the k-th object chunk is most likely object k's: tried first, it spares the search. Names
// are distinct while the manager's name index exists, which the search needs as well.
i32 FindSavedObject(CObjectsManager* objects, const char* name, u32 likely) {
  if (objects->m_pNameIndex && likely < objects->m_nObjectCount && name[0]) {
    const CObjectsBase* object = objects->m_ppObjects[likely];
    if (object && object->m_szName && std::strcmp(object->m_szName, name) == 0) return static_cast<i32>(likely);
  }
  return objects->FindObjectByName(name);
}

}  // namespace

i32 CProfileManager::WriteChunks(ProfileRecord* record, CUtilsStreamChunkTree* tree) {
  CSharedInfosEx* ex = m_pSharedInfos ? m_pSharedInfos->m_pSharedInfosEx : nullptr;
  if (!record || !tree || !ex) return ERR_FAILED;
  const u32 platform = m_pSharedInfos->m_nPlatformIndex < OS_TARGET_COUNT ? m_pSharedInfos->m_nPlatformIndex : 0;
  char platformKey[32] = {};
  UtilsStrCopyWtoA(g_aOsTargets[platform].szKey, platformKey, sizeof(platformKey));
  const char* signature = RawSignature(m_pSharedInfos);

  CUtilsStreamChunk* c = tree->CreateChunk(10001, nullptr);
  const u32 header[5] = {PROFILE_FORMAT_VERSION, PROFILE_MAGIC_WORD, PROFILE_PROGRAM_VERSION,
                         PROFILE_CONSTRUCTION_VERSION, ex->m_nConstructionId};
  if (!c || !c->Write(header, 4, 5) || !ChunkPut<u8>(c, 1) || !ChunkPut<u8>(c, 2)) return ERR_FAILED;
  if (!(c = tree->CreateChunk(10003, nullptr)) || !c->WriteStringA(signature, false)) return ERR_FAILED;
  if (!(c = tree->CreateChunk(10004, nullptr)) || !c->WriteStringA(platformKey, false)) return ERR_FAILED;
  if (record->m_szName && record->m_szName[0]) {
    if (!(c = tree->CreateChunk(10005, nullptr)) || !c->WriteStringW(record->m_szName, true)) return ERR_FAILED;
  }
  if (!(c = tree->CreateChunk(10002, nullptr)) || !ChunkPut(c, record->m_nLevel) || !ChunkPut(c, record->m_nChapter) ||
      !m_parts.chapters || m_parts.chapters->SaveState(tree, c, record->m_nChapter) < 0)
    return ERR_FAILED;
  if (!(c = tree->CreateChunk(10006, nullptr)) || !ChunkPut(c, record->m_bPlaying) ||
      !ChunkPut(c, record->m_nCompletions) || !ChunkPut(c, record->m_nFlags))
    return ERR_FAILED;
  if (!(c = tree->CreateChunk(10007, nullptr)) || !PutTime(c, record->m_PlayTime)) return ERR_FAILED;
  if (!(c = tree->CreateChunk(10008, nullptr)) || !PutDate(c, record->m_SaveDate)) return ERR_FAILED;
  if (!(c = tree->CreateChunk(10009, nullptr)) || !ChunkPut(c, record->m_bMarked) || !ChunkPut(c, record->m_bSpare))
    return ERR_FAILED;
  if (!(c = tree->CreateChunk(150000, nullptr)) || SaveManager(m_parts.drops, tree, c) < 0) return ERR_FAILED;

  CObjectsManager* objects = m_parts.objects;
  const u32 objectCount = objects ? objects->m_nObjectCount : 0;
  for (u32 i = 0; i < objectCount; ++i) {
    CObjectsBase* object = objects->m_ppObjects[i];
    if (!object) return ERR_FAILED;
    if (!(c = NewTopChunk(tree, 20000)) || !ChunkPut(c, object->m_nType) ||
        !ChunkPut(c, TypeStateNumber(object->m_nType)) || !c->WriteStringA(object->m_szName, true) ||
        object->SaveState(tree, c) < 0 || object->SaveElementsToProfile(tree, c) < 0)
      return ERR_FAILED;
  }
  if (!tree->CreateChunk(40000, nullptr)) return ERR_FAILED;
  for (u32 id : {30001u, 30002u}) {
    for (u32 i = 0; i < objectCount; ++i) {
      CScriptBaseKest* script = objects->m_ppObjects[i]->m_pScript;
      if (!script || !script->m_bLoaded) continue;
      if (!(c = NewTopChunk(tree, id)) || !ChunkPut(c, i)) return ERR_FAILED;
      if ((id == 30001 ? script->SaveGlobals(tree, c) : script->SaveState(tree, c)) < 0) return ERR_FAILED;
    }
  }
  for (u32 id : kManagerChunks) {
    if (!(c = tree->CreateChunk(id, nullptr))) return ERR_FAILED;
    i32 r = 0;
    switch (id) {
      case 50000: r = m_parts.scripts ? m_parts.scripts->SaveToStream(tree, c) : 0; break;
      case 60000: r = SaveManager(m_parts.commands, tree, c); break;
      case 70000: r = SaveManager(m_parts.popups, tree, c); break;
      case 80000: r = SaveManager(m_parts.toolbox, tree, c); break;
      case 90000: r = SaveManager(m_parts.rotations, tree, c); break;
      case 100000: r = SaveManager(m_parts.positions, tree, c); break;
      case 110000: r = SaveManager(m_parts.scalings, tree, c); break;
      case 120000: r = SaveManager(m_parts.timers, tree, c); break;
      case 130000: r = SaveManager(m_parts.fades, tree, c); break;
      case 170000: r = m_parts.particles ? m_parts.particles->SaveToProfile(tree, c) : 0; break;
      case 180000: r = SaveManager(m_parts.sounds, tree, c); break;
      case 210000: r = SaveManager(m_parts.tuto, tree, c); break;
      case 220000: r = SaveManager(m_parts.objectives, tree, c); break;
      case 190000: r = m_parts.cursors ? m_parts.cursors->SaveToProfile(tree, c) : 0; break;
      case 160000: r = m_parts.splash ? m_parts.splash->SaveToProfile(tree, c) : 0; break;
      // A game saved again before its first resumed frame keeps the sources it was resumed with.
      case kEffectRandomChunk: r = SaveRandomSource(m_bRandomPending ? m_pendingRandom : ex->m_effectRandom, c); break;
      case kWorldRandomChunk: {
        // The world's source deals the rooms, the lists' orders and the particles: a resumed
        // game takes it up where the game never left would go on with it. A source never
        // seeded (all zeros, which the load refuses) leaves the chunk empty, and the resumed
        // game keeps its own.
        const RandomSource world = m_bWorldRandomPending ? m_pendingWorldRandom : WorldRandomSource(m_pSharedInfos);
        if (std::any_of(std::begin(world.anState), std::end(world.anState), [](u32 word) { return word != 0; }))
          r = SaveRandomSource(world, c);
        break;
      }
      case ABUSE_CHUNK:
        if (CAbuse* penalty = WorldAbuse(m_pSharedInfos)) r = penalty->SaveState(tree, c);
        break;
      // Shaders keep nothing.
      default: break;
    }
    if (r < 0) return ERR_FAILED;
  }
  // A game saved at a door goes through it again when it is resumed; so does a game resumed
  // from such a save and saved again before it went through.
  const bool door = m_nSavingLevel != -1 || m_nSavingChapter != -1;
  const i32 level = door ? m_nSavingLevel : m_nPendingLevel;
  const i32 chapter = door ? m_nSavingChapter : m_nPendingChapter;
  if (level != -1 || chapter != -1) {
    if (!(c = tree->CreateChunk(kLevelChangeChunk, nullptr)) || !ChunkPut(c, level) || !ChunkPut(c, chapter))
      return ERR_FAILED;
  }
  return 0;
}

void CProfileManager::DropPendingResumption() {
  m_bRandomPending = m_bWorldRandomPending = false;
  m_nPendingLevel = m_nPendingChapter = -1;
}

bool CProfileManager::TakeLevelChange(i32* level, i32* chapter) {
  if (m_nPendingLevel == -1 && m_nPendingChapter == -1) return false;
  *level = m_nPendingLevel;
  *chapter = m_nPendingChapter;
  m_nPendingLevel = m_nPendingChapter = -1;
  return true;
}

i32 CProfileManager::ReadLevelChange(CUtilsStreamChunk* chunk, CObjectsManager* objects,
                                     const CChaptersManager* chapters) {
  i32 level = -1, chapter = -1;
  if (!ChunkGet(chunk, &level) || !ChunkGet(chunk, &chapter) || (level == -1 && chapter == -1)) return ERR_FAILED;
  // Without an objects manager (the file checked alone) any object index stands.
  if (level != -1 && (level < 0 || objects)) {
    const CObjectsBase* object = level >= 0 ? objects->GetObject(static_cast<u32>(level)) : nullptr;
    if (!object || !(object->m_nType & OBJECT_TYPE_LEVEL) || object->m_nType == OBJECT_TYPE_MAIN_MENU)
      return ERR_FAILED;
  }
  if (chapter != -1 && (chapter < 0 || !chapters || static_cast<u32>(chapter) >= chapters->m_nChapterCount))
    return ERR_FAILED;
  m_nPendingLevel = level;
  m_nPendingChapter = chapter;
  return 0;
}

void CProfileManager::ResumeRandomSource() {
  if (!m_pSharedInfos) return;
  if (m_bWorldRandomPending) {
    std::copy(std::begin(m_pendingWorldRandom.anState), std::end(m_pendingWorldRandom.anState),
              m_pSharedInfos->m_anRandomState);
    m_pSharedInfos->m_nRandomIndex = m_pendingWorldRandom.nIndex;
    m_bWorldRandomPending = false;
  }
  if (!m_bRandomPending || !m_pSharedInfos->m_pSharedInfosEx) return;
  m_pSharedInfos->m_pSharedInfosEx->m_effectRandom = m_pendingRandom;
  m_bRandomPending = false;
}

CUtilsStreamChunk* CProfileTreeChunks::Next() {
  if (!m_pTree) return nullptr;
  if (!m_bStarted) {
    m_bStarted = true;
    m_pLast = m_bHeld ? m_pTree->GetFirst() : m_pTree->ReadFirst();
  } else if (m_pLast) {
    m_pLast = m_bHeld ? m_pLast->GetNext() : m_pTree->ReadNext();
  }
  return m_pLast;
}

i32 CProfileManager::ReadChunks(ProfileRecord* record, CUtilsStreamChunkTree* tree, u8 headerOnly) {
  CProfileTreeChunks chunks(tree, false);
  return tree ? ReadChunkWalk(record, &chunks, headerOnly) : ERR_FAILED;
}

struct CProfileManager::ChunkRead {
  ProfileRecord work;  // the profile's fields, kept only when the whole read succeeds
  u8 headerOnly = 0;
  bool haveHeader = false, havePlace = false;
  u32 magic = 0, identifier = 0;
  u32 savedObjects = 0;  // object chunks met so far
  i32 result = 0;
};

void CProfileManager::Refuse(ChunkRead& read, u32 id, const std::string& what) {
  read.result = ERR_FAILED;
  m_sRefusal = UtilsFormatA("chunk %u: %s", id, what.c_str());
}

void CProfileManager::RefuseIncompatible(ChunkRead& read, u32 id, const std::string& what) {
  read.result = static_cast<i32>(((read.work.m_nChapter & 0x7FFF) << 16) | PROFILE_INCOMPATIBLE);
  m_pSharedInfos->m_nLastError = static_cast<u32>(read.result);
  m_sRefusal = UtilsFormatA("chunk %u: %s", id, what.c_str());
}

void CProfileManager::ReadHeaderChunk(ChunkRead& read, CUtilsStreamChunk* chunk) {
  const u32 id = chunk->GetId();
  u32 words[5];
  u8 bytes[2];
  if (!chunk->Read(words, 4, 5) || !chunk->Read(bytes, 1, 2)) return Refuse(read, id, "short header");
  if (words[0] != PROFILE_FORMAT_VERSION)
    return Refuse(read, id, UtilsFormatA("format %u, the game reads only format %u", words[0], PROFILE_FORMAT_VERSION));
  read.magic = words[1];
  read.identifier = words[4];
  read.haveHeader = true;
}

void CProfileManager::ReadPlaceChunk(ChunkRead& read, CUtilsStreamChunk* chunk) {
  const u32 id = chunk->GetId();
  ProfileRecord& work = read.work;
  const u32 construction = m_pSharedInfos->m_pSharedInfosEx->m_nConstructionId;
  CChaptersManager* chapters = m_parts.chapters;
  if (!ChunkGet(chunk, &work.m_nLevel) || !ChunkGet(chunk, &work.m_nChapter))
    return Refuse(read, id, "short place to resume");
  if (!read.haveHeader) return RefuseIncompatible(read, id, "the place to resume comes before the header (chunk 10001)");
  if (read.magic != PROFILE_MAGIC_WORD)
    return RefuseIncompatible(read, id, UtilsFormatA("header word %u, the game writes %u", read.magic, PROFILE_MAGIC_WORD));
  if (read.identifier != construction) {
    return RefuseIncompatible(
        read, id, UtilsFormatA("saved for construction id %u, the game's is %u", read.identifier, construction));
  }
  read.result = chapters ? chapters->LoadState(chunk) : ERR_FAILED;
  if (read.result < 0) {
    m_sRefusal = UtilsFormatA("chunk %u: the chapters block does not fit the construction's %u chapters", id,
                              chapters ? chapters->m_nChapterCount : 0u);
    return;
  }
  // The level and chapter reopen the game: they must name an object and a chapter row.
  if (work.m_nChapter >= chapters->m_nChapterCount)
    Refuse(read, id, UtilsFormatA("chapter %u of %u", work.m_nChapter, chapters->m_nChapterCount));
  else if (m_parts.objects && work.m_nLevel >= m_parts.objects->m_nObjectCount)
    Refuse(read, id, UtilsFormatA("level %u of %u objects", work.m_nLevel, m_parts.objects->m_nObjectCount));
  read.havePlace = read.result >= 0;
}

void CProfileManager::ReadRecordChunk(ChunkRead& read, CUtilsStreamChunk* chunk) {
  const u32 id = chunk->GetId();
  ProfileRecord& work = read.work;
  switch (id) {
    case 10003: {
      char* signature = nullptr;
      if (!chunk->ReadStringA(&signature, false))
        Refuse(read, id, "damaged signature record");
      else if (UtilsStrEqualA(signature, RawSignature(m_pSharedInfos)) != 0)
        Refuse(read, id, UtilsFormatA("signature \"%s\", the game's is \"%s\"", signature, RawSignature(m_pSharedInfos)));
      if (signature) UTILS_FREE(signature);
      break;
    }
    case 10004: {
      char* key = nullptr;
      if (!chunk->ReadStringA(&key, false)) Refuse(read, id, "damaged platform record");
      if (key) UTILS_FREE(key);
      break;
    }
    case 10005: {
      wchar* name = nullptr;
      if (!ReadProfileName(chunk, &name)) return Refuse(read, id, "damaged name record");
      if (work.m_szName) UTILS_FREE(work.m_szName);
      work.m_szName = name;
      break;
    }
    case 10006:
      if (!ChunkGet(chunk, &work.m_bPlaying) || !ChunkGet(chunk, &work.m_nCompletions) ||
          !ChunkGet(chunk, &work.m_nFlags))
        Refuse(read, id, "short game record");
      work.m_bPlaying = work.m_bPlaying ? 1 : 0;
      break;
    case 10007:
      if (!GetTime(chunk, &work.m_PlayTime)) Refuse(read, id, "short play time");
      break;
    case 10008:
      if (!GetDate(chunk, &work.m_SaveDate)) Refuse(read, id, "short save date");
      break;
    case 10009:
      if (!ChunkGet(chunk, &work.m_bMarked) || !ChunkGet(chunk, &work.m_bSpare)) Refuse(read, id, "short marks");
      break;
    default: break;
  }
}

void CProfileManager::ReadObjectChunk(ChunkRead& read, CUtilsStreamChunk* chunk) {
  const u32 id = chunk->GetId();
  ProfileRecord& work = read.work;
  CObjectsManager* objects = m_parts.objects;
  u32 type = 0, state = 0;
  if (!read.havePlace) return Refuse(read, id, "an object before the place to resume (chunk 10002)");
  if (!ChunkGet(chunk, &type) || !ChunkGet(chunk, &state)) return Refuse(read, id, "short object identification");
  if (state != TypeStateNumber(type)) {
    return RefuseIncompatible(
        read, id,
        UtilsFormatA("object of type %u in state %u, the game saves state %u", type, state, TypeStateNumber(type)));
  }
  work.m_bSaved = 1;
  if (!objects) return;
  char* name = nullptr;
  if (!chunk->ReadStringA(&name, true)) return Refuse(read, id, "damaged object name");
  const i32 index = name ? FindSavedObject(objects, name, read.savedObjects) : -1;
  ++read.savedObjects;
  const std::string objectName = name ? name : "";
  if (name) UTILS_FREE(name);
  if (index < 0 || static_cast<u32>(index) >= objects->m_nObjectCount) return;  // no longer in the game
  CObjectsBase* object = objects->m_ppObjects[index];
  if (read.headerOnly) {
    // A game saved before its level had started holds no game to resume (its scripts never
    // ran, its items were never laid out): it is refused like a save of another construction,
    // and the game starts afresh in that chapter.
    SavedObjectSummary saved{};
    if (work.m_bPlaying && static_cast<u32>(index) == work.m_nLevel &&
        CObjectsBase::CheckSavedState(m_pSharedInfos, chunk, &saved) == 0 && saved.m_nRunState == 0)
      RefuseIncompatible(read, id, "the game was saved before its level \"" + objectName + "\" had started");
    return;
  }
  object->PrefetchItemsForLoad();
  if (object->LoadState(chunk) < 0)
    Refuse(read, id, "the saved state of object \"" + objectName + "\" cannot be restored");
  else if (object->LoadElementsFromProfile(chunk) < 0)
    Refuse(read, id, "the saved items of object \"" + objectName + "\" cannot be restored");
}

void CProfileManager::ReadScriptChunk(ChunkRead& read, CUtilsStreamChunk* chunk) {
  const u32 id = chunk->GetId();
  CObjectsManager* objects = m_parts.objects;
  if (read.headerOnly) return;
  u32 index = 0;
  if (!read.havePlace || !ChunkGet(chunk, &index) || (objects && index >= objects->m_nObjectCount))
    return Refuse(read, id, "a script state of no object of the construction");
  // Without the construction's objects (a save file checked on its own) there are no scripts
  // to take the state.
  if (!objects) return;
  CObjectsBase* object = objects->m_ppObjects[index];
  if (object->LoadReleaseScripts(read.work.m_nChapter, 0) < 0 || !object->m_pScript)
    return Refuse(read, id, UtilsFormatA("the scripts of object %u cannot be loaded", index));
  if ((id == 30001 ? object->m_pScript->LoadGlobals(chunk) : object->m_pScript->LoadState(chunk)) < 0)
    Refuse(read, id,
           UtilsFormatA("the saved script %s of object %u cannot be restored", id == 30001 ? "globals" : "state", index));
}

void CProfileManager::ReadManagerChunk(ChunkRead& read, CUtilsStreamChunk* chunk) {
  const u32 id = chunk->GetId();
  if (read.headerOnly) return;
  i32 r = 0;
  switch (id) {
    case 50000: r = m_parts.scripts ? m_parts.scripts->LoadFromStream(chunk) : 0; break;
    case 60000: r = LoadManager(m_parts.commands, chunk); break;
    case 70000: r = LoadManager(m_parts.popups, chunk); break;
    case 80000: r = LoadManager(m_parts.toolbox, chunk); break;
    case 90000: r = LoadManager(m_parts.rotations, chunk); break;
    case 100000: r = LoadManager(m_parts.positions, chunk); break;
    case 110000: r = LoadManager(m_parts.scalings, chunk); break;
    case 120000: r = LoadManager(m_parts.timers, chunk); break;
    case 130000: r = LoadManager(m_parts.fades, chunk); break;
    case 150000: r = LoadManager(m_parts.drops, chunk); break;
    case 170000: r = m_parts.particles ? m_parts.particles->LoadFromProfile(chunk) : 0; break;
    case 180000: r = LoadManager(m_parts.sounds, chunk); break;
    case 210000: r = LoadManager(m_parts.tuto, chunk); break;
    case 220000: r = LoadManager(m_parts.objectives, chunk); break;
    case 190000: r = m_parts.cursors ? m_parts.cursors->LoadFromProfile(chunk) : 0; break;
    case 160000: r = m_parts.splash ? m_parts.splash->LoadFromProfile(chunk) : 0; break;
    case kEffectRandomChunk:
      r = LoadRandomSource(chunk, &m_pendingRandom);
      m_bRandomPending = r == 0;
      break;
    case kWorldRandomChunk:
      if (chunk->GetDataLength() == 0) break;
      r = LoadRandomSource(chunk, &m_pendingWorldRandom);
      m_bWorldRandomPending = r == 0;
      break;
    case kLevelChangeChunk: r = ReadLevelChange(chunk, m_parts.objects, m_parts.chapters); break;
    case ABUSE_CHUNK: r = LoadAbuseState(chunk, WorldAbuse(m_pSharedInfos)); break;
    default: break;  // ids of no manager, or managers that keep nothing
  }
  if (r < 0)
    Refuse(read, id,
           id == kEffectRandomChunk ? "the screen effects' random source cannot be restored"
                                    : "the saved state of its manager cannot be restored");
}

i32 CProfileManager::ReadChunkWalk(ProfileRecord* record, CProfileChunkSource* chunks, u8 headerOnly) {
  if (!record || !chunks) return ERR_FAILED;
  if (!m_pSharedInfos || !m_pSharedInfos->m_pSharedInfosEx) return ERR_FAILED;
  ChunkRead read;
  read.work = *record;
  read.work.m_szName = nullptr;
  read.headerOnly = headerOnly;
  m_sRefusal.clear();
  // Only the game read now may leave something pending for its resumption.
  if (!headerOnly) DropPendingResumption();
  CUtilsStreamChunk* chunk = chunks->Next();
  if (!chunk) {
    read.result = ERR_FAILED;
    m_sRefusal = chunks->m_sDamage.empty() ? "no chunk" : chunks->m_sDamage;
  }
  for (; chunk && read.result >= 0; chunk = chunks->Next()) {
    const u32 id = chunk->GetId();
    if (id == 10001) {
      ReadHeaderChunk(read, chunk);
    } else if (id == 10002) {
      ReadPlaceChunk(read, chunk);
    } else if (id > 10002 && id <= 10009) {
      ReadRecordChunk(read, chunk);
    } else if (id == 20000) {
      ReadObjectChunk(read, chunk);
    } else if (id == 30001 || id == 30002) {
      ReadScriptChunk(read, chunk);
    } else {
      ReadManagerChunk(read, chunk);
    }
  }
  // A chunk refused may be damaged further on, where its reader did not look: the damage is
  // what refuses it, as when it was found before the chunk was read.
  if (chunk) chunks->FinishChunk();
  // The chunks ended early: the file is damaged, or could not be read to its end.
  if (!chunks->m_sDamage.empty()) {
    read.result = ERR_FAILED;
    m_sRefusal = chunks->m_sDamage;
  }
  ProfileRecord& work = read.work;
  if (read.result < 0) {
    if (!headerOnly) DropPendingResumption();
    // A save that cannot be read keeps the player's name: the slot stays theirs.
    if (work.m_szName && !record->m_szName) {
      record->m_szName = work.m_szName;
      work.m_szName = nullptr;
    }
    if (work.m_szName) UTILS_FREE(work.m_szName);
    return read.result;
  }
  // The completion time is not kept in the file. A finished game's play time stops counting at
  // its completion, so the play time saved with it is that time: the title screen shows it again
  // after a restart.
  if (!work.m_bPlaying && work.m_nCompletions > 0) work.m_CompletionTime = work.m_PlayTime;
  if (record->m_szName) UTILS_FREE(record->m_szName);
  *record = work;
  return 0;
}

i32 ReadProfileSummary(CUtilsStreamChunkTree* tree, ProfileSummary* out) {
  ProfileSummary summary;
  bool header = false, place = false;
  for (CUtilsStreamChunk* chunk = tree->ReadFirst(); chunk; chunk = tree->ReadNext()) {
    bool ok = true;
    switch (chunk->GetId()) {
      case 10001: {
        u32 words[5] = {};
        ok = chunk->Read(words, 4, 5);
        summary.nFormatVersion = words[0];
        summary.nMagic = words[1];
        summary.nConstructionId = words[4];
        header = ok;
        break;
      }
      case 10002:
        ok = ChunkGet(chunk, &summary.nLevel) && ChunkGet(chunk, &summary.nChapter) &&
             ChunkGet(chunk, &summary.nChapterCount) && ChunkGet(chunk, &summary.nCurrentChapter) &&
             ChunkGet(chunk, &summary.nChapterId);
        place = ok;
        break;
      case 10003: {
        char* signature = nullptr;
        ok = chunk->ReadStringA(&signature, false);
        if (signature) {
          summary.sSignature = signature;
          UTILS_FREE(signature);
        }
        break;
      }
      case 10005: {
        wchar* name = nullptr;
        ok = ReadProfileName(chunk, &name);
        if (name) {
          summary.sName = name;
          UTILS_FREE(name);
        }
        break;
      }
      case 10006:
        ok = ChunkGet(chunk, &summary.bPlaying) && ChunkGet(chunk, &summary.nCompletions);
        break;
      case 20000: ++summary.nObjects; break;
      case 30001: ++summary.nScripts; break;
      default: break;
    }
    if (!ok) return ERR_FAILED;
  }
  if (!header || !place) return ERR_FAILED;
  *out = summary;
  return 0;
}
