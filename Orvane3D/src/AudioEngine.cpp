#include "Orvane3D/AudioEngine.h"

#include "Orvane3D/AudioObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"

namespace {
constexpr u8 kAudioLog = 0;  // the engine's lines are issued with the log switch off
}

i32 CAudioEngine::Load(HWND__*) { return ERR_OK; }

i32 CAudioEngine::Release() {
  auto* object = static_cast<CAudioObject*>(m_plistAudioObjects.GetFirst());
  while (object) {
    object->Release();
    delete object;
    object = static_cast<CAudioObject*>(m_plistAudioObjects.RemoveCurrent(1));
  }
  if (m_plistAudioObjects.GetFirst()) {
    UtilsLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, kAudioLog,
             u"# C3DEngine::m_plistObjects detected memory leaks !\n");
  }
  return ERR_OK;
}

i32 CAudioEngine::DestroyAudioObject(CAudioObject* object) {
  if (!object) return ERR_FAILED;
  // Refused while other users remain, or when the object is not ours: it stays alive.
  if (m_plistAudioObjects.Remove(object) < 0) return ERR_OK;
  const i32 result = object->Release();
  delete object;
  return result;
}
