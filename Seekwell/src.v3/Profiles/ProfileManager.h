// CProfileManager: the player profiles. A fixed number of slots ("PROFILES_COUNT"), each empty
// or holding a named profile with its progress; one is the current profile. It counts the play
// time of the current profile, records completed games, and saves and loads each profile's game
// in a save file of its own (ProfileManager_Chunks.cpp holds the file's layout).
//
// Saves never lose the previous file: the whole file is built in memory, written to a
// temporary file beside it, flushed to disk and renamed over the old one. A save file the game
// refuses (damaged, unreadable, made for another construction, or a saved game that could not
// be resumed) is never written over: the first write to that slot moves it aside first, to
// "<file>.damaged-<n>", and the refusal and the move are logged.
#pragma once

#include <cstdio>

#include <string>

#include "Orvane3D/Random.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
class CSplashscreens;
class CChaptersManager;
class CCommandManager;
class CCursors;
class CDragDropManager;
class CFadeManager;
class CParticules;
class CPopupManager;
class CObjectiveManager;
class CToolboxManager;
class CTutoManager;
class CObjectsManager;
class CPositionManager;
class CReplacingFile;
class CRotationManager;
class CScalingManager;
class CScriptManager;
class CSurroundManager;
class CTimerManager;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// One play-time unit is 1/30 s: 1800 units make a minute.
constexpr f32 PLAY_TIME_UNITS_PER_MINUTE = 1800.0f;

struct PlayTime {
  f32 m_fUnits;    // units of the running minute, 0 <= units < 1800
  u8 m_nMinutes;   // 0-59
  u8 m_nHours;     // 0-23
  u32 m_nDays;
};

struct SaveDate {
  u8 m_nSecond;
  u8 m_nMinute;
  u8 m_nHour;
  u16 m_nDay;    // day of the month 1-31
  u8 m_nMonth;   // 1-12
  u16 m_nYear;   // full year
};

// Tutorial switched off for this profile (ProfileRecord::m_nFlags).
constexpr u32 PROFILE_FLAG_NO_TUTORIAL = 0x1;

struct ProfileRecord {
  u8 m_bUsed;
  wchar* m_szName;  // owned (UtilsAlloc), null when none
  u8 m_bPlaying;
  u8 m_bDirty;       // changed since the last save
  u8 m_bSaved;       // a saved game exists
  u8 m_bLoadFailed;  // the saved game does not fit the current construction
  u8 m_bMarked;
  u8 m_bSpare;
  u8 m_bRefused;     // the slot's file on disk was refused: it is moved aside before a write
  u32 m_nFlags;
  u32 m_nCompletions;
  u32 m_nLevel;    // object index of the level to resume
  u32 m_nChapter;  // chapter to resume
  PlayTime m_CompletionTime;  // not kept in the save file: read back from the play time of a finished game
  PlayTime m_PlayTime;
  SaveDate m_SaveDate;
};

// The managers whose state a saved game holds. The world fills it; a null manager's chunk is
// written empty and skipped when read. Without the objects manager (a save file read on its
// own) the object chunks are read up to their identification and the script chunks up to their
// object's index.
struct ProfileParts {
  CObjectsManager* objects = nullptr;
  CChaptersManager* chapters = nullptr;
  CScriptManager* scripts = nullptr;
  CCommandManager* commands = nullptr;
  CRotationManager* rotations = nullptr;
  CPositionManager* positions = nullptr;
  CScalingManager* scalings = nullptr;
  CTimerManager* timers = nullptr;
  CFadeManager* fades = nullptr;
  CParticules* particles = nullptr;
  CDragDropManager* drops = nullptr;
  CSurroundManager* sounds = nullptr;
  CObjectiveManager* objectives = nullptr;
  CPopupManager* popups = nullptr;
  CToolboxManager* toolbox = nullptr;
  CCursors* cursors = nullptr;
  CSplashscreens* splash = nullptr;
  CTutoManager* tuto = nullptr;
};

