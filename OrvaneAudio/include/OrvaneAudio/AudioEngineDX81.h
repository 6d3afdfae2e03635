// CAudioEngineDX81: the audio engine on the DirectSound-shaped mixer. Load opens the default
// device at priority level, sets the primary format to 44100 Hz 16-bit stereo and sets up the
// 3D listener at the origin with no roll-off and no Doppler shift. Its sound class is
// CAudioObjectDX81, which reaches the device through the world data's m_pAudioDevice.
#pragma once

#include "Orvane3D/AudioEngine.h"
#include "OrvanePlatform/DirectSound.h"

// The engine's private block, published in the world data's m_pAudioDevice.
struct AudioDeviceBlock {
  IDirectSound8* pDevice;             // null until Load, null again after Release
  u32 nApply3D;                       // DS3D_IMMEDIATE, for every SetAllParameters
  IDirectSound3DListener* pListener;  // null until Load
  DS3DLISTENER listenerParameters;
};

class CAudioEngineDX81 : public CAudioEngine {
 public:
  // Zeroes the block and publishes it in sharedInfos->m_pAudioDevice.
  explicit CAudioEngineDX81(CSharedInfos* sharedInfos);
  // Unpublishes the block when it is still the world's.
  ~CAudioEngineDX81() override;

  // Opens the device for the window (0), or ERR_FAILED at the first step that fails: no device,
  // cooperative level, primary format, listener. What was opened stays for Release.
  i32 Load(HWND__* window) override;
  // Releases and deletes every sound, then the listener and the device. 0.
  i32 Release() override;
  // A CAudioObjectDX81 with the two flag words, listed; null when it cannot be made.
  CAudioObject* CreateAudioObject(u32 creationFlags, u32 playFlags) override;

  AudioDeviceBlock m_block;

 private:
  i32 SetPrimaryFormat(u16 channels, u32 samplesPerSecond, u16 bits);
  i32 CreateListener();
};

// The module's create function for the registry: a new engine, or null.
CModuleObject* CreateModuleAudioDX81(CSharedInfos* sharedInfos);
