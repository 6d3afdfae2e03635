// Sound buffers of the DirectSound-shaped layer. One class serves the primary buffer (format
// and 3D listener of the device) and the secondary buffers (a voice of the mixer, optionally
// with its 3D interface); QueryInterface hands out only what the creation flags allow.
#include <atomic>
#include <cstring>
#include <new>

#include "DirectSoundMixer.h"

namespace platform {

namespace {

// Answer of Lock and Play while the voice is marked lost; a successful Restore ends that state.
constexpr HRESULT kBufferLost = static_cast<HRESULT>(0x88780096u);
// How far the write cursor runs ahead of a playing buffer's play cursor.
constexpr uint32_t kWriteLeadDivisor = 100;  // 1/100 s

// Besides the ranges, the two derived fields must agree with the others: 16-bit stereo needs a
// block align of 4, and at 44100 Hz then 176400 bytes per second. Later code divides by the block
// align and relies on this.
bool IsValidPcm(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels < 1 || f.nChannels > 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) return false;
  const uint32_t align = f.nChannels * f.wBitsPerSample / 8u;
  return f.nBlockAlign == align && f.nAvgBytesPerSec == f.nSamplesPerSec * align;
}

bool IsNonZero(const D3DVECTOR& v) { return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f; }

// A null m_voice marks the primary buffer, and methods branch on it. The voice, the listener and
// the cooperative level are shared with the mixer, so they are accessed under the mixer's mutex.
// All three interfaces share one reference count.
class SoundBuffer final : public IDirectSoundBuffer, public IDirectSound3DBuffer, public IDirectSound3DListener {
 public:
  // The mixer gets a raw pointer while this object keeps ownership, so the destructor has to
  // detach the voice before it is freed.
  SoundBuffer(SoundMixerPtr mixer, DWORD flags, std::unique_ptr<SoundVoice> voice)
      : m_mixer(std::move(mixer)), m_flags(flags), m_voice(std::move(voice)) {
    if (m_voice) {
      std::lock_guard<std::mutex> guard(m_mixer->mutex);
      m_mixer->Attach(m_voice.get());
    }
  }

  // ---- IUnknown
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    // With the 3D flag, a secondary buffer offers its 3D interface and the primary buffer the
    // listener, never both.
    const bool is3D = (m_flags & DSBCAPS_CTRL3D) != 0;
    if (iid == IID_IDirectSoundBuffer) {
      *out = static_cast<IDirectSoundBuffer*>(this);
    } else if (iid == IID_IDirectSound3DBuffer && is3D && m_voice) {
      *out = static_cast<IDirectSound3DBuffer*>(this);
    } else if (iid == IID_IDirectSound3DListener && is3D && !m_voice) {
      *out = static_cast<IDirectSound3DListener*>(this);
    } else {
      return DSERR_NOINTERFACE;
    }
    AddRef();
    return DS_OK;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    // The count is kept in a local because the members are gone after the delete.
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

  // ---- IDirectSoundBuffer
  HRESULT GetCaps(DSBCAPS* caps) override {
    if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    caps->dwFlags = m_flags;
    caps->dwBufferBytes = m_voice ? static_cast<DWORD>(m_voice->data.size()) : 0;
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
  }

  // The upper 32 bits of the position are the whole frame; the fraction below is dropped. Both
  // cursors are returned as byte offsets, and either pointer may be null.
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
    if (!m_voice) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    const SoundVoice& v = *m_voice;
    const uint32_t frame = static_cast<uint32_t>(v.position >> 32);
    uint32_t writeFrame = frame;
    // The lead is 1/100 s and wraps at the end: at 44100 Hz and frame 22000 of 22050, 22000 + 441
    // wraps to frame 391. A stopped buffer reports both cursors at the same place.
    if (v.playing) writeFrame = static_cast<uint32_t>((frame + uint64_t{v.frequency / kWriteLeadDivisor}) % v.frames);
    if (play) *play = frame * v.blockAlign;
    if (write) *write = writeFrame * v.blockAlign;
    return DS_OK;
  }

  HRESULT GetFormat(WAVEFORMATEX* format, DWORD bytes, DWORD* written) override {
    if (!format && !written) return DSERR_INVALIDPARAM;
    WAVEFORMATEX f{};
    {
      std::lock_guard<std::mutex> guard(m_mixer->mutex);
      if (m_voice) {
        f = {WAVE_FORMAT_PCM,
             static_cast<WORD>(m_voice->channels),
             m_voice->rate,
             m_voice->rate * m_voice->blockAlign,
             static_cast<WORD>(m_voice->blockAlign),
             static_cast<WORD>(m_voice->bits),
             0};
      } else {
        f = m_primaryFormat;
      }
    }
    // A null format is a query for the size needed.
    if (!format) {
      *written = sizeof(WAVEFORMATEX);
      return DS_OK;
    }
    // A short destination receives just the leading bytes that fit, and written tells how many.
    const DWORD count = bytes < sizeof(WAVEFORMATEX) ? bytes : static_cast<DWORD>(sizeof(WAVEFORMATEX));
    std::memcpy(format, &f, count);
    if (written) *written = count;
    return DS_OK;
  }

