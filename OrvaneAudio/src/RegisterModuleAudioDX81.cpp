/*
 * Hands the DirectSound 8 engine's descriptor and create function to RegisterBackEnd as an audio
 * module.
 */
#include "OrvaneAudio/RegisterModuleAudioDX81.h"

#include "Orvane3D/3DWorld.h"
#include "OrvaneAudio/AudioEngineDX81.h"

i32 RegisterModuleAudioDX81(CWorld* world) {
  return RegisterBackEnd(MODULE_AUDIO, world->m_pSharedInfos, &g_aAudioDescriptors[AUDIO_DX81], CreateModuleAudioDX81);
}
