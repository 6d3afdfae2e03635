/*
 * Decodes nothing itself: it reports start, play and stop to an event hook, if one is set.
 */
#include "Orvane3D/3DVideoNative.h"

#include "OrvaneUtils/ResultCodes.h"

void C3DVideoNative::Raise(u32 event, const void* argument) {
  if (m_pfnEventHook) m_pfnEventHook(event, static_cast<HWND__*>(const_cast<void*>(argument)));
}

i32 C3DVideoNative::LoadVideoFromFile(const wchar* path) {
  if (!path) return ERR_FAILED;
  StoreFileName(path);
  Raise(VIDEO_EVENT_START, m_szName);
  return ERR_OK;
}

void C3DVideoNative::Update() {
  if (m_bPlaying) {
    Raise(VIDEO_EVENT_PLAY, &m_bPlaying);
    // Remembered so that STOP is raised once, on the first update after playing ends.
    m_bStarted = m_bPlaying;
  } else if (m_bStarted) {
    Raise(VIDEO_EVENT_STOP, nullptr);
    m_bStarted = 0;
  }
}

i32 C3DVideoNative::Release() {
  C3DVideo::Release();
  // STOP goes out only if an update has already reported playing.
  if (m_bPlaying && m_bStarted) {
    Raise(VIDEO_EVENT_STOP, nullptr);
    m_bPlaying = 0;
    m_bStarted = 0;
  }
  return ERR_OK;
}
