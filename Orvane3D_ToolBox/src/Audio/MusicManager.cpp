/*
 * Plays one looping track on an audio object made by the engine, and moves to another track either
 * at once or through a fade. Load has to run first, since it makes that object; PlayMusic then
 * loads a file directly or stores its path as pending. Update lowers the fade level to 0, loads
 * the pending file and raises the level again, with the volume kept at m_fVolume times the level
 * meanwhile.
 */
#include "Orvane3D_ToolBox/MusicManager.h"

#include "Orvane3D/3DWorld.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D/AudioObject.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"

namespace {
constexpr u32 kStreamed = 2;
bool IsEmpty(const wchar* s) { return !s || !s[0]; }
}  // namespace

CMusicManager::~CMusicManager() { Release(); }

CAudioEngine* CMusicManager::Engine() const {
  CWorld* world = m_pSharedInfos ? m_pSharedInfos->m_pWorld : nullptr;
  return world ? static_cast<CAudioEngine*>(world->m_pAudioEngine) : nullptr;
}

const wchar* CMusicManager::LoadedName() const {
  return m_pAudio && m_pAudio->IsLoaded() ? m_pAudio->m_szName : nullptr;
}

i32 CMusicManager::Load() {
  CAudioEngine* engine = Engine();
  if (!engine) return ERR_FAILED;
  // The loop is asked for at creation as well: a back end may keep the looping of an object
  // only once it holds a sound, and the music must loop from its first load on.
  if (!m_pAudio) m_pAudio = engine->CreateAudioObject(kStreamed, AUDIO_PLAY_LOOP);
  if (!m_pAudio) return ERR_FAILED;
  m_pAudio->SetLooping(true);
  m_szMusicFile[0] = 0;
  if (CUtilsParameters* app = m_pSharedInfos->m_pParametersApp) {
    app->GetString(u"MUSIC", u"MUSIC_FILE_NAME", u"", m_szMusicFile, 260);
  }
  if (IsEmpty(m_szMusicFile)) return 0;
  if (PlayMusic(m_szMusicFile, 0, 0) < 0) {
    UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# CMusicManager::Load failed! (\"%s\")\n",
             m_pSharedInfos->m_szPathBuffer);
    return ERR_FAILED;
  }
  return 0;
}

// The engine made the object, so the engine destroys it. Clearing the pointer lets the destructor
// run this again after an explicit call.
i32 CMusicManager::Release() {
  CAudioEngine* engine = Engine();
  if (m_pAudio && engine) engine->DestroyAudioObject(m_pAudio);
  m_pAudio = nullptr;
  m_szMusicFile[0] = 0;
  m_szPendingPath[0] = 0;
  return 0;
}

// With nothing loaded, any request counts as other. Only file names are compared, not folders, and
// a nonzero UtilsStrEqualW is taken as a difference. A null name stands for m_szMusicFile; for an
// empty one force alone decides.
bool CMusicManager::IsOtherMusic(const wchar* name, u8 force) {
  const wchar* loaded = LoadedName();
  if (!loaded) return true;
  if (!name) return UtilsStrEqualW(UtilsGetFileNameW(m_szMusicFile), UtilsGetFileNameW(loaded)) != 0;
  if (!name[0]) return force != 0;
  return UtilsStrEqualW(UtilsGetFileNameW(name), UtilsGetFileNameW(loaded)) != 0;
}

i32 CMusicManager::PlayMusic(const wchar* name, u8 force, u8 crossFade) {
  if (!m_pAudio || !m_pSharedInfos) return ERR_FAILED;
  if (!IsOtherMusic(name, force)) return 0;
  wchar* path = m_pSharedInfos->m_szPathBuffer;
  if (!IsEmpty(name)) {
    UtilsSprintf(path, 4096, u"%s%s", m_pSharedInfos->m_szDataPath, name);
  } else {
    if (IsEmpty(m_szMusicFile) || !IsOtherMusic(nullptr, 0)) return 0;
    UtilsSprintf(path, 4096, u"%s%s", m_pSharedInfos->m_szDataPath, m_szMusicFile);
  }
  m_szPendingPath[0] = 0;

  // The current track plays on until Update brings the level to 0. force skips this fade, but does
  // not restart a track that is already loaded: IsOtherMusic has ended the call by then.
  if (crossFade && !force && m_pAudio->IsLoaded()) {
    if (!IsFileExisting(path)) return ERR_FAILED;
    UtilsStrCopyW(m_szPendingPath, path);
    m_bFadeIn = 0;
    return 0;
  }
  // Loading drops what the object held: a file that is not there must not end the music.
  if (!IsFileExisting(path) || m_pAudio->LoadAudioFromFile(path, false) < 0) return ERR_FAILED;
  m_pAudio->SetVolume(m_fVolume);
  m_bFadeIn = 1;
  // Level and target are now both 1, so Update returns early and leaves this volume alone.
  m_fFadeLevel = 1.0f;
  return 0;
}

// The sound is stopped before it is released, so that nothing still plays or streams from
// what the release frees.
void CMusicManager::ForgetMusic() {
  if (m_pAudio) {
    m_pAudio->Stop();
    m_pAudio->Release();
  }
  m_szPendingPath[0] = 0;
  m_bFadeIn = 0;
  m_fFadeLevel = 0.0f;
}

void CMusicManager::Update(f32 speed) {
  if (!m_pSharedInfos) return;
  const f32 target = m_bFadeIn ? 1.0f : 0.0f;
  // A fade-out that landed exactly on 0 still has its pending music to start.
  const bool pendingAtZero = !m_bFadeIn && m_fFadeLevel <= 0.0f && m_szPendingPath[0];
  // The exact comparison works because a finished fade is clamped to exactly 1 or 0.
  if (m_fFadeLevel == target && !pendingAtZero) return;
  // With a frame factor of 1 and a speed of 0.25 the level goes 1, 0.75, 0.5, 0.25, 0; the fourth
  // call loads the pending file, and the fifth makes it audible at 0.25.
  const f32 step = static_cast<f32>(m_pSharedInfos->m_dFrameFactor * speed);
  if (m_bFadeIn) {
    m_fFadeLevel += step;
    if (m_fFadeLevel > 1.0f) m_fFadeLevel = 1.0f;
  } else {
    m_fFadeLevel -= step;
    if (m_fFadeLevel <= 0.0f) {
      if (m_szPendingPath[0]) {
        if (m_pAudio) m_pAudio->LoadAudioFromFile(m_szPendingPath, false);
        m_szPendingPath[0] = 0;
        m_bFadeIn = 1;
      } else if (m_pAudio && !m_pAudio->IsLoaded()) {
        m_pAudio->Release();
      }
      m_fFadeLevel = 0.0f;
    }
  }
  if (Engine() && m_pAudio) {
    const f32 v = m_fVolume * m_fFadeLevel;
    m_pAudio->SetVolume(v);
    if (v != 0.0f && !m_pAudio->IsPlaying()) m_pAudio->Play();
  }
}

void CMusicManager::SetVolume(f32 volume, u8 stopAtZero) {
  // -1 keeps the stored volume and applies it again, which also starts a stopped sound if that
  // volume is not 0.
  if (volume != -1.0f) m_fVolume = volume;
  if (!Engine() || !m_pAudio) return;
  m_pAudio->SetVolume(m_fVolume);
  if (m_fVolume == 0.0f) {
    if (m_pAudio->IsPlaying() && stopAtZero) m_pAudio->Stop();
  } else if (!m_pAudio->IsPlaying()) {
    m_pAudio->Play();
  }
}
