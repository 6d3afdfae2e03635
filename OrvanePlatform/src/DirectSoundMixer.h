// The mixing core behind the DirectSound-shaped layer: the voices (one per secondary buffer)
// and the routine that mixes them into the 44100 Hz stereo output.
//
// Every field of a voice and of the mixer is guarded by SoundMixer::mutex: the mixer thread
// (SDL's audio callback) and the game thread both take it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "OrvanePlatform/DirectSound.h"

namespace platform {

constexpr uint32_t kMixRate = 44100;

// One secondary buffer's sound and play state.
struct SoundVoice {
  // Format (validated at creation).
  uint32_t channels = 0;
  uint32_t bits = 0;
  uint32_t rate = 0;
  uint32_t blockAlign = 0;
  DWORD flags = 0;  // DSBCAPS_*

  std::vector<uint8_t> data;
  uint32_t frames = 0;  // whole frames in data

  // Play cursor in frames, 32.32 fixed point, and the step per output frame.
  uint64_t position = 0;
  uint64_t step = 0;
  uint32_t frequency = 0;
  bool playing = false;
  bool looping = false;

  LONG volume = 0;
  LONG pan = 0;
  DS3DBUFFER params3D{};
  float gainLeft = 1.0f;
  float gainRight = 1.0f;

  bool lost = false;
  uint32_t restoreFailures = 0;
  HRESULT restoreAnswer = DS_OK;

  uint32_t CursorBytes() const { return static_cast<uint32_t>(position >> 32) * blockAlign; }
};

class SoundMixer {
 public:
  SoundMixer();

  // Mixes `frames` output frames into out (2 x frames samples; null drops them) and advances
  // every playing voice. Takes the lock.
  void Mix(int16_t* out, uint32_t frames);
  // Recomputes a voice's channel gains from its volume, pan, 3D parameters and the listener.
  // Caller holds the lock.
  void UpdateGains(SoundVoice& voice) const;
  // The same for every 3D voice (after a listener change). Caller holds the lock.
  void UpdateAllGains();

  void Attach(SoundVoice* voice);  // caller holds the lock
  void Detach(SoundVoice* voice);  // caller holds the lock

  std::mutex mutex;
  DS3DLISTENER listener{};
  DWORD cooperativeLevel = DSSCL_NORMAL;

 private:
  void MixVoice(SoundVoice& voice, uint32_t frames);

  std::vector<SoundVoice*> m_voices;
  std::vector<float> m_accumulator;
};

using SoundMixerPtr = std::shared_ptr<SoundMixer>;

// The step per output frame for a playing rate in Hz.
inline uint64_t MixStep(uint32_t frequency) { return (static_cast<uint64_t>(frequency) << 32) / kMixRate; }

// Creates a buffer object of the layer (primary when desc says so). Result as CreateSoundBuffer.
HRESULT CreateSoundBufferObject(const SoundMixerPtr& mixer, const DSBUFFERDESC* desc, IDirectSoundBuffer** out);
// The layer's buffer behind an interface pointer, or null; used by DirectSoundLoseBuffer.
SoundVoice* VoiceOf(IDirectSoundBuffer* buffer, SoundMixer** mixer);

}  // namespace platform