// Header words of chunk 10001.
constexpr u32 PROFILE_FORMAT_VERSION = 200;
constexpr u32 PROFILE_MAGIC_WORD = 243;
constexpr u32 PROFILE_PROGRAM_VERSION = (3u << 16) | 52u;
constexpr u32 PROFILE_CONSTRUCTION_VERSION = 478;
// A saved game that does not fit the construction: (chapter << 16) | this.
constexpr u32 PROFILE_INCOMPATIBLE = 0x80000003;
// Longest profile name accepted from a file, in characters with the terminator.
constexpr u32 PROFILE_NAME_MAX = 260;
// Profile slots at most (the options file keeps the current one in a byte).
constexpr i32 PROFILES_MAX = 256;

// What a save file says of itself, read without a game: the header words, the place to resume,
// the chapters block, the name and the number of saved objects (seekdata check).
struct ProfileSummary {
  u32 nFormatVersion = 0;
  u32 nMagic = 0;
  u32 nConstructionId = 0;
  u32 nLevel = 0;
  u32 nChapter = 0;
  u32 nChapterCount = 0;
  u32 nCurrentChapter = 0;
  u32 nChapterId = 0;
  std::string sSignature;
  std::u16string sName;
  u8 bPlaying = 0;
  u32 nCompletions = 0;
  u32 nObjects = 0;
  u32 nScripts = 0;
};

// Reads the summary from a tree over a whole file. 0, or ERR_FAILED for a missing or damaged
// header chunk (10001 and 10002 are required).
i32 ReadProfileSummary(CUtilsStreamChunkTree* tree, ProfileSummary* summary);

// The top-level chunks of a save file, in file order, as a read of the file walks them.
class CProfileChunkSource {
 public:
  virtual ~CProfileChunkSource() = default;
  // The next top-level chunk, valid until the next call; null after the last, and at a chunk
  // that cannot be read, m_sDamage then saying why.
  virtual CUtilsStreamChunk* Next() = 0;
  // Checks the rest of the chunk given last, when its headers are checked as they are walked:
  // a reader that stops before the next call learns whether it was damaged (m_sDamage).
  virtual void FinishChunk() {}
  std::string m_sDamage;
};

// The top-level chunks of a tree: those it holds (held), or those it reads from its stream one
// after the other. A damaged chunk read from the stream ends them as the end of the file does.
class CProfileTreeChunks final : public CProfileChunkSource {
 public:
  CProfileTreeChunks(CUtilsStreamChunkTree* tree, bool held) : m_pTree(tree), m_bHeld(held) {}
  CUtilsStreamChunk* Next() override;

 private:
  CUtilsStreamChunkTree* m_pTree;
  bool m_bHeld;
  bool m_bStarted = false;
  CUtilsStreamChunk* m_pLast = nullptr;
};

// The word of the names a refused save file is moved aside to ("<file>.damaged-<n>").
constexpr wchar PROFILE_ASIDE_WORD[] = u"damaged";

class CProfileManager : public CRootObject {
 public:
  explicit CProfileManager(CSharedInfos* sharedInfos);
  ~CProfileManager() override;

