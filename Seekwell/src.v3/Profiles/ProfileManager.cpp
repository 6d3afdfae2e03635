#include "Profiles/ProfileManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include <unistd.h>

#include "Managers/ChaptersManager.h"
#include "Managers/ManagerState.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "OrvanePlatform/RegularFile.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SharedInfosEx.h"
#include "World/ReplacingFile.h"
#include "World/UserFolder.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"

namespace {

constexpr u8 kMemoryFlags = UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED;

CSharedInfosEx* ProfileSharedEx(CSharedInfos* shared) { return shared ? shared->m_pSharedInfosEx : nullptr; }

// A save file is read a block at a time: a block stays in the cache while its chunks are
// loaded, and a file of any size is read in a few calls.
constexpr u32 kReadBlockBytes = 0x40000;
// The largest save file read: its size is kept in the reader's 32-bit counts.
constexpr uint64_t kLargestSaveBytes = 0x7FFFFFFF;

// Opens a disk file for reading and tells its size: the descriptor, or -1 when it cannot be
// opened or is too large, with the system's error number in *error (ENOENT: no file).
int OpenForReading(const std::u16string& path, u32* size, i32* error) {
  *size = 0;
  *error = 0;
  errno = 0;
  int64_t length = -1;
  const int fd = PlatformOpenForReading(path.c_str(), &length);
  if (fd < 0) {
    *error = errno ? errno : ENOENT;
    return -1;
  }
  // A file past the largest save the format holds is refused as too large, not as a read error.
  if (length < 0 || static_cast<uint64_t>(length) >= kLargestSaveBytes) {
    *error = length < 0 ? EIO : EFBIG;
    close(fd);
    return -1;
  }
  *size = static_cast<u32>(length);
  return fd;
}

// Reads count bytes from the descriptor into bytes: false when the file ends before them or a
// read fails (errno then says why, 0 for an early end).
bool ReadFully(int fd, u8* bytes, u32 count) {
  errno = 0;
  while (count > 0) {
    const ssize_t got = read(fd, bytes, count);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    count -= static_cast<u32>(got);
  }
  return true;
}

// Reads a whole disk file into an owned block; false when it cannot be opened or read, with
// the system's error number in *error when there is one (ENOENT: no file).
bool ReadWholeFile(const std::u16string& path, u8** bytes, u32* size, i32* error = nullptr) {
  *bytes = nullptr;
  i32 openError = 0;
  const int fd = OpenForReading(path, size, &openError);
  if (error) *error = openError;
  if (fd < 0) return false;
  u8* block = nullptr;
  bool ok = true;
  if (*size > 0) {
    block = static_cast<u8*>(UTILS_ALLOC(*size));
    ok = block && ReadFully(fd, block, *size);
  }
  if (!ok && error) *error = errno ? errno : EIO;
  close(fd);
  if (!ok) {
    if (block) UTILS_FREE(block);
    *size = 0;
    return false;
  }
  *bytes = block;
  return true;
}

// The top-level chunks of a save file, read a block at a time: each is read whole into the
// block (grown for a chunk larger than it) and loaded into the tree in place of the one before.
// A load thus holds about a block of the file rather than all of it, and reads every chunk
// while its bytes are still in the cache. The headers inside a chunk are checked as the loader
// walks them, and those it did not reach before it asks for the next chunk (or stops): a
// damaged chunk is found then. The chunks before it have been read by then.
class SaveFileChunks final : public CProfileChunkSource {
 public:
  // fd: open at the file's start, size bytes long, closed by the caller.
  SaveFileChunks(int fd, u32 size, CUtilsStreamChunkTree* tree) : m_nFd(fd), m_nSize(size), m_pTree(tree) {}
  CUtilsStreamChunk* Next() override;
  void FinishChunk() override;

 private:
  // Makes the block hold the count bytes from the next chunk's first; false when they cannot be
  // read or held (m_sDamage then says why).
  bool Hold(u32 count);
  // The chunk at file position `at` is damaged.
  CUtilsStreamChunk* Damaged(u32 at) {
    m_sDamage = UtilsFormatA("damaged chunk at byte %u of %u", at, m_nSize);
    return nullptr;
  }