  HRESULT GetVolume(LONG* volume) override {
    return ReadControl(DSBCAPS_CTRLVOLUME, volume, [](const SoundVoice& v) { return v.volume; });
  }
  HRESULT GetPan(LONG* pan) override {
    return ReadControl(DSBCAPS_CTRLPAN, pan, [](const SoundVoice& v) { return v.pan; });
  }
  HRESULT GetFrequency(DWORD* frequency) override {
    return ReadControl(DSBCAPS_CTRLFREQUENCY, frequency, [](const SoundVoice& v) { return v.frequency; });
  }

  HRESULT GetStatus(DWORD* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    *status = 0;
    // The primary buffer has no playing state and reports 0.
    if (!m_voice) return DS_OK;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    // Looping is reported only during playback, although the flag itself stays set after Stop.
    if (m_voice->playing) *status |= DSBSTATUS_PLAYING | (m_voice->looping ? DSBSTATUS_LOOPING : 0);
    if (m_voice->lost) *status |= DSBSTATUS_BUFFERLOST;
    return DS_OK;
  }

  // Hands out a range as one part, or as two when it runs past the end. With 1000 bytes, offset
  // 900 and length 300, part 1 holds 100 bytes and part 2 the 200 from the start of the buffer.
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override {
    if (!m_voice || !part1 || !bytes1) return m_voice ? DSERR_INVALIDPARAM : DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    SoundVoice& v = *m_voice;
    const DWORD size = static_cast<DWORD>(v.data.size());
    if (v.lost) return kBufferLost;
    // There is one scratch copy, and a second lock could resize it under the pointers already
    // handed out.
    if (m_locked) return DSERR_INVALIDCALL;
    // The caller's offset is replaced by the write cursor, worked out as in GetCurrentPosition.
    if (flags & DSBLOCK_FROMWRITECURSOR) {
      const uint32_t frame = static_cast<uint32_t>(v.position >> 32);
      offset = v.playing
                   ? static_cast<DWORD>(((frame + uint64_t{v.frequency / kWriteLeadDivisor}) % v.frames) * v.blockAlign)
                   : frame * v.blockAlign;
    }
    // The offset is kept, so locking everything from the middle still yields two parts.
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    const DWORD first = bytes <= size - offset ? bytes : size - offset;
    const DWORD second = bytes - first;
    // A wrapped range is refused when the caller gave nowhere to return the second part. This
    // comes before any state changes, so the buffer stays unlocked.
    if (second != 0 && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
    // The caller writes into a copy, handed to the mixer at Unlock under the lock.
    try {
      m_scratch.resize(bytes);
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
    // The scratch starts with the present contents, so bytes the caller leaves alone go back
    // unchanged.
    std::memcpy(m_scratch.data(), v.data.data() + offset, first);
    if (second) std::memcpy(m_scratch.data() + first, v.data.data(), second);
    m_locked = true;
    m_lockOffset = offset;
    m_lockFirst = first;
    m_lockSecond = second;
    *part1 = m_scratch.data();
    *bytes1 = first;
    if (part2) *part2 = second ? m_scratch.data() + first : nullptr;
    if (bytes2) *bytes2 = second;
    return DS_OK;
  }

  // Playback continues from the current position; it does not rewind. On a buffer already playing,
  // the call just updates the looping flag.
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
    if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
    if (!m_voice) return DS_OK;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    if (m_voice->lost) return kBufferLost;
    m_voice->playing = true;
    m_voice->looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD offset) override {
    if (!m_voice) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    if (offset >= m_voice->data.size()) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame and clears the fraction: offset 7 with a block align of 4
    // becomes frame 1.
    m_voice->position = static_cast<uint64_t>(offset / m_voice->blockAlign) << 32;
    return DS_OK;
  }

  // Only the primary buffer takes a format, and the device needs at least priority level first.
  // The format is kept for GetFormat; it does not change how the mixer works.
  HRESULT SetFormat(const WAVEFORMATEX* format) override {
    if (m_voice) return DSERR_INVALIDCALL;
    if (!format) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    if (m_mixer->cooperativeLevel < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!IsValidPcm(*format)) return DSERR_BADFORMAT;
    m_primaryFormat = *format;
    m_primaryFormat.cbSize = 0;
    return DS_OK;
  }

  HRESULT SetVolume(LONG volume) override {
    // The range is tested before the creation flags, so a bad value gives an invalid-parameter
    // answer even on a buffer without volume control.
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    return WriteControl(DSBCAPS_CTRLVOLUME, [&](SoundVoice& v) { v.volume = volume; });
  }
  HRESULT SetPan(LONG pan) override {
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    return WriteControl(DSBCAPS_CTRLPAN, [&](SoundVoice& v) { v.pan = pan; });
  }
  HRESULT SetFrequency(DWORD frequency) override {
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)) {
      return DSERR_INVALIDPARAM;
    }
    return WriteControl(DSBCAPS_CTRLFREQUENCY, [&](SoundVoice& v) {
      // The special value returns to the rate the buffer was created with. The step is derived
      // from the frequency, so both must change together under the lock.
      v.frequency = frequency == DSBFREQUENCY_ORIGINAL ? v.rate : frequency;
      v.step = MixStep(v.frequency);
    });
  }

  HRESULT Stop() override {
    if (!m_voice) return DS_OK;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    // The position is left alone, so a later Play resumes here.
    m_voice->playing = false;
    return DS_OK;
  }

  // The byte counts may be smaller than those locked; just that many bytes are copied back. Wrong
  // pointers or counts leave the lock in place, so the caller can try again.
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override {
    if (!m_voice) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    if (!m_locked) return DSERR_INVALIDCALL;
    if (part1 != m_scratch.data() || bytes1 > m_lockFirst) return DSERR_INVALIDPARAM;
    if (bytes2 > m_lockSecond || (bytes2 != 0 && part2 != m_scratch.data() + m_lockFirst)) return DSERR_INVALIDPARAM;
    m_locked = false;
    SoundVoice& v = *m_voice;
    // A buffer lost while locked keeps its silence.
    if (v.lost) return DS_OK;
    std::memcpy(v.data.data() + m_lockOffset, m_scratch.data(), bytes1);
    // The second part exists only for a wrapped range, so it belongs at the start of the data.
    if (bytes2) std::memcpy(v.data.data(), m_scratch.data() + m_lockFirst, bytes2);
    return DS_OK;
  }

  HRESULT Restore() override {
    if (!m_voice) return DS_OK;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    SoundVoice& v = *m_voice;
    if (!v.lost) return DS_OK;
    // Fails a set number of times first: with restoreFailures at 2, two calls return restoreAnswer
    // and the third clears the loss. Playback is not restarted.
    if (v.restoreFailures > 0) {
      --v.restoreFailures;
      return v.restoreAnswer;
    }
    v.lost = false;
    return DS_OK;
  }

  // ---- IDirectSound3DBuffer
  HRESULT GetAllParameters(DS3DBUFFER* parameters) override {
    if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
    // m_voice needs no check: QueryInterface gives this interface only to buffers that have a
    // voice.
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    *parameters = m_voice->params3D;
    return DS_OK;
  }
  HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) override {
    // Both apply values are accepted, and either way the change takes effect at once.
    if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    if (parameters->dwMode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    m_voice->params3D = *parameters;
    m_mixer->UpdateGains(*m_voice);
    return DS_OK;
  }

  // ---- IDirectSound3DListener
  HRESULT GetAllParameters(DS3DLISTENER* parameters) override {
    if (!parameters || parameters->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    *parameters = m_mixer->listener;
    return DS_OK;
  }
  HRESULT SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) override {
    if (!parameters || parameters->dwSize != sizeof(DS3DLISTENER) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    // A zero vector has no direction, and UpdateGains needs both to find the listener's front and
    // side.
    if (!IsNonZero(parameters->vOrientFront) || !IsNonZero(parameters->vOrientTop)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    // The listener lives in the mixer, so a change moves the balance of all its attached 3D
    // voices.
    m_mixer->listener = *parameters;
    m_mixer->UpdateAllGains();
    return DS_OK;
  }

  SoundVoice* Voice() { return m_voice.get(); }
  SoundMixer* Mixer() { return m_mixer.get(); }

 private:
  // Detaching waits for a running Mix through the mutex. The voice is freed after this body, when
  // the mixer no longer has its pointer. Being private, the destructor is reached through Release.
  ~SoundBuffer() override {
    if (m_voice) {
      std::lock_guard<std::mutex> guard(m_mixer->mutex);
      m_mixer->Detach(m_voice.get());
    }
  }

  // Common path of the getters: a control not asked for at creation is unavailable, and so is any
  // control on the primary buffer.
  template <class T, class Read>
  HRESULT ReadControl(DWORD control, T* out, Read read) {
    if (!out) return DSERR_INVALIDPARAM;
    if (!m_voice || !(m_flags & control)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    *out = read(*m_voice);
    return DS_OK;
  }

  // Common path of the setters. Gains are recomputed under the same lock as the change, so a mix
  // cannot run with the new setting and the old gains.
  template <class Write>
  HRESULT WriteControl(DWORD control, Write write) {
    if (!m_voice || !(m_flags & control)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> guard(m_mixer->mutex);
    write(*m_voice);
    m_mixer->UpdateGains(*m_voice);
    return DS_OK;
  }

  // Shared ownership keeps the mixer and its mutex alive when the buffer outlives the device.
  SoundMixerPtr m_mixer;
  DWORD m_flags;
  std::unique_ptr<SoundVoice> m_voice;  // null for the primary buffer
  WAVEFORMATEX m_primaryFormat{WAVE_FORMAT_PCM, 2, kMixRate, kMixRate * 4, 4, 16, 0};
  std::atomic<ULONG> m_references{1};
  std::vector<uint8_t> m_scratch;
  bool m_locked = false;
  DWORD m_lockOffset = 0;
  // Part sizes given out by Lock, and the upper limits that Unlock accepts.
  DWORD m_lockFirst = 0;
  DWORD m_lockSecond = 0;
};

// Expects a description that was already validated; it dereferences the format and divides by its
// block align.
std::unique_ptr<SoundVoice> NewVoice(const DSBUFFERDESC& desc) {
  const WAVEFORMATEX& f = *desc.lpwfxFormat;
  auto voice = std::make_unique<SoundVoice>();
  voice->channels = f.nChannels;
  voice->bits = f.wBitsPerSample;
  voice->rate = f.nSamplesPerSec;
  voice->blockAlign = f.nBlockAlign;
  voice->flags = desc.dwFlags;
  // Starts silent: 8-bit samples are unsigned with 0x80 as the middle, 16-bit ones are signed
  // around 0.
  voice->data.assign(desc.dwBufferBytes, f.wBitsPerSample == 8 ? 0x80 : 0x00);
  voice->frames = desc.dwBufferBytes / f.nBlockAlign;
  voice->frequency = f.nSamplesPerSec;
  voice->step = MixStep(voice->frequency);
  DS3DBUFFER& p = voice->params3D;
  p.dwSize = sizeof(DS3DBUFFER);
  p.dwInsideConeAngle = 360;
  p.dwOutsideConeAngle = 360;
  p.vConeOrientation = {0.0f, 0.0f, 1.0f};
  p.flMinDistance = 1.0f;
  p.flMaxDistance = 1000000000.0f;
  p.dwMode = DS3DMODE_NORMAL;
  return voice;
}

}  // namespace

HRESULT CreateSoundBufferObject(const SoundMixerPtr& mixer, const DSBUFFERDESC* desc, IDirectSoundBuffer** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (!desc || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
  const DWORD known =
      DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  if (desc->dwFlags & ~known) return DSERR_INVALIDPARAM;
  std::unique_ptr<SoundVoice> voice;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
  } else {
    if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    if (!IsValidPcm(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    if (desc->dwFlags & DSBCAPS_CTRL3D) {
      // A 3D voice gets its left and right balance from its position, so it must be mono and
      // cannot have a pan control as well.
      if (desc->lpwfxFormat->nChannels != 1 || (desc->dwFlags & DSBCAPS_CTRLPAN)) return DSERR_INVALIDPARAM;
    }
    try {
      voice = NewVoice(*desc);
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
    // Gains are set before the voice is attached, so its first mix is already right. This guard
    // must end with the block: the SoundBuffer constructor locks the same non-recursive mutex and
    // would otherwise deadlock.
    std::lock_guard<std::mutex> guard(mixer->mutex);
    mixer->UpdateGains(*voice);
  }
  auto* buffer = new (std::nothrow) SoundBuffer(mixer, desc->dwFlags, std::move(voice));
  if (!buffer) return DSERR_OUTOFMEMORY;
  *out = buffer;
  return DS_OK;
}

// Returns null for an object of another class, leaving mixer unset, and also for a primary buffer,
// with mixer set. The pointers are borrowed and the voice lives no longer than its buffer.
SoundVoice* VoiceOf(IDirectSoundBuffer* buffer, SoundMixer** mixer) {
  auto* own = dynamic_cast<SoundBuffer*>(buffer);
  if (!own) return nullptr;
  *mixer = own->Mixer();
  return own->Voice();
}

}  // namespace platform
