/*
 * Plays one sound through a DirectSound secondary buffer, either a ring that is fed raw 16-bit
 * samples or a static sound loaded whole from a wave. The load methods first drop the old buffers,
 * and those for waves then meet in LoadFromReader, which creates and fills the buffer.
 * MakeAudioFromRaw creates the ring, and UpdateAudioFromRaw appends to it at m_nWritePosition.
 * Without a buffer the playing controls do nothing and report success, and the getters answer zero
 * or false. A 3D buffer, where there is one, replaces panning with positions.
 */
#include "OrvaneAudio/AudioObjectDX81.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Orvane3D/EaseCurve.h"
#include "OrvaneAudio/AudioEngineDX81.h"
#include "OrvaneAudio/WaveReader.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

constexpr u8 kLog = 0;                // the back end's lines are issued with the log switch off
constexpr f32 kRate = 44100.0f;       // base of the frequency factor
constexpr u32 kRestoreTries = 10;     // a buffer that will not come back is given up
constexpr DWORD kRestoreWaitMs = 10;  // after each DSERR_BUFFERLOST answer
constexpr DWORD kStreamFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
// DirectSound does not allow pan control together with 3D control on one buffer, so the pan flag
// is absent here.
constexpr DWORD k3DFlags = DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;

// Success codes other than DS_OK also count as failure.
i32 Check(HRESULT result) { return result == DS_OK ? ERR_OK : ERR_FAILED; }

}  // namespace

CAudioObjectDX81::CAudioObjectDX81(CSharedInfos* sharedInfos) : CAudioObject(sharedInfos) {}

CAudioObjectDX81::~CAudioObjectDX81() { ReleaseBuffers(); }

// The device is looked up anew at each call and is null until an engine has published its block
// and opened the device.
IDirectSound8* CAudioObjectDX81::Device() const {
  const auto* block = m_pSharedInfos ? static_cast<const AudioDeviceBlock*>(m_pSharedInfos->m_pAudioDevice) : nullptr;
  return block ? block->pDevice : nullptr;
}

// Clearing both pointers makes a second call harmless, as happens when the destructor follows
// Release.
void CAudioObjectDX81::ReleaseBuffers() {
  if (m_p3DBuffer) m_p3DBuffer->Release();
  m_p3DBuffer = nullptr;
  if (m_pBuffer) m_pBuffer->Release();
  m_pBuffer = nullptr;
}

i32 CAudioObjectDX81::Release() {
  ReleaseBuffers();
  // The next stream begins writing at the start of its new ring.
  m_nWritePosition = 0;
  return CAudioObject::Release();
}

// ---- Playing ------------------------------------------------------------------------------

i32 CAudioObjectDX81::Play() {
  if (!m_pBuffer) return ERR_OK;
  SetVolume(m_fVolume);
  // Pause leaves the cursor in the middle of the sound. This rewind makes Play start over instead
  // of resuming.
  m_pBuffer->SetCurrentPosition(0);
  return Check(m_pBuffer->Play(0, 0, (m_nPlayFlags & AUDIO_PLAY_LOOP) ? DSBPLAY_LOOPING : 0));
}

i32 CAudioObjectDX81::Stop() {
  if (!m_pBuffer) return ERR_OK;
  m_pBuffer->Stop();
  // The result is that of the rewind, and the answer to Stop is not looked at.
  return Check(m_pBuffer->SetCurrentPosition(0));
}

i32 CAudioObjectDX81::Pause() {
  if (!m_pBuffer) return ERR_OK;
  return Check(m_pBuffer->Stop());
}

f32 CAudioObjectDX81::GetFrequency() {
  DWORD frequency = 0;
  if (!m_pBuffer || m_pBuffer->GetFrequency(&frequency) != DS_OK) return 0.0f;
  return static_cast<f32>(frequency) * (1.0f / kRate);
}

