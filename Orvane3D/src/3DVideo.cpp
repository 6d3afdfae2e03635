#include "Orvane3D/3DVideo.h"

#include "Orvane3D/3DEngine.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

C3DVideo::~C3DVideo() { UTILS_FREE(m_szName); }

i32 C3DVideo::Release() {
  m_nBitsPerPixel = 0;
  m_nWidth = 0;
  m_nHeight = 0;
  // The audio engine that would destroy the stream comes with the audio back end; until then a
  // video never has one.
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
