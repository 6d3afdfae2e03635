// The player's options, the prefetch flags, saving everything, pausing, the language change
// request and the web address opened when the game ends.
#include <cmath>
#include <new>

#include "Interfaces/ObjectsInterface.h"
#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Objects/ObjectsManager.h"
#include "World/OptionsFile.h"
#include "Profiles/ProfileManager.h"
#include "Orvane3D_ToolBox/MusicManager.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"
#include "Managers/SurroundManager.h"
#include "World/UserFolder.h"

namespace {

constexpr wchar kOptionsFile[] = u"options.sav";
constexpr wchar kPrefetchFile[] = u"prefetch.params";

bool SameLines(const OptionsLines& a, const OptionsLines& b) {
  return a.nFullscreen == b.nFullscreen && a.nCountryIndex == b.nCountryIndex && a.nProfileIndex == b.nProfileIndex &&
         a.nMusicsVolume == b.nMusicsVolume && a.nSoundsVolume == b.nSoundsVolume;
}

// A volume of 0..1 as the whole percentage the file holds: rounded, so that a volume read from
// the file (40 gives 0.4f, a hair under 0.4) is written back as it was, not a percent lower.
i32 Percent(f32 volume) { return static_cast<i32>(std::lround(volume * 100.0f)); }

// The lines of stored option values.
OptionsLines LinesOf(const StoredOptions& options) {
  OptionsLines lines;
  lines.nFullscreen = options.bFullscreen ? 1 : 0;
  lines.nCountryIndex = static_cast<i32>(options.nCountryIndex);
  lines.nProfileIndex = static_cast<i32>(options.nProfileIndex);
  lines.nMusicsVolume = Percent(options.fMusicsVolume);
  lines.nSoundsVolume = Percent(options.fSoundsVolume);
  return lines;
}

}  // namespace

i32 CSeekwellWorld::MakeUserFilePath(const wchar* fileName, u8 createFolders, const wchar* folderWord, wchar* out) {
  std::string refusal;
  const i32 result = ::MakeUserFilePath(m_szRawSignature, fileName, createFolders, folderWord, out, &refusal);
  if (!refusal.empty())
    UtilsLog(m_pSharedInfos->m_szLogPath, 1, u"# CSeekwellWorld::MakeUserFilePath failed! %S\n", refusal.c_str());
  return result;
}

i32 CSeekwellWorld::LoadOptions(const wchar* appName, const wchar* dataPath, u32 reserved1, u32 reserved2,
                                u32 assetQualityRow) {
  SetupApplication(appName, dataPath, reserved1, reserved2);
  LoadPrefetchParams();
  CSharedInfosEx* ex = SharedEx();
  if (assetQualityRow < ASSET_QUALITY_COUNT) {
    m_nAssetQualityRow = assetQualityRow;
    ex->m_nAssetQuality = assetQualityRow;
  }
  StoredOptions options;
  options.nCountryIndex = ex->m_nCountryIndex;
  options.nProfileIndex = ex->m_nProfileIndex;
  wchar path[UTILS_PATH_MAX];
  MakeUserFilePath(kOptionsFile, 0, USER_FOLDER_WORD, path);
  // A temporary file a crash left behind is not the options: the game starts without it.
  if (path[0]) RemoveStaleTemporary(path);
  // A missing file is written at the first frame, with the settings the game starts with.
  const i32 read = ReadOptionsFile(path, &options);
  m_bOptionsRefused = read == ERR_INVALID_DATA;
  if (m_bOptionsRefused)
    UtilsLog(m_pSharedInfos->m_szLogPath, 1, u"# CSeekwellWorld::LoadOptions: \"%s\" refused, the defaults apply\n",
             path);
  m_storedOptions = read >= 0 ? LinesOf(options) : OptionsLines{-1, -1, -1, -1, -1};
  m_pSharedInfos->m_bFullscreen = options.bFullscreen;
  ex->m_nCountryIndex = options.nCountryIndex;
  ex->m_nProfileIndex = options.nProfileIndex;
  ex->m_fMusicsVolume = options.fMusicsVolume;
  ex->m_fSoundsVolume = options.fSoundsVolume;
  ex->m_nBrightness = options.nBrightness;
  return 0;
}


OptionsLines CSeekwellWorld::CurrentOptionsLines() const {
  const CSharedInfosEx* ex = SharedEx();
  OptionsLines lines;
  lines.nFullscreen = m_pSharedInfos->m_bFullscreen ? 1 : 0;
  lines.nCountryIndex = static_cast<i32>(m_pStringsManager ? m_pStringsManager->m_nLanguage : ex->m_nCountryIndex);
  // The profile played last is the one the next start plays; while a saved game waits to be
  // resumed, no profile is current and the objects manager holds the one asked for.
  i32 profile = m_pProfileManager ? m_pProfileManager->m_nCurrent : -1;
  if (profile < 0 && m_pObjectsManager) profile = m_pObjectsManager->m_nRequestedProfile;
  lines.nProfileIndex = profile >= 0 ? profile : static_cast<i32>(ex->m_nProfileIndex);
  // Until the managers are made (the first frames of the load) the volumes are the ones read,
  // which the managers start with: a file written meanwhile keeps them.
  if (m_pAudioEngine) {
    lines.nMusicsVolume = Percent(m_pMusicManager ? m_pMusicManager->m_fVolume : ex->m_fMusicsVolume);
    lines.nSoundsVolume = Percent(m_pSurroundManager ? m_pSurroundManager->m_fVolume : ex->m_fSoundsVolume);
  }
  return lines;
}