  // The slot count from "PROFILES_COUNT" (section "PROFILES", default 1); the current index
  // brought below it (-1 without slots). 0.
  virtual i32 Load();
  // Frees every name and the records. 0.
  virtual i32 Release();
  // Counts the frame time into the current profile while it plays.
  virtual void UpdatePlayTime();
  // (Re)allocates the records and reads every slot's save file, header only. 0 or
  // ERR_OUT_OF_MEMORY.
  virtual i32 LoadProfiles();
  // Ends the profile's game: completion counted, time and date recorded, saved when save is
  // set. 0 or ERR_FAILED.
  virtual i32 OnGameCompleted(u32 index, u8 save);
  virtual i32 MarkProfile(u32 index, u8 save);
  // Frees the name, zeroes the record and empties the save file. 0.
  virtual i32 DeleteProfile(u32 index);
  // Reads the whole saved game into the record and the game. 0 or a failure (then
  // m_bLoadFailed is set and the file is refused: RefuseSavedGame).
  virtual i32 LoadGame(u32 index);
  // Writes the saved game of a used, changed profile. 0 or a failure; the previous file is
  // intact after a failure, and the failure is kept in m_nSaveError and m_sSaveError. A game
  // whose level to resume has not started (its start failed) is not written: 0, and the file
  // on disk stays as it is (see LevelToResumeStarted).
  virtual i32 SaveGame(u32 index);
  // false (and a line in the log) when the record plays a level of the objects manager that has
  // not started: a save of it would be refused by the loader.
  bool LevelToResumeStarted(const ProfileRecord& record);
  // Out-of-range indices other than -1 are refused (the index stays).
  virtual void SetCurrentProfile(i32 index);
  // The current record, or null when there is none.
  virtual ProfileRecord* GetCurrentProfile();
  // The record of the slot, or null out of range.
  virtual ProfileRecord* GetProfile(u32 index);
  // "(%02d:%02d:%02d)": the running play time, or the completion time of a finished game.
  virtual void FormatPlayTime(u32 index, wchar* out);
  virtual bool IsEmpty();
  // Renames the profile and its save file's name chunk (the file rewritten through a temporary
  // file). 0, or ERR_FAILED for a name another slot bears or a failed rewrite: the profile and
  // its file then keep the old name.
  virtual i32 RenameProfile(u32 index, const wchar* name);
  // The save file's chunks (ProfileManager_Chunks.cpp). A refusal leaves its reason in
  // m_sRefusal. A game in progress whose level had not started when it was saved (its run
  // state 0) cannot be resumed: the header-only read answers it as a save of another
  // construction, (chapter << 16) | PROFILE_INCOMPATIBLE.
  virtual i32 ReadChunks(ProfileRecord* record, CUtilsStreamChunkTree* tree, u8 headerOnly);
  // Reads a whole save file's bytes as LoadProfiles (headerOnly set) and LoadGame do: the
  // chunks must fill the bytes exactly, then they are read as ReadChunks reads them (from the
  // chunks read for that check, not read again). 0 or a failure, its reason in m_sRefusal.
  // bytes stay the caller's.
  i32 ReadSaveBytes(const u8* bytes, u32 size, u8 headerOnly, ProfileRecord* record);
  // Reads a save file open at its start (a descriptor), size bytes long, as LoadProfiles
  // (headerOnly set) and LoadGame read the slot's file: a block at a time, each chunk's headers
  // checked as they are walked. 0 or a failure, its reason in m_sRefusal; an empty file is an
  // empty slot (ERR_FAILED, no reason). The descriptor stays the caller's.
  i32 ReadSaveFile(int fd, u32 size, u8 headerOnly, ProfileRecord* record);
  // Marks the slot's saved game as refused and logs why (a line naming the profile, its file
  // and the reason): the file is moved aside before anything is written to the slot.
  void RefuseSavedGame(u32 index, const std::string& why);
  virtual i32 WriteChunks(ProfileRecord* record, CUtilsStreamChunkTree* tree);

  // The random sources as the loaded game saved them (the world's, which deals the puzzles and
  // orders the lists, and the screen effects'), taken up once the game's level has been entered
  // and shown, or at the door the saved game was going through: the draws of the load leave the
  // saved sequences where they were.
  void ResumeRandomSource();
  // The level change a loaded game was saved in (the door it was going through), once: true
  // with the level and chapter to request as they were requested (-1: unchanged), false when
  // none is pending.
  bool TakeLevelChange(i32* level, i32* chapter);
  // Forgets what the last loaded game left pending (random sources, level change).
  void DropPendingResumption();

  // The save file of a slot, "profile_full_<n>.sav" in the per-user folder (its folders made
  // when createFolders is set); empty when there is no such folder or it is refused (refusal,
  // may be null, then says why).
  std::u16string GetSavePath(u32 index, u8 createFolders = 0, std::string* refusal = nullptr) const;