// The factor is relative to 44100 Hz and not to the sound's own rate: 0.5 asks for 22050 Hz, and
// 1.0 plays a 22050 Hz sound at double speed. A factor of 0 becomes DSBFREQUENCY_ORIGINAL, which
// returns the buffer to the rate it was made with.
i32 CAudioObjectDX81::SetFrequency(f32 factor) {
  if (!m_pBuffer) return ERR_OK;
  const f32 hertz = factor * kRate;
  // Out of the mixer's range (or not a number): refused before the conversion.
  if (!(hertz >= 0.0f && hertz < static_cast<f32>(DSBFREQUENCY_MAX + 1))) return ERR_FAILED;
  return Check(m_pBuffer->SetFrequency(static_cast<DWORD>(hertz)));
}

f32 CAudioObjectDX81::GetPan() {
  LONG pan = 0;
  // Only a sound with a 3D buffer is positional: a stream made with the 3D flag pans.
  if (!m_pBuffer || m_p3DBuffer || m_pBuffer->GetPan(&pan) != DS_OK) return 0.0f;
  return static_cast<f32>(pan) * 0.0001f;
}

i32 CAudioObjectDX81::SetPan(f32 pan) {
  if (!m_pBuffer || m_p3DBuffer) return ERR_OK;
  // Both comparisons of the clamp are false for a NaN, so it would pass through and reach the
  // integer conversion.
  if (std::isnan(pan)) pan = 0.0f;
  pan = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
  // DirectSound takes hundredths of a decibel: 0.5 becomes 5000, which turns the left channel down
  // by 50 dB.
  return Check(m_pBuffer->SetPan(static_cast<LONG>(pan * 10000.0f)));
}

// Answers from the stored value, as set before the easing curve, so no inverse of the curve is
// needed.
f32 CAudioObjectDX81::GetVolume() { return m_pBuffer ? m_fVolume : 0.0f; }

i32 CAudioObjectDX81::SetVolume(f32 volume) {
  if (!m_pBuffer) return ERR_OK;
  if (std::isnan(volume)) volume = 0.0f;
  volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
  m_fVolume = volume;
  // The eased volume becomes an attenuation in hundredths of a decibel. A curve value of 1 gives
  // 0, full volume; 0.75 gives -2500, or -25 dB; 0 gives -10000, which is silence.
  return Check(m_pBuffer->SetVolume(static_cast<LONG>((1.0f - outExpo(volume)) * -10000.0f)));
}

bool CAudioObjectDX81::IsLooping() { return m_pBuffer && (m_nPlayFlags & AUDIO_PLAY_LOOP) != 0; }

i32 CAudioObjectDX81::SetLooping(bool looping) {
  if (!m_pBuffer) return ERR_OK;
  m_nPlayFlags = looping ? (m_nPlayFlags | AUDIO_PLAY_LOOP) : (m_nPlayFlags & ~AUDIO_PLAY_LOOP);
  // DirectSound takes the loop setting only through Play. On a playing buffer that call changes
  // the mode without moving the cursor; a stopped one must not be started here, so the flag waits
  // for the next Play.
  if (!IsPlaying()) return ERR_OK;
  return Check(m_pBuffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0));
}

bool CAudioObjectDX81::IsPlaying() {
  DWORD status = 0;
  return m_pBuffer && m_pBuffer->GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING) != 0;
}

i32 CAudioObjectDX81::SetPosition(u32 bytes) {
  if (!m_pBuffer) return ERR_OK;
  return Check(m_pBuffer->SetCurrentPosition(bytes));
}

// Returns the time since the previous call and moves the mark, so two callers would take time from
// each other. A smaller position than last time is read as one wrap: with an 8 second stream, 7900
// followed by 100 gives 8000 - 7900 + 100 = 200 ms. Further full turns between two calls are not
// counted.
u32 CAudioObjectDX81::GetPlayedMs() {
  if (!m_pBuffer) return 0;
  const u32 now = GetPositionMs();
  const u32 played =
      now >= m_nLastPositionMs ? now - m_nLastPositionMs : GetStreamSeconds() * 1000 - m_nLastPositionMs + now;
  m_nLastPositionMs = now;
  return played;
}