bool CSeekwellWorld::MoveRefusedOptionsAside(const wchar* path) {
  std::u16string keptAs;
  i32 error = 0;
  if (MoveFileAside(path, OPTIONS_ASIDE_WORD, &keptAs, &error) < 0) {
    // The refused file stays where it is rather than be written over.
    UtilsLog(m_pSharedInfos->m_szLogPath, 1,
             u"# CSeekwellWorld::SaveOptions: the refused options file cannot be moved aside: %S\n",
             SystemErrorText(error).c_str());
    return false;
  }
  if (!keptAs.empty())
    UtilsLog(m_pSharedInfos->m_szLogPath, 1,
             u"# CSeekwellWorld::SaveOptions: the refused options file is kept as \"%s\"\n", keptAs.c_str());
  m_bOptionsRefused = false;
  return true;
}

i32 CSeekwellWorld::SaveOptions() {
  const OptionsLines lines = CurrentOptionsLines();
  wchar path[UTILS_PATH_MAX];
  if (MakeUserFilePath(kOptionsFile, 1, USER_FOLDER_WORD, path) < 0) return ERR_FAILED;
  const std::string text = FormatOptions(lines);
  i32 error = 0;
  if (m_bOptionsRefused && !MoveRefusedOptionsAside(path)) return ERR_FAILED;
  if (WriteFileReplacing(path, text.data(), static_cast<u32>(text.size()), &error) < 0) {
    // The previous options stay; the reason is the system's.
    UtilsLog(m_pSharedInfos->m_szLogPath, 1, u"# CSeekwellWorld::SaveOptions failed! %S\n", SystemErrorText(error).c_str());
    return ERR_FAILED;
  }
  m_storedOptions = lines;
  return 0;
}

i32 CSeekwellWorld::SaveOptionsIfChanged() {
  const OptionsLines lines = CurrentOptionsLines();
  if (!m_storedOptions || SameLines(*m_storedOptions, lines)) return 0;
  // A write that fails is not tried again every frame: the next change, or the save at the
  // end of the run, tries again.
  m_storedOptions = lines;
  return SaveOptions();
}

i32 CSeekwellWorld::SaveAll() {
  // The player's progress does not depend on the small settings file: both are tried.
  i32 result = SaveOptions() < 0 ? ERR_FAILED : 0;
  if (SaveCurrentProfile() < 0) result = ERR_FAILED;
  return result;
}

i32 CSeekwellWorld::Resume() { return CManagedWorld::Resume() < 0 ? ERR_FAILED : 0; }

i32 CSeekwellWorld::Pause() { return CManagedWorld::Pause() < 0 ? ERR_FAILED : 0; }

i32 CSeekwellWorld::LoadPrefetchParams() {
  CSharedInfosEx* ex = SharedEx();
  ex->m_bShowWebLinks = 1;
  wchar path[UTILS_PATH_MAX];
  UtilsSprintf(path, UTILS_PATH_MAX, u"%s%s", m_pSharedInfos->m_szDataPath, kPrefetchFile);
  auto* stream = new (std::nothrow) CUtilsStreamFile(UTILS_STREAM_READ, path);
  if (!stream) {
    m_pSharedInfos->m_nLastError = ERR_OUT_OF_MEMORY;
    return ERR_OUT_OF_MEMORY;
  }
  if (stream->Open() < 0) {
    stream->Close();
    delete stream;
    return ERR_FAILED;
  }
  u8 bytes[PREFETCH_SIZE] = {};
  PrefetchFlags flags;
  if (stream->Read(bytes, 1, 1) && bytes[0] == PREFETCH_VERSION && stream->Read(bytes + 1, 1, PREFETCH_SIZE - 1) &&
      ParsePrefetch(bytes, PREFETCH_SIZE, &flags)) {
    ex->m_bDebugMode = flags.bDebugMode;
    ex->m_bShowWebLinks = flags.bShowWebLinks;
    m_bGameFlag2 = flags.bForceCharset;
  }
  stream->Close();
  delete stream;
  return 0;
}

void CSeekwellWorld::ChangeLanguage(u32 languageRow) {
  if (!m_pStringsManager || languageRow == m_pStringsManager->m_nLanguage) return;
  m_nPendingLanguage = languageRow;
  SetWorldState(WORLD_STATE_LANGUAGE, TRANSITION_FADE, 0);
}

void CSeekwellWorld::OpenURL(const wchar* address) {
  CSharedInfosEx* ex = SharedEx();
  if (!address) {
    if (ex->m_szPendingUrl[0]) ::OpenURL(ex->m_szPendingUrl, false, m_pSharedInfos);
    ex->m_szPendingUrl[0] = 0;
    return;
  }
  // An address that does not fit is not cut: a shortened address would open another page.
  if (UtilsStrLenW(address) >= SHARED_EX_TEXT_MAX) return;
  UtilsStrCopyW(ex->m_szPendingUrl, SHARED_EX_TEXT_MAX, address);
  if (!address[0] || !m_pObjectsManager || m_pObjectsManager->m_nStartLevel == OBJECT_NONE) return;
  if (auto* menu = dynamic_cast<CObjectsInterfaceMenu*>(m_pObjectsManager->GetObject(m_pObjectsManager->m_nStartLevel)))
    menu->TakeTransition(MENU_EVENT_WEB_PAGE);
}