  CSharedInfos* m_pSharedInfos;
  ProfileRecord* m_pRecords = nullptr;  // owned, m_nCount records
  i32 m_nCurrent = 0;
  u32 m_nCount = 0;
  ProfileParts m_parts;
  // Why the last read of a save file refused it; empty after a read that succeeded, and for a
  // missing or empty file (an empty slot).
  std::string m_sRefusal;
  // The last failed write of a save file, kept for the interface to show: the system's error
  // number (0 when the failure was not the system's) and the reason; both cleared by the next
  // write that succeeds.
  i32 m_nSaveError = 0;
  std::string m_sSaveError;
  // The random sources read from the last loaded game, until ResumeRandomSource takes them up.
  bool m_bRandomPending = false;
  RandomSource m_pendingRandom{};
  bool m_bWorldRandomPending = false;
  RandomSource m_pendingWorldRandom{};
  // The level change under way when the game is saved (set by the world around the save it
  // takes at a door; -1 each when none), and the one read from the last loaded game until
  // TakeLevelChange takes it.
  i32 m_nSavingLevel = -1, m_nSavingChapter = -1;
  i32 m_nPendingLevel = -1, m_nPendingChapter = -1;

 private:
  void FreeRecords();
  // Writes the slot's file through a temporary file (CReplacingFile, then CommitSaveFile).
  // false when any step fails (the old file is then untouched); the failure is kept in
  // m_nSaveError and m_sSaveError.
  bool WriteSaveFile(u32 index, const u8* bytes, u32 size);
  // The slot's save file, its folders made; empty, with the reason in m_sSaveError, when there
  // is none.
  std::u16string SavePathToWrite(u32 index);
  // Replaces the slot's file at path by the whole file written: a refused file is moved aside
  // first (and logged). false when either step fails (the temporary file is then removed, and
  // the file at path stays); m_nSaveError and m_sSaveError say why, or are cleared.
  bool CommitSaveFile(u32 index, const std::u16string& path, CReplacingFile* file);
  // m_nSaveError and the system's text for it (none for 0).
  void SetSaveError(i32 error);
  // Puts the name in the slot's save file, every other chunk kept (WriteSaveFile). 0 also when
  // there is no file yet or the file is refused (the next save writes the name); ERR_FAILED
  // when the file is damaged or cannot be written (it is then unchanged).
  i32 RewriteSavedName(u32 index, const wchar* name);
  // ReadChunks over the chunks given; chunks that end early refuse the file.
  i32 ReadChunkWalk(ProfileRecord* record, CProfileChunkSource* chunks, u8 headerOnly);
  // What a read of a save's chunks has found so far (ReadChunkWalk).
  struct ChunkRead;
  // Each reads one top-level chunk into the read's copy of the profile or into the game; a
  // chunk refused sets the read's result (negative) and m_sRefusal says why.
  void ReadHeaderChunk(ChunkRead& read, CUtilsStreamChunk* chunk);  // 10001
  void ReadPlaceChunk(ChunkRead& read, CUtilsStreamChunk* chunk);   // 10002
  void ReadRecordChunk(ChunkRead& read, CUtilsStreamChunk* chunk);  // 10003 to 10009
  void ReadObjectChunk(ChunkRead& read, CUtilsStreamChunk* chunk);  // 20000
  void ReadScriptChunk(ChunkRead& read, CUtilsStreamChunk* chunk);  // 30001, 30002
  void ReadManagerChunk(ChunkRead& read, CUtilsStreamChunk* chunk);
  // The chunk cannot be taken (ERR_FAILED), or was saved by a game the construction no longer
  // fits (PROFILE_INCOMPATIBLE with the chapter read, also the world's last error).
  void Refuse(ChunkRead& read, u32 id, const std::string& what);
  void RefuseIncompatible(ChunkRead& read, u32 id, const std::string& what);
  // The level change chunk: a level of the game (never the main menu) or -1, a chapter of the
  // construction or -1, not both -1; kept pending for TakeLevelChange. 0 or ERR_FAILED.
  i32 ReadLevelChange(CUtilsStreamChunk* chunk, CObjectsManager* objects, const CChaptersManager* chapters);
  // Reads the slot's whole file and its chunks (ReadSaveBytes); ERR_FAILED when the file
  // cannot be read or its chunks do not fill it exactly.
  i32 ReadWithTree(u32 index, u8 headerOnly, ProfileRecord* record);
};