u32 CAudioObjectDX81::GetPositionMs() {
  DWORD cursor = 0;
  WAVEFORMATEX format{};
  if (!m_pBuffer || m_pBuffer->GetCurrentPosition(&cursor, nullptr) != DS_OK ||
      m_pBuffer->GetFormat(&format, sizeof(format), nullptr) != DS_OK || format.nAvgBytesPerSec == 0) {
    return 0;
  }
  // The product needs 64 bits: above 4294967 bytes, about 24 seconds of 16-bit stereo at 44100 Hz,
  // cursor * 1000 no longer fits in 32.
  return static_cast<u32>(u64{cursor} * 1000 / format.nAvgBytesPerSec);
}

i32 CAudioObjectDX81::Set3DPosition(f32 x, f32 y, f32 z) {
  if (!m_pBuffer) return ERR_OK;
  // Without a 3D buffer x serves as the pan, clamped to -1..1, and y and z are dropped.
  if (!m_p3DBuffer) return SetPan(x);
  m_3DParameters.vPosition = {x, y, z};
  return Check(m_p3DBuffer->SetAllParameters(&m_3DParameters, m_nApply3D));
}

i32 CAudioObjectDX81::Set3DVelocity(f32 x, f32 y, f32 z) {
  if (!m_p3DBuffer) return ERR_OK;
  // The whole parameter set is sent each time, so m_3DParameters has to keep the last position and
  // mode alongside the new velocity.
  m_3DParameters.vVelocity = {x, y, z};
  return Check(m_p3DBuffer->SetAllParameters(&m_3DParameters, m_nApply3D));
}

// ---- Streams ------------------------------------------------------------------------------

i32 CAudioObjectDX81::MakeAudioFromRaw(u32 channels, u32 rate, u32 frames, const void* data, const wchar* name) {
  if (Release() < 0) return ERR_FAILED;
  CAudioObject::MakeAudioFromRaw(channels, rate, frames, data, name);
  IDirectSound8* device = Device();
  // Four seconds of 16-bit samples, 2 bytes times 4: stereo at 44100 Hz takes 705600 bytes. The
  // 64-bit product keeps large arguments from wrapping before the size check.
  const u64 ringBytes = u64{channels} * rate * 8;
  if (!device || channels == 0 || ringBytes > DSBSIZE_MAX) return ERR_FAILED;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = rate;
  format.nAvgBytesPerSec = 2 * channels * rate;
  format.nBlockAlign = static_cast<WORD>(2 * channels);
  format.wBitsPerSample = 16;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = kStreamFlags;
  desc.dwBufferBytes = static_cast<DWORD>(ringBytes);
  desc.lpwfxFormat = &format;
  desc.guid3DAlgorithm = DS3DALG_DEFAULT;
  if (device->CreateSoundBuffer(&desc, &m_pBuffer, nullptr) != DS_OK) {
    m_pBuffer = nullptr;
    return ERR_FAILED;
  }
  SetPan(0.0f);
  SetVolume(1.0f);
  SetLooping((m_nPlayFlags & AUDIO_PLAY_LOOP) != 0);
  return ERR_OK;
}

// Needs a buffer. Each DSERR_BUFFERLOST answer costs a 10 ms sleep, so the caller can be held for
// about 100 ms; other errors are retried at once. Restoring brings back the memory but not its
// contents, so callers do this before they lock and write.
i32 CAudioObjectDX81::RestoreBuffer() {
  DWORD status = 0;
  if (m_pBuffer->GetStatus(&status) != DS_OK) return ERR_FAILED;
  if (!(status & DSBSTATUS_BUFFERLOST)) return ERR_OK;
  for (u32 attempt = 0; attempt < kRestoreTries; ++attempt) {
    const HRESULT result = m_pBuffer->Restore();
    if (result == DS_OK) return ERR_OK;
    if (result == DSERR_BUFFERLOST) Sleep(kRestoreWaitMs);
  }
  return ERR_FAILED;
}