  int m_nFd;
  u32 m_nSize;
  CUtilsStreamChunkTree* m_pTree;
  UtilsBuffer<u8> m_block;
  u32 m_nCapacity = 0;
  u32 m_nBlockAt = 0;  // the file position of the block's first byte
  u32 m_nHeld = 0;     // the bytes of the file the block holds from there
  u32 m_nAt = 0;       // the file position of the next chunk
  u32 m_nLastAt = 0;   // the file position of the chunk given last
};

void SaveFileChunks::FinishChunk() {
  if (m_sDamage.empty() && !m_pTree->FinishChecks()) Damaged(m_nLastAt);
}

CUtilsStreamChunk* SaveFileChunks::Next() {
  FinishChunk();
  if (m_nAt == m_nSize || !m_sDamage.empty()) return nullptr;
  // The chunk's size is checked against the file before the block is made to hold it; the
  // tree checks the rest of the chunk and every chunk inside it.
  if (m_nSize - m_nAt < UTILS_CHUNK_HEADER_SIZE) return Damaged(m_nAt);
  if (!Hold(UTILS_CHUNK_HEADER_SIZE)) return nullptr;
  const u32 total = UtilsChunkHeaderSize(m_block.get() + (m_nAt - m_nBlockAt));
  if (total < UTILS_CHUNK_HEADER_SIZE || total > m_nSize - m_nAt) return Damaged(m_nAt);
  if (!Hold(total)) return nullptr;
  m_pTree->Clear();
  CUtilsStreamChunk* chunk = m_pTree->ReadForWalk(m_block.get() + (m_nAt - m_nBlockAt), total, m_nAt);
  if (!chunk) return Damaged(m_nAt);
  m_nLastAt = m_nAt;
  m_nAt += total;
  return chunk;
}

bool SaveFileChunks::Hold(u32 count) {
  const u32 held = m_nBlockAt + m_nHeld - m_nAt;
  if (count <= held) return true;
  // What the block holds from the chunk on moves to its start, and the rest of the block is read.
  if (held) std::memmove(m_block.get(), m_block.get() + (m_nAt - m_nBlockAt), held);
  m_nBlockAt = m_nAt;
  m_nHeld = held;
  const u32 capacity = std::max(count, std::min(kReadBlockBytes, m_nSize));
  if (capacity > m_nCapacity) {
    u8* grown = static_cast<u8*>(UTILS_REALLOC(m_block.get(), capacity));
    if (!grown) {
      m_sDamage = "cannot be read: " + SystemErrorText(ENOMEM);
      return false;
    }
    m_block.release();
    m_block.reset(grown);
    m_nCapacity = capacity;
  }
  const u32 read = std::min(m_nCapacity - held, m_nSize - (m_nAt + held));
  if (!ReadFully(m_nFd, m_block.get() + held, read)) {
    m_sDamage = "cannot be read: " + SystemErrorText(errno ? errno : EIO);
    return false;
  }
  m_nHeld += read;
  return true;
}

}  // namespace

CProfileManager::CProfileManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

CProfileManager::~CProfileManager() { FreeRecords(); }

i32 CProfileManager::Load() {
  i32 count = 1;
  if (m_pSharedInfos && m_pSharedInfos->m_pParametersApp)
    count = m_pSharedInfos->m_pParametersApp->GetInt(u"PROFILES", u"PROFILES_COUNT", 1);
  // A negative count from the parameters means no slots rather than four billion of them; the
  // options file keeps the current slot in a byte, so more than 256 could not come back.
  m_nCount = count < 0 ? 0 : static_cast<u32>(count > PROFILES_MAX ? PROFILES_MAX : count);
  if (static_cast<u32>(m_nCurrent) >= m_nCount) m_nCurrent = static_cast<i32>(m_nCount) - 1;
  return 0;
}

void CProfileManager::FreeRecords() {
  if (!m_pRecords) return;
  for (u32 i = 0; i < m_nCount; ++i)
    if (m_pRecords[i].m_szName) UTILS_FREE(m_pRecords[i].m_szName);
  UTILS_FREE(m_pRecords);
  m_pRecords = nullptr;
}

i32 CProfileManager::Release() {
  FreeRecords();
  return 0;
}

