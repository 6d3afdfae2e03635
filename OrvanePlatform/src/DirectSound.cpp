// The device of the DirectSound-shaped layer: an SDL audio device (or none, for a manual
// device) feeding the mixer, and the layer's entry points.
#include "OrvanePlatform/DirectSound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "DirectSoundMixer.h"
#include "OrvanePlatform/Backend.h"

namespace platform {

namespace {

std::atomic<DirectSoundOutput> g_output{DirectSoundOutput::Device};

// Output frames per SDL callback: about 12 ms, so that play cursors move in small steps.
constexpr Uint16 kDevicePeriod = 512;

void MixCallback(void* userdata, Uint8* stream, int length) {
  static_cast<SoundMixer*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

class SoundDevice final : public IDirectSound8 {
 public:
  explicit SoundDevice(SoundMixerPtr mixer) : m_mixer(std::move(mixer)) {}

  // Opens SDL's default output; false when there is none.
  bool OpenOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kMixRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDevicePeriod;
    want.callback = MixCallback;
    want.userdata = m_mixer.get();
    SDL_AudioSpec have{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
  }

  // Follows the back end's clock when the back end offers one (the test fake): what plays ends at
  // the same clock time however loaded the machine is.
  bool FollowClock() {
    m_clockStartNs = PlatformGetBackend().NowNs();
    m_clocked = PlatformGetBackend().AttachSoundClock(this, [this](int64_t nowNs) { MixUpTo(nowNs); });
    return m_clocked;
  }

  bool IsManual() const { return m_device == 0 && !m_clocked; }
  SoundMixer& Mixer() { return *m_mixer; }

  HRESULT QueryInterface(const GUID&, void** out) override {
    if (out) *out = nullptr;
    return DSERR_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    m_mixer->cooperativeLevel = level;
    return DS_OK;
  }

  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) override {
    if (outer) {
      if (buffer) *buffer = nullptr;
      return DSERR_INVALIDPARAM;
    }
    return CreateSoundBufferObject(m_mixer, desc, buffer);
  }

 private:
  ~SoundDevice() override {
    if (m_clocked) PlatformGetBackend().DetachSoundClock(this);
    if (m_device != 0) {
      // Waits for a running callback; the buffers that outlive the device fall silent.
      SDL_CloseAudioDevice(m_device);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }

  void MixUpTo(int64_t nowNs) {
    // A clock that jumps far ahead mixes at most a minute: sounds longer than that are cut short
    // rather than the program kept busy.
    constexpr uint64_t kMaxFrames = 60 * kMixRate;
    const uint64_t due = static_cast<uint64_t>(std::max<int64_t>(nowNs - m_clockStartNs, 0)) / 1000 * kMixRate / 1000000;
    if (due <= m_clockFrames) return;
    uint64_t frames = std::min(due - m_clockFrames, kMaxFrames);
    m_clockFrames = due;
    int16_t scratch[2 * 1024];
    while (frames) {
      const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(frames, 1024));
      m_mixer->Mix(scratch, step);
      frames -= step;
    }
  }

  SoundMixerPtr m_mixer;
  SDL_AudioDeviceID m_device = 0;
  bool m_clocked = false;
  int64_t m_clockStartNs = 0;
  uint64_t m_clockFrames = 0;  // frames mixed since the clock was attached
  std::atomic<ULONG> m_references{1};
};

}  // namespace

}  // namespace platform

using platform::SoundDevice;

HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** out, IUnknown* outer) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DSERR_INVALIDPARAM;
  if (device && !(*device == GUID_NULL)) return DSERR_NODRIVER;
  const DirectSoundOutput output = platform::g_output.load();
  if (output == DirectSoundOutput::Missing) return DSERR_NODRIVER;
  platform::SoundMixerPtr mixer;
  try {
    mixer = std::make_shared<platform::SoundMixer>();
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  auto* created = new (std::nothrow) SoundDevice(mixer);
  if (!created) return DSERR_OUTOFMEMORY;
  if (output == DirectSoundOutput::Device && !created->FollowClock() && !created->OpenOutput()) {
    created->Release();
    return DSERR_NODRIVER;
  }
  *out = created;
  return DS_OK;
}

void DirectSoundSetOutput(DirectSoundOutput output) { platform::g_output = output; }

DirectSoundOutput DirectSoundGetOutput() { return platform::g_output.load(); }

HRESULT DirectSoundMix(IDirectSound8* device, int16_t* out, uint32_t frames) {
  auto* own = dynamic_cast<SoundDevice*>(device);
  if (!own) return DSERR_INVALIDPARAM;
  if (!own->IsManual()) return DSERR_INVALIDCALL;
  try {
    own->Mixer().Mix(out, frames);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

void DirectSoundLoseBuffer(IDirectSoundBuffer* buffer, uint32_t failures, HRESULT answer) {
  platform::SoundMixer* mixer = nullptr;
  platform::SoundVoice* voice = platform::VoiceOf(buffer, &mixer);
  if (!voice) return;
  std::lock_guard<std::mutex> guard(mixer->mutex);
  voice->lost = true;
  voice->playing = false;
  voice->restoreFailures = failures;
  voice->restoreAnswer = answer;
  // The memory is gone: whatever was written must be written again.
  std::fill(voice->data.begin(), voice->data.end(), voice->bits == 8 ? 0x80 : 0x00);
}
