// Fuzz target: any bytes as a WAV file in memory, read whole, reset and read again, and as a
// raw block; a format the mixer accepts then plays from a sound buffer on a manual device.
#include <algorithm>
#include <cstring>
#include <vector>

#include "OrvaneAudio/WaveReader.h"
#include "OrvanePlatform/DirectSound.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

// Sounds are played from at most this many bytes: longer ones reach no new code.
constexpr u32 kMaxPlayed = 1u << 16;

IDirectSound8* ManualDevice() {
  static IDirectSound8* device = [] {
    DirectSoundSetOutput(DirectSoundOutput::Manual);
    IDirectSound8* made = nullptr;
    if (DirectSoundCreate8(nullptr, &made, nullptr) != DS_OK) return static_cast<IDirectSound8*>(nullptr);
    return made;
  }();
  return device;
}

// Reads every data byte in slices; never more than the size announced.
std::vector<u8> ReadData(CWaveReader& reader) {
  std::vector<u8> sound;
  u8 slice[333];
  u32 read = 0;
  while (reader.Read(slice, sizeof slice, &read) == ERR_OK && read > 0) {
    if (read > sizeof slice) __builtin_trap();
    sound.insert(sound.end(), slice, slice + read);
    if (sound.size() > reader.GetSize()) __builtin_trap();
  }
  return sound;
}

void Play(const WAVEFORMATEX& format, const std::vector<u8>& sound) {
  IDirectSound8* device = ManualDevice();
  if (!device || sound.size() < DSBSIZE_MIN) return;
  WAVEFORMATEX pcm = format;
  pcm.cbSize = 0;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
  desc.dwBufferBytes = static_cast<DWORD>(std::min<size_t>(sound.size(), kMaxPlayed));
  desc.lpwfxFormat = &pcm;
  IDirectSoundBuffer* buffer = nullptr;
  if (device->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) return;
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  if (buffer->Lock(0, desc.dwBufferBytes, &part1, &bytes1, &part2, &bytes2, 0) == DS_OK) {
    std::memcpy(part1, sound.data(), bytes1);
    buffer->Unlock(part1, bytes1, part2, bytes2);
  }
  buffer->SetFrequency(DSBFREQUENCY_ORIGINAL);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  int16_t mix[2 * 512];
  DirectSoundMix(device, mix, 512);
  buffer->Stop();
  buffer->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const void* block = size ? data : nullptr;
  CWaveReader reader(nullptr);
  if (reader.OpenFromBlock(block, static_cast<u32>(size)) == ERR_OK) {
    const WAVEFORMATEX* format = reader.GetFormat();
    if (!format || reader.GetSize() == 0) __builtin_trap();
    const std::vector<u8> first = ReadData(reader);
    if (reader.Reset() == ERR_OK && ReadData(reader) != first) __builtin_trap();
    Play(*format, first);
  }
  reader.Close();

  CWaveReader raw(nullptr);
  raw.OpenFromMemory(block, static_cast<u32>(size), 0);
  u8 slice[4096];
  u32 read = 0;
  while (raw.Read(slice, sizeof slice, &read) == ERR_OK && read > 0) {
  }
  raw.Close();
  return 0;
}
