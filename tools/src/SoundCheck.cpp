/*
 * Checks a wave file in two steps: the reader must find its format and data, and then the mixer
 * must agree to make a buffer of that format and size. The file's measures are written to found
 * before the mixer is asked, so that a refusal still shows them.
 */
#include "SeekData/SoundCheck.h"

#include "OrvaneAudio/WaveReader.h"
#include "OrvanePlatform/DirectSound.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/Check.h"

namespace {

// Whether the mixer makes a buffer for the sound, as LoadAudioFromFile asks for one.
bool MixerTakes(const WAVEFORMATEX* format, u32 bytes) {
  const DirectSoundOutput previous = DirectSoundGetOutput();
  DirectSoundSetOutput(DirectSoundOutput::Manual);
  IDirectSound8* device = nullptr;
  const bool opened = DirectSoundCreate8(nullptr, &device, nullptr) == DS_OK;
  // The output is put back before the early return below, so the setting is restored whether or
  // not the device opened.
  DirectSoundSetOutput(previous);
  if (!opened) return false;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = const_cast<WAVEFORMATEX*>(format);
  IDirectSoundBuffer* buffer = nullptr;
  const bool made = device->CreateSoundBuffer(&desc, &buffer, nullptr) == DS_OK;
  if (buffer) buffer->Release();
  device->Release();
  return made;
}

}  // namespace

bool IsSoundFile(std::string_view fileName) { return HasExtensionNoCase(fileName, ".wav"); }

bool CheckSoundFile(const std::string& path, std::string* found) {
  CWaveReader reader(nullptr);
  if (reader.Open(UtilsUtf8ToUtf16(path).c_str()) < 0 || !reader.GetFormat()) {
    *found = "not a RIFF WAVE file with a \"fmt \" and a non-empty \"data\" chunk";
    return false;
  }
  const WAVEFORMATEX* f = reader.GetFormat();
  // 352800 bytes at 176400 bytes per second give 2.000 s; a format with a rate of 0 gives 0 s
  // instead of a division by zero.
  const f64 seconds = f->nAvgBytesPerSec ? static_cast<f64>(reader.GetSize()) / f->nAvgBytesPerSec : 0.0;
  *found = UtilsFormatA("%u channel(s), %u Hz, %u bits, %u bytes, %.3f s", f->nChannels, f->nSamplesPerSec,
                        f->wBitsPerSample, reader.GetSize(), seconds);
  const bool playable = MixerTakes(f, reader.GetSize());
  if (!playable) {
    *found = UtilsFormatA("format tag %u, ", f->wFormatTag) + *found +
             ": the mixer plays only PCM of 8 or 16 bits, 1 or 2 channels, 100 to 200000 Hz";
  }
  reader.Close();
  return playable;
}