void CProfileManager::UpdatePlayTime() {
  ProfileRecord* record = GetCurrentProfile();
  if (!record || !record->m_bPlaying) return;
  record->m_bDirty = 1;
  PlayTime& time = record->m_PlayTime;
  time.m_fUnits += static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  // A huge frame (a debugger pause) is counted whole, minute by minute, without a loop that
  // could run for long.
  if (!(time.m_fUnits < PLAY_TIME_UNITS_PER_MINUTE)) {
    const f32 minutes = time.m_fUnits / PLAY_TIME_UNITS_PER_MINUTE;
    const u64 whole = minutes < 1e12f ? static_cast<u64>(minutes) : 0;
    time.m_fUnits -= static_cast<f32>(whole) * PLAY_TIME_UNITS_PER_MINUTE;
    if (time.m_fUnits < 0.0f || !(time.m_fUnits < PLAY_TIME_UNITS_PER_MINUTE)) time.m_fUnits = 0.0f;
    u64 total = static_cast<u64>(time.m_nMinutes) + whole;
    time.m_nMinutes = static_cast<u8>(total % 60);
    total = static_cast<u64>(time.m_nHours) + total / 60;
    time.m_nHours = static_cast<u8>(total % 24);
    time.m_nDays += static_cast<u32>(total / 24);
  }
}

i32 CProfileManager::LoadProfiles() {
  FreeRecords();
  if (m_nCount == 0) return 0;
  m_pRecords = static_cast<ProfileRecord*>(UTILS_CALLOC(m_nCount, sizeof(ProfileRecord)));
  if (!m_pRecords) return ReportOutOfMemory(m_pSharedInfos);
  for (u32 n = 0; n < m_nCount; ++n) {
    ProfileRecord& record = m_pRecords[n];
    // A temporary file a crash left behind is not a save: the game starts without it.
    const std::u16string path = GetSavePath(n);
    if (!path.empty()) RemoveStaleTemporary(path.c_str());
    const i32 r = ReadWithTree(n, 1, &record);
    if (r == ERR_OUT_OF_MEMORY) return r;
    if (r < 0 && !m_sRefusal.empty()) RefuseSavedGame(n, m_sRefusal);
    if ((static_cast<u32>(r) & 0xFFFF) == (PROFILE_INCOMPATIBLE & 0xFFFF) && r < 0) {
      const u32 chapter = (static_cast<u32>(r) >> 16) & 0x7FFF;
      if (chapter != 0x7FFF) {
        record.m_nChapter = chapter;
        record.m_bLoadFailed = 1;
      }
      record.m_bUsed = 1;
    } else if (r >= 0) {
      record.m_bUsed = 1;
    }
  }
  return 0;
}

i32 CProfileManager::ReadWithTree(u32 index, u8 headerOnly, ProfileRecord* record) {
  m_sRefusal.clear();
  const std::u16string path = GetSavePath(index);
  if (path.empty()) return ERR_FAILED;
  u32 size = 0;
  i32 error = 0;
  const int fd = OpenForReading(path, &size, &error);
  if (fd < 0) {
    // No file is an empty slot; a file that cannot be read is refused with the system's reason.
    if (error != ENOENT) m_sRefusal = "cannot be read: " + SystemErrorText(error);
    return ERR_FAILED;
  }
  const i32 r = ReadSaveFile(fd, size, headerOnly, record);
  close(fd);
  return r;
}

i32 CProfileManager::ReadSaveFile(int fd, u32 size, u8 headerOnly, ProfileRecord* record) {
  m_sRefusal.clear();
  if (fd < 0 || size == 0) return ERR_FAILED;  // emptied by a deletion: an empty slot
  CUtilsStreamChunkTree tree(nullptr, nullptr);
  SaveFileChunks chunks(fd, size, &tree);
  return ReadChunkWalk(record, &chunks, headerOnly);
}

i32 CProfileManager::ReadSaveBytes(const u8* bytes, u32 size, u8 headerOnly, ProfileRecord* record) {
  m_sRefusal.clear();
  if (size == 0 || !bytes) {
    m_sRefusal = "empty";
    return ERR_FAILED;
  }
  // The chunks are read once, in place: the bytes outlive the tree.
  CUtilsStreamChunkTree tree(nullptr, nullptr);
  // A damaged chunk ends the walk as the end of the file would: the chunks must fill the file.
  const u32 end = tree.ReadInPlace(bytes, size);
  if (end != size) {
    m_sRefusal = UtilsFormatA("damaged chunk at byte %u of %u", end, size);
    return ERR_FAILED;
  }
  CProfileTreeChunks chunks(&tree, true);
  return ReadChunkWalk(record, &chunks, headerOnly);
}

