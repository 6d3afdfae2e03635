/*
 * Common ground of the video players: picture size, name, texture and sound object. The loaders
 * here just fail, so playing needs a derived class with its own. Release hands texture and sound
 * back through the engines that own them.
 */
#include "Orvane3D/3DVideo.h"

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D/AudioEngine.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"

C3DVideo::~C3DVideo() { UTILS_FREE(m_szName); }

// The pointers are nulled even when an engine is gone, so a second call releases nothing twice.
// The name stays.
i32 C3DVideo::Release() {
  m_nBitsPerPixel = 0;
  m_nWidth = 0;
  m_nHeight = 0;
  if (m_pAudioObject) {
    if (CAudioEngine* audio = AudioEngine()) audio->DestroyAudioObject(m_pAudioObject);
  }
  m_pAudioObject = nullptr;
  if (m_pTexture) {
    if (C3DEngine* engine = EngineOf(m_pSharedInfos)) engine->ReleaseTexture(m_pTexture, 1);
  }
  m_pTexture = nullptr;
  return ERR_OK;
}

i32 C3DVideo::MakeVideoFromAddress(const u8*, u32, const wchar*) { return ERR_FAILED; }
i32 C3DVideo::LoadVideoFromPacker(ResPacker*) { return ERR_FAILED; }
i32 C3DVideo::LoadVideoFromFile(const wchar*) { return ERR_FAILED; }

bool C3DVideo::IsLoaded() { return m_nBitsPerPixel != 0 || m_nWidth != 0 || m_nHeight != 0; }

CAudioEngine* C3DVideo::AudioEngine() const {
  if (!m_pSharedInfos || !m_pSharedInfos->m_pWorld) return nullptr;
  // The world keeps its audio module as a module; anything else there is no audio engine.
  return dynamic_cast<CAudioEngine*>(m_pSharedInfos->m_pWorld->m_pAudioEngine);
}

// The old name is freed before the copy, so the argument must not point into it.
void C3DVideo::StoreName(const wchar* name) {
  UTILS_FREE(m_szName);
  m_szName = name ? UtilsStrDupW(name, 0) : nullptr;
}

void C3DVideo::StoreFileName(const wchar* path) {
  // -1 keeps the bare file name; otherwise that many leading characters go: 5 turns "data/a.ogv"
  // into "a.ogv", and a shorter path gives an empty name.
  const i32 skip = m_pSharedInfos ? m_pSharedInfos->m_nNameSkip : -1;
  if (!path) {
    StoreName(nullptr);
  } else if (skip == -1) {
    StoreName(UtilsGetFileNameW(path));
  } else {
    StoreName(UtilsStrLenW(path) >= static_cast<u32>(skip) ? path + skip : u"");
  }
}
