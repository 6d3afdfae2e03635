// CAudioObjectDX81: a sound on one secondary buffer of the DirectSound-shaped mixer: a static
// sound loaded whole from a WAV file (from disk, memory or the packer), optionally a mono 3D
// sound with head-relative positions, or a stream of four seconds of 16-bit PCM that its owner
// refills (UpdateAudioFromRaw) while the play cursor runs round it.
//
// Volume: SetVolume(v) sets (1 - outExpo(v)) x -10000 hundredths of a decibel (1.0 is 0 dB,
// 0.5 is -312, 0.0 silent); the value set is kept, GetVolume returns it and Play applies it
// again unchanged. Pan: pan x 10000. Frequency: factor x 44100 Hz (a factor of 1.0 plays a
// 22050 Hz sound at double speed; 0.0 plays it at its own rate).
#pragma once

#include "Orvane3D/AudioObject.h"
#include "OrvanePlatform/DirectSound.h"

class CWaveReader;

class CAudioObjectDX81 : public CAudioObject {
 public:
  explicit CAudioObjectDX81(CSharedInfos* sharedInfos);
  // Releases the buffers still held.
  ~CAudioObjectDX81() override;

  // Releases the 3D buffer and the buffer (stopping the sound), write position 0, frees the
  // name. 0.
  i32 Release() override;
  // Play applies the volume set, rewinds and plays (looping per the play flags). ERR_FAILED
  // when the mixer refuses (a lost buffer).
  i32 Play() override;
  i32 Stop() override;
  i32 Pause() override;
  f32 GetFrequency() override;
  // A factor that gives no rate from 100 to 200000 Hz (nor 0) is refused: ERR_FAILED.
  i32 SetFrequency(f32 factor) override;
  f32 GetPan() override;
  i32 SetPan(f32 pan) override;
  f32 GetVolume() override;
  i32 SetVolume(f32 volume) override;
  bool IsLooping() override;
  i32 SetLooping(bool looping) override;
  bool IsPlaying() override;
  // An offset past the sound's data is refused: ERR_FAILED.
  i32 SetPosition(u32 bytes) override;
  // The cursor's movement since the last call, taking one wrap of the 4 s ring into account.
  u32 GetPlayedMs() override;
  // Play cursor x 1000 / bytes per second of the sound's format.
  u32 GetPositionMs() override;
  i32 Set3DPosition(f32 x, f32 y, f32 z) override;
  i32 Set3DVelocity(f32 x, f32 y, f32 z) override;
  // A stream ring of channels x rate x 8 bytes (16-bit PCM); frames and data unused, the 3D
  // flag ignored. ERR_FAILED when the mixer refuses the format (channels 1..2, rate
  // 100..200000 Hz) or there is no device.
  i32 MakeAudioFromRaw(u32 channels, u32 rate, u32 frames, const void* data, const wchar* name) override;
  // Appends channels x frames x 2 bytes at the write position, in two parts across the end
  // of the ring. ERR_FAILED without a stream, for null data, for channels or a rate other than
  // the stream's, for more bytes than the ring holds, or when a lost ring cannot be restored.
  // Writing over bytes not played yet is no error (the overrun is only noted).
  i32 UpdateAudioFromRaw(u32 channels, u32 rate, u32 frames, const void* data) override;
  u32 GetStreamSeconds() override { return 4; }
  // A WAV file image in memory, loaded as LoadAudioFromFile loads a file; name as the base.
  i32 MakeAudioFromAddress(const void* data, u32 size, const wchar* name) override;
  // The WAV file of the packer's current entry, loaded as LoadAudioFromFile loads a file.
  i32 LoadAudioFromPacker(ResPacker* packer) override;
  // Loads the WAV file whole into a buffer of its data size. A 3D sound needs mono PCM.
  // ERR_FAILED (no buffer) when the file cannot be read or the mixer refuses its format.
  i32 LoadAudioFromFile(const wchar* path, bool keepPath) override;
  bool IsLoaded() override { return m_pBuffer != nullptr; }

  IDirectSoundBuffer* m_pBuffer = nullptr;
  u32 m_nWritePosition = 0;
  IDirectSound3DBuffer* m_p3DBuffer = nullptr;
  DS3DBUFFER m_3DParameters{};
  u32 m_nApply3D = 0;  // DS3D_IMMEDIATE
  u32 m_nLastPositionMs = 0;
  f32 m_fVolume = 1.0f;

 private:
  bool Is3D() const { return (m_nCreationFlags & AUDIO_3D) != 0; }
  IDirectSound8* Device() const;
  // Steps shared by the three loaders, once the reader is open; closes it.
  i32 LoadFromReader(CWaveReader* reader, i32 opened);
  void FillFromReader(CWaveReader* reader);
  // Gives a lost buffer its memory back (a bounded number of tries).
  i32 RestoreBuffer();
  void ReleaseBuffers();
};