i32 CAudioObjectDX81::UpdateAudioFromRaw(u32 channels, u32 rate, u32 frames, const void* data) {
  if (!m_pBuffer || !data) return ERR_FAILED;
  WAVEFORMATEX format{};
  DSBCAPS caps{};
  caps.dwSize = sizeof(DSBCAPS);
  if (m_pBuffer->GetFormat(&format, sizeof(format), nullptr) != DS_OK || m_pBuffer->GetCaps(&caps) != DS_OK) {
    return ERR_FAILED;
  }
  // The ring's format is fixed at creation, so samples of another layout are refused rather than
  // converted.
  if (format.nChannels != channels || format.nSamplesPerSec != rate || format.wBitsPerSample != 16) return ERR_FAILED;
  const u32 ring = caps.dwBufferBytes;
  const u64 count = u64{channels} * frames * 2;
  // More than one ring's worth would overwrite its own beginning.
  if (count > ring) return ERR_FAILED;
  if (count == 0) return ERR_OK;
  if (RestoreBuffer() < 0) return ERR_FAILED;
  DWORD cursor = 0;
  m_pBuffer->GetCurrentPosition(&cursor, nullptr);
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  // A write position that reached the very end of the ring goes on at its start.
  if (m_pBuffer->Lock(m_nWritePosition % ring, static_cast<DWORD>(count), &part1, &bytes1, &part2, &bytes2, 0) !=
      DS_OK) {
    return ERR_FAILED;
  }
  const auto* source = static_cast<const u8*>(data);
  std::memcpy(part1, source, bytes1);
  if (bytes2) std::memcpy(part2, source + bytes1, bytes2);
  bool overrun;
  // In a ring of 705600 bytes, 4096 bytes written at 704000 split into 1600 at the end and 2496 at
  // the start, and the position becomes 2496. The overrun flag compares against the play cursor
  // read before the lock; it only leads to a log line, and the samples stay written.
  if (m_nWritePosition + count <= ring) {
    overrun = cursor > m_nWritePosition && cursor < m_nWritePosition + count;
    m_nWritePosition += static_cast<u32>(count);
  } else {
    overrun = cursor > m_nWritePosition;
    m_nWritePosition = static_cast<u32>(m_nWritePosition + count - ring);
  }
  if (overrun) {
    UtilsLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, kLog,
             u"# CAudioObjectDX81::UpdateAudioFromRaw error buffer overrun\n");
  }
  m_pBuffer->Unlock(part1, bytes1, part2, bytes2);
  return ERR_OK;
}

// ---- Static sounds ------------------------------------------------------------------------

i32 CAudioObjectDX81::MakeAudioFromAddress(const void* data, u32 size, const wchar* name) {
  if (Release() < 0) return ERR_FAILED;
  CAudioObject::MakeAudioFromAddress(data, size, name);
  CWaveReader* reader = new (std::nothrow) CWaveReader(m_pSharedInfos);
  if (!reader) return ERR_FAILED;
  // The reader works directly on data, and LoadFromReader deletes it before returning, so the
  // reader never outlives this call.
  return LoadFromReader(reader, reader->OpenFromBlock(data, size));
}

i32 CAudioObjectDX81::LoadAudioFromPacker(ResPacker* packer) {
  if (Release() < 0) return ERR_FAILED;
  CAudioObject::LoadAudioFromPacker(packer);
  if (!packer) return ERR_FAILED;
  // The entry is read whole; the packer checked that its data lies inside the file.
  CUtilsStreamPacker stream(UTILS_STREAM_READ, packer);
  if (stream.Open() < 0) return ERR_FAILED;
  std::vector<u8> image;
  const u32 size = packer->m_nEntrySize;
  try {
    image.resize(size);
  } catch (const std::bad_alloc&) {
    stream.Close();
    return ERR_FAILED;
  }
  // An empty entry counts as a failed read.
  const bool read = size != 0 && stream.Read(image.data(), 1, size);
  stream.Close();
  if (!read) return ERR_FAILED;
  CWaveReader* reader = new (std::nothrow) CWaveReader(m_pSharedInfos);
  if (!reader) return ERR_FAILED;
  // The reader reads out of image, which therefore has to live until LoadFromReader has deleted
  // the reader.
  return LoadFromReader(reader, reader->OpenFromBlock(image.data(), size));
}

