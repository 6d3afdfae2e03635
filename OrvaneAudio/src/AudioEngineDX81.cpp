/*
 * Runs the DirectSound 8 device and makes the audio objects that play on it. The constructor
 * publishes the address of m_block through the shared infos, and the objects find the device
 * there. Load opens the device, sets the mixing format and fetches the 3D listener, so it has to
 * succeed before an object can make a buffer. Release lets the base class finish first, then gives
 * back the listener and last the device.
 */
#include "OrvaneAudio/AudioEngineDX81.h"

#include <cstring>
#include <new>

#include "OrvaneAudio/AudioObjectDX81.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

CModuleObject* CreateModuleAudioDX81(CSharedInfos* sharedInfos) {
  return new (std::nothrow) CAudioEngineDX81(sharedInfos);
}

CAudioEngineDX81::CAudioEngineDX81(CSharedInfos* sharedInfos) : CAudioEngine(sharedInfos) {
  // Null pointers from the start let Release run even when Load was never called or stopped
  // halfway.
  std::memset(&m_block, 0, sizeof(m_block));
  if (m_pSharedInfos) m_pSharedInfos->m_pAudioDevice = &m_block;
}

CAudioEngineDX81::~CAudioEngineDX81() {
  // The pointer is withdrawn only while it is still this engine's, so a block published later by
  // another engine stays in place.
  if (m_pSharedInfos && m_pSharedInfos->m_pAudioDevice == &m_block) m_pSharedInfos->m_pAudioDevice = nullptr;
}

// The first failing step ends the load without undoing the earlier ones. What was acquired stays
// in m_block until Release gives it back.
i32 CAudioEngineDX81::Load(HWND__* window) {
  if (CAudioEngine::Load(window) < 0) return ERR_FAILED;
  if (DirectSoundCreate8(nullptr, &m_block.pDevice, nullptr) != DS_OK) return ERR_FAILED;
  // DirectSound lets a program change the primary buffer's format only at priority level or above,
  // so this comes before SetPrimaryFormat.
  if (m_block.pDevice->SetCooperativeLevel(window, DSSCL_PRIORITY) != DS_OK) return ERR_FAILED;
  if (SetPrimaryFormat(2, 44100, 16) < 0) return ERR_FAILED;
  if (CreateListener() < 0) return ERR_FAILED;
  // A listener at the origin that neither attenuates with distance nor shifts pitch; the
  // results are not needed: the mixer's defaults serve as well.
  m_block.listenerParameters.dwSize = sizeof(DS3DLISTENER);
  m_block.pListener->GetAllParameters(&m_block.listenerParameters);
  m_block.listenerParameters.flRolloffFactor = 0.0f;
  m_block.listenerParameters.flDopplerFactor = 0.0f;
  m_block.pListener->SetAllParameters(&m_block.listenerParameters, m_block.nApply3D);
  return ERR_OK;
}

i32 CAudioEngineDX81::SetPrimaryFormat(u16 channels, u32 samplesPerSecond, u16 bits) {
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  if (m_block.pDevice->CreateSoundBuffer(&desc, &primary, nullptr) != DS_OK) return ERR_FAILED;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = samplesPerSecond;
  format.wBitsPerSample = bits;
  // For 16 bits and 2 channels a block is 4 bytes, which at 44100 samples gives 176400 bytes per
  // second.
  format.nBlockAlign = static_cast<WORD>(bits / 8 * channels);
  format.nAvgBytesPerSec = format.nBlockAlign * samplesPerSecond;
  const HRESULT result = primary->SetFormat(&format);
  primary->Release();
  return result == DS_OK ? ERR_OK : ERR_FAILED;
}

i32 CAudioEngineDX81::CreateListener() {
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  IDirectSoundBuffer* primary = nullptr;
  if (m_block.pDevice->CreateSoundBuffer(&desc, &primary, nullptr) != DS_OK) return ERR_FAILED;
  void* listener = nullptr;
  const HRESULT result = primary->QueryInterface(IID_IDirectSound3DListener, &listener);
  // The listener interface holds its own reference, so the primary buffer can be let go whether or
  // not the query succeeded.
  primary->Release();
  if (result != DS_OK) return ERR_FAILED;
  m_block.pListener = static_cast<IDirectSound3DListener*>(listener);
  return ERR_OK;
}

i32 CAudioEngineDX81::Release() {
  CAudioEngine::Release();
  if (m_block.pListener) {
    m_block.pListener->Release();
    m_block.pListener = nullptr;
  }
  if (m_block.pDevice) {
    m_block.pDevice->Release();
    m_block.pDevice = nullptr;
  }
  return ERR_OK;
}

CAudioObject* CAudioEngineDX81::CreateAudioObject(u32 creationFlags, u32 playFlags) {
  auto* object = new (std::nothrow) CAudioObjectDX81(m_pSharedInfos);
  if (!object) return nullptr;
  object->m_nCreationFlags = creationFlags;
  object->m_nPlayFlags = playFlags;
  // An object that is not listed yet cannot go through DestroyAudioObject.
  if (object->Init() < 0 || m_plistAudioObjects.AddTail(object, (creationFlags & AUDIO_SHARED) != 0) < 0) {
    object->Release();
    delete object;
    return nullptr;
  }
  return object;
}