void CProfileManager::RefuseSavedGame(u32 index, const std::string& why) {
  ProfileRecord* record = GetProfile(index);
  if (!record) return;
  record->m_bRefused = 1;
  const std::u16string path = GetSavePath(index);
  UtilsLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, 1,
           u"# CProfileManager: profile %d refused, \"%s\" is kept and the game starts afresh: %S\n",
           static_cast<i32>(index), path.c_str(), why.c_str());
}

i32 CProfileManager::OnGameCompleted(u32 index, u8 save) {
  ProfileRecord* record = GetProfile(index);
  if (!record) return ERR_FAILED;
  record->m_bPlaying = 0;
  record->m_nChapter = 0;
  record->m_nCompletions += 1;
  CChaptersManager* chapters = m_parts.chapters;
  if (chapters && chapters->m_nChapterCount > 0 && chapters->m_pChapters) record->m_nLevel = chapters->m_pChapters[0].m_nLevel;
  record->m_CompletionTime = record->m_PlayTime;
  const time_t now = time(nullptr);
  struct tm local = {};
  if (localtime_r(&now, &local)) {
    record->m_SaveDate.m_nSecond = static_cast<u8>(local.tm_sec);
    record->m_SaveDate.m_nMinute = static_cast<u8>(local.tm_min);
    record->m_SaveDate.m_nHour = static_cast<u8>(local.tm_hour);
    record->m_SaveDate.m_nDay = static_cast<u16>(local.tm_mday);
    record->m_SaveDate.m_nMonth = static_cast<u8>(local.tm_mon + 1);
    record->m_SaveDate.m_nYear = static_cast<u16>(local.tm_year + 1900);
  }
  // The completion changed saved fields: the save must not be skipped as "unchanged".
  record->m_bDirty = 1;
  if (save && SaveGame(index) < 0) return ERR_FAILED;
  return 0;
}

i32 CProfileManager::MarkProfile(u32 index, u8 save) {
  ProfileRecord* record = GetProfile(index);
  if (!record) return ERR_FAILED;
  record->m_bMarked = 1;
  record->m_bDirty = 1;
  if (save && SaveGame(index) < 0) return ERR_FAILED;
  return 0;
}

i32 CProfileManager::DeleteProfile(u32 index) {
  ProfileRecord* record = GetProfile(index);
  if (!record) return 0;
  if (record->m_szName) UTILS_FREE(record->m_szName);
  const u8 refused = record->m_bRefused;
  *record = ProfileRecord{};
  // An empty file reads as an empty slot; a refused file is kept aside all the same.
  record->m_bRefused = refused;
  WriteSaveFile(index, nullptr, 0);
  return 0;
}

i32 CProfileManager::LoadGame(u32 index) {
  ProfileRecord* record = GetProfile(index);
  if (!record) return ERR_FAILED;
  const i32 r = ReadWithTree(index, 0, record);
  if (r < 0) {
    record->m_bLoadFailed = 1;
    RefuseSavedGame(index, m_sRefusal.empty() ? std::string("no saved game") : m_sRefusal);
  }
  return r;
}

i32 CProfileManager::SaveGame(u32 index) {
  CSharedInfosEx* ex = ProfileSharedEx(m_pSharedInfos);
  if (ex && ex->m_bDebugNoSave) return 0;
  ProfileRecord* record = GetProfile(index);
  if (!record || !record->m_bUsed || !record->m_bDirty) return 0;
  if (!LevelToResumeStarted(*record)) return 0;
  const std::u16string path = SavePathToWrite(index);
  if (path.empty()) return ERR_FAILED;
  // The chunks go to the file as they are made, a block at a time (see WriteChunks): a large
  // game is never held whole in memory.
  CReplacingFile file(path.c_str());
  if (file.Open() < 0) {
    SetSaveError(file.GetError());
    return ERR_FAILED;
  }
  CUtilsStreamChunkTree tree(&file, nullptr);
  const bool made = WriteChunks(record, &tree) >= 0 && tree.Write();
  tree.Close();
  if (!made) {
    // The file could not take the bytes, or the game's state could not be put in them.
    SetSaveError(file.GetError());
    if (!file.GetError()) m_sSaveError = "the game's state could not be put in the save file";
    return ERR_FAILED;
  }
  if (!CommitSaveFile(index, path, &file)) return ERR_FAILED;
  record->m_bSaved = 1;
  record->m_bDirty = 0;
  return 0;
}