i32 CAudioObjectDX81::LoadAudioFromFile(const wchar* path, bool keepPath) {
  if (Release() < 0) return ERR_FAILED;
  CAudioObject::LoadAudioFromFile(path, keepPath);
  CWaveReader* reader = new (std::nothrow) CWaveReader(m_pSharedInfos);
  if (!reader) return ERR_FAILED;
  return LoadFromReader(reader, reader->Open(path));
}

// Takes over the reader and deletes it on every path. The result of opening is passed in so that a
// failed open gets the same cleanup.
i32 CAudioObjectDX81::LoadFromReader(CWaveReader* reader, i32 opened) {
  auto fail = [&](bool keepBuffer) {
    reader->Close();
    delete reader;
    if (!keepBuffer) ReleaseBuffers();
    return ERR_FAILED;
  };
  IDirectSound8* device = Device();
  const WAVEFORMATEX* format = reader->GetFormat();
  if (opened < 0 || !format || !device) return fail(false);
  // A 3D sound is a single point in space, so it has to be mono, and uncompressed.
  if (Is3D() && (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels > 1)) return fail(false);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = Is3D() ? k3DFlags : kStreamFlags;
  desc.dwBufferBytes = reader->GetSize();
  desc.lpwfxFormat = const_cast<WAVEFORMATEX*>(format);
  desc.guid3DAlgorithm = Is3D() ? DS3DALG_HRTF_FULL : DS3DALG_DEFAULT;
  if (device->CreateSoundBuffer(&desc, &m_pBuffer, nullptr) != DS_OK) {
    m_pBuffer = nullptr;
    return fail(false);
  }
  FillFromReader(reader);
  m_pBuffer->SetCurrentPosition(0);
  if (Is3D()) {
    void* buffer3D = nullptr;
    // A failed 3D load leaves nothing behind, so IsLoaded stays honest.
    if (m_pBuffer->QueryInterface(IID_IDirectSound3DBuffer, &buffer3D) != DS_OK) return fail(false);
    m_p3DBuffer = static_cast<IDirectSound3DBuffer*>(buffer3D);
    // DirectSound checks dwSize before it fills the structure. Reading the defaults first means
    // that only the mode changes; in head-relative mode positions count from the listener.
    m_3DParameters.dwSize = sizeof(DS3DBUFFER);
    m_p3DBuffer->GetAllParameters(&m_3DParameters);
    m_3DParameters.dwMode = DS3DMODE_HEADRELATIVE;
    m_p3DBuffer->SetAllParameters(&m_3DParameters, m_nApply3D);
  }
  // The format pointer belongs to the reader and must not be used from here on.
  reader->Close();
  delete reader;
  SetPan(0.0f);
  SetVolume(1.0f);
  SetLooping((m_nPlayFlags & AUDIO_PLAY_LOOP) != 0);
  return ERR_OK;
}

// Needs a created buffer and an opened reader. The lock starts at 0 and covers the whole buffer,
// so it cannot wrap and no second part is asked for.
void CAudioObjectDX81::FillFromReader(CWaveReader* reader) {
  if (RestoreBuffer() < 0) return;
  void* part1 = nullptr;
  DWORD bytes1 = 0;
  const DWORD size = reader->GetSize();
  if (m_pBuffer->Lock(0, size, &part1, &bytes1, nullptr, nullptr, 0) != DS_OK) return;
  u32 read = 0;
  // Read stores its count even when the file breaks off, so the samples that did arrive are kept.
  // If Reset fails the count stays 0 and the whole buffer becomes silent.
  if (reader->Reset() == ERR_OK) reader->Read(static_cast<u8*>(part1), bytes1, &read);
  // Data that ended early is followed by silence.
  if (read < bytes1) {
    // Samples of 8 bits are unsigned with their midpoint at 0x80, while wider ones are signed
    // around 0.
    const int silence = reader->GetFormat()->wBitsPerSample == 8 ? 0x80 : 0x00;
    std::memset(static_cast<u8*>(part1) + read, silence, bytes1 - read);
  }
  m_pBuffer->Unlock(part1, bytes1, nullptr, 0);
}
