// Fuzz target: any bytes as a WAV file in memory, read whole, reset and read again, and as a
// raw block; a format the mixer accepts then plays from a sound buffer on a manual device. The
// same bytes written to a file go through the buffered file reader, which must find the same
// format and data as the memory one.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

// A file of this process for the bytes under test, removed at exit.
const std::string& FilePath() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    std::string made = std::string(folder && *folder ? folder : "/tmp") + "/fuzz_wav_" + std::to_string(getpid()) + ".wav";
    return made;
  }();
  static const bool removed = std::atexit([] { std::remove(FilePath().c_str()); }) == 0;
  (void)removed;
  return path;
}

// The bytes read from a file must match what the memory reader found (opened, format, data).
void ReadFromFile(const uint8_t* data, size_t size, bool openedInMemory, const WAVEFORMATEX* memoryFormat,
                  const std::vector<u8>& memoryData) {
  const std::string& path = FilePath();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  const bool written = size == 0 || std::fwrite(data, size, 1, file) == 1;
  if (std::fclose(file) != 0 || !written) return;
  const std::u16string widePath(path.begin(), path.end());
  CWaveReader reader(nullptr);
  const bool opened = reader.Open(widePath.c_str()) == ERR_OK;
  if (opened != openedInMemory) __builtin_trap();
  if (opened) {
    const WAVEFORMATEX* format = reader.GetFormat();
    if (!format || format->wFormatTag != memoryFormat->wFormatTag || format->nChannels != memoryFormat->nChannels ||
        format->nSamplesPerSec != memoryFormat->nSamplesPerSec || format->nBlockAlign != memoryFormat->nBlockAlign ||
        format->wBitsPerSample != memoryFormat->wBitsPerSample || format->cbSize != memoryFormat->cbSize) {
      __builtin_trap();
    }
    if (ReadData(reader) != memoryData) __builtin_trap();
  }
  reader.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const void* block = size ? data : nullptr;
  CWaveReader reader(nullptr);
  const bool opened = reader.OpenFromBlock(block, static_cast<u32>(size)) == ERR_OK;
  WAVEFORMATEX format{};
  std::vector<u8> first;
  if (opened) {
    if (!reader.GetFormat() || reader.GetSize() == 0) __builtin_trap();
    format = *reader.GetFormat();
    first = ReadData(reader);
    if (reader.Reset() == ERR_OK && ReadData(reader) != first) __builtin_trap();
    Play(format, first);
  }
  reader.Close();
  ReadFromFile(data, size, opened, &format, first);

  CWaveReader raw(nullptr);
  raw.OpenFromMemory(block, static_cast<u32>(size), 0);
  u8 slice[4096];
  u32 read = 0;
  while (raw.Read(slice, sizeof slice, &read) == ERR_OK && read > 0) {
  }
  raw.Close();
  return 0;
}