bool CProfileManager::LevelToResumeStarted(const ProfileRecord& record) {
  CObjectsManager* objects = m_parts.objects;
  const CObjectsBase* level = objects && record.m_bPlaying ? objects->GetObject(record.m_nLevel) : nullptr;
  if (!level || level->m_nRunState != 0) return true;
  // The loader refuses a game whose level never started: the save on disk, taken at the door
  // into that level, is the last one that resumes, and stays. The record stays changed, so the
  // next save after a level that starts writes it all.
  UtilsLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, 1,
           u"# CProfileManager: the level \"%S\" has not started: the last save is kept\n",
           level->m_szName ? level->m_szName : "");
  return false;
}

void CProfileManager::SetCurrentProfile(i32 index) {
  if (index == -1 || (index >= 0 && static_cast<u32>(index) < m_nCount)) m_nCurrent = index;
}

ProfileRecord* CProfileManager::GetCurrentProfile() {
  return m_nCurrent < 0 ? nullptr : GetProfile(static_cast<u32>(m_nCurrent));
}

ProfileRecord* CProfileManager::GetProfile(u32 index) {
  return m_pRecords && index < m_nCount ? &m_pRecords[index] : nullptr;
}

void CProfileManager::FormatPlayTime(u32 index, wchar* out) {
  u32 hours = 0, minutes = 0, seconds = 0;
  const ProfileRecord* record = GetProfile(index);
  if (record) {
    const PlayTime& time = record->m_bPlaying ? record->m_PlayTime : record->m_CompletionTime;
    hours = time.m_nHours;
    minutes = time.m_nMinutes;
    const f32 units = time.m_fUnits > 0.0f && time.m_fUnits < PLAY_TIME_UNITS_PER_MINUTE ? time.m_fUnits : 0.0f;
    seconds = static_cast<u32>(units / 30.0f) + (record->m_bPlaying ? 1 : 0);
  }
  if (seconds >= 60) {
    seconds -= 60;
    minutes += 1;
  }
  if (minutes >= 60) {
    minutes -= 60;
    hours += 1;
  }
  // The menu's buffer holds at least the 11 characters and the terminator.
  UtilsSprintf(out, 16, u"(%02d:%02d:%02d)", static_cast<i32>(hours), static_cast<i32>(minutes),
               static_cast<i32>(seconds));
}

bool CProfileManager::IsEmpty() {
  for (u32 i = 0; m_pRecords && i < m_nCount; ++i)
    if (m_pRecords[i].m_bUsed) return false;
  return true;
}

i32 CProfileManager::RenameProfile(u32 index, const wchar* name) {
  ProfileRecord* record = GetProfile(index);
  if (!record || !name) return ERR_FAILED;
  if (record->m_szName && UtilsStrEqualW(record->m_szName, name) == 0) return 0;
  for (u32 i = 0; i < m_nCount; ++i)
    if (i != index && m_pRecords[i].m_szName && UtilsStrEqualW(m_pRecords[i].m_szName, name) == 0) return ERR_FAILED;
  const u32 length = UtilsStrLenW(name);
  if (length + 1 > PROFILE_NAME_MAX) return ERR_FAILED;
  wchar* copy = UtilsStrDupW(name, length);
  if (!copy) return ReportOutOfMemory(m_pSharedInfos);
  // The record takes the name only when its file could take it too: a failed rewrite leaves
  // both as they were.
  const i32 r = RewriteSavedName(index, copy);
  if (r < 0) {
    UTILS_FREE(copy);
    return r;
  }
  if (record->m_szName) UTILS_FREE(record->m_szName);
  record->m_szName = copy;
  return 0;
}

i32 CProfileManager::RewriteSavedName(u32 index, const wchar* name) {
  // A refused file is not rewritten: the name reaches the slot with the next save, which keeps
  // the refused file aside first.
  const ProfileRecord* record = GetProfile(index);
  if (!record || record->m_bRefused) return 0;
  // The file keeps every chunk as it was but the name: read it whole, replace chunk 10005 and
  // write it back through a temporary file.
  const std::u16string path = GetSavePath(index);
  u8* bytes = nullptr;
  u32 size = 0;
  if (!ReadWholeFile(path, &bytes, &size) || size == 0) {
    if (bytes) UTILS_FREE(bytes);
    return 0;  // no saved file yet: the name reaches it with the next save
  }
  CUtilsStreamStatic in(UTILS_STREAM_READ | UTILS_STREAM_OWNED, bytes, size, nullptr);
  in.Open();
  CUtilsStreamChunkTree tree(&in, nullptr);
  std::vector<CUtilsStreamChunk*> tops;
  CUtilsStreamChunk* name10005 = nullptr;
  for (CUtilsStreamChunk* top = tree.ReadFirst(); top; top = tree.ReadNext()) {
    tops.push_back(top);
    if (top->GetId() == 10005 && !name10005) name10005 = top;
  }
  // A damaged chunk stops the walk early: such a file is not rewritten.
  u32 end = 0;
  if (!tops.empty()) end = tops.back()->GetFilePosition() + tops.back()->GetTotalSize();
  i32 r = tops.empty() || end != size ? ERR_FAILED : 0;
  if (r == 0 && !name10005) {
    name10005 = tree.CreateChunk(10005, nullptr);
    if (name10005) tops.push_back(name10005);
  }
  if (r == 0 && (!name10005 || name10005->Close() != 0 ||
                 name10005->Open(UTILS_STREAM_READ | UTILS_STREAM_WRITE, nullptr) != 0 ||
                 !name10005->WriteStringW(name, true)))
    r = ERR_FAILED;
  if (r == 0) {
    CUtilsStreamStatic out(kMemoryFlags, nullptr, 0, nullptr);
    out.Open();
    for (CUtilsStreamChunk* top : tops)
      if (r == 0 && !top->WriteTo(&out, out.Tell())) r = ERR_FAILED;
    if (r == 0 && !WriteSaveFile(index, out.GetBlock(), out.GetSize())) r = ERR_FAILED;
    out.Close();
  }
  tree.Close();
  in.Close();
  return r;
}

std::u16string CProfileManager::GetSavePath(u32 index, u8 createFolders, std::string* refusal) const {
  wchar name[64];
  UtilsSprintf(name, u"profile_%s_%d.sav", u"full", static_cast<i32>(index));
  const auto* world = m_pSharedInfos ? dynamic_cast<const CManagedWorld*>(m_pSharedInfos->m_pWorld) : nullptr;
  wchar path[UTILS_PATH_MAX];
  if (!world || MakeUserFilePath(world->m_szRawSignature, name, createFolders, USER_FOLDER_WORD, path, refusal) < 0)
    return {};
  return path;
}

std::u16string CProfileManager::SavePathToWrite(u32 index) {
  std::string refusal;
  const std::u16string path = GetSavePath(index, 1, &refusal);
  if (path.empty()) {
    m_nSaveError = 0;
    m_sSaveError = refusal.empty() ? "no folder for the player's files" : refusal;
  }
  return path;
}

void CProfileManager::SetSaveError(i32 error) {
  m_nSaveError = error;
  m_sSaveError = error ? SystemErrorText(error) : std::string();
}

bool CProfileManager::CommitSaveFile(u32 index, const std::u16string& path, CReplacingFile* file) {
  ProfileRecord* record = GetProfile(index);
  if (record && record->m_bRefused) {
    std::u16string keptAs;
    i32 error = 0;
    if (MoveFileAside(path.c_str(), PROFILE_ASIDE_WORD, &keptAs, &error) < 0) {
      // The refused file stays where it is rather than be written over.
      m_nSaveError = error;
      m_sSaveError = "the refused save file cannot be moved aside: " + SystemErrorText(error);
      return false;
    }
    if (!keptAs.empty())
      UtilsLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, 1,
               u"# CProfileManager: profile %d: the refused save file is kept as \"%s\"\n", static_cast<i32>(index),
               keptAs.c_str());
    record->m_bRefused = 0;
  }
  SetSaveError(file->Commit() < 0 ? file->GetError() : 0);
  return m_nSaveError == 0;
}

bool CProfileManager::WriteSaveFile(u32 index, const u8* bytes, u32 size) {
  const std::u16string path = SavePathToWrite(index);
  if (path.empty()) return false;
  CReplacingFile file(path.c_str());
  if (file.Open() == 0 && file.Write(bytes, 1, size)) return CommitSaveFile(index, path, &file);
  SetSaveError(file.GetError());
  return false;
}
