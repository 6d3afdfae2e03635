// The mixer: 32 voices playing at once, mixed for one second of output (44100 frames, in
// device periods of 512 frames as the audio thread asks for them). The CPU time per iteration
// is the CPU share of real time the mixer needs; "x_realtime" is how many times faster than
// real time it runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "OrvanePlatform/DirectSound.h"

namespace {

constexpr int kVoices = 32;
constexpr uint32_t kRate = 44100;
constexpr uint32_t kPeriod = 512;

WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate) {
  const WORD align = static_cast<WORD>(channels * bits / 8);
  return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// resampled: every voice plays at its own rate (interpolated); else all at 44100 Hz stereo.
void BM_Mix32Voices(benchmark::State& state) {
  const bool resampled = state.range(0) != 0;
  DirectSoundSetOutput(DirectSoundOutput::Manual);
  IDirectSound8* device = nullptr;
  if (DirectSoundCreate8(nullptr, &device, nullptr) != DS_OK) {
    state.SkipWithError("no mixer");
    return;
  }
  std::vector<IDirectSoundBuffer*> voices;
  for (int v = 0; v < kVoices; ++v) {
    WAVEFORMATEX format = resampled ? Pcm(v % 2 ? 1 : 2, v % 4 < 2 ? 16 : 8, 22050) : Pcm(2, 16, kRate);
    const DWORD bytes = format.nAvgBytesPerSec * 2;  // two seconds, looped
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC),
                      DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
                      bytes,
                      0,
                      &format,
                      GUID_NULL};
    IDirectSoundBuffer* buffer = nullptr;
    device->CreateSoundBuffer(&desc, &buffer, nullptr);
    void* part = nullptr;
    DWORD locked = 0;
    buffer->Lock(0, bytes, &part, &locked, nullptr, nullptr, 0);
    auto* data = static_cast<uint8_t*>(part);
    for (DWORD i = 0; i < locked; ++i) data[i] = static_cast<uint8_t>(128 + 60 * std::sin(i * 0.01 * (v + 1)));
    buffer->Unlock(part, locked, nullptr, 0);
    buffer->SetVolume(-600);
    buffer->SetPan((v - kVoices / 2) * 500);
    if (resampled) buffer->SetFrequency(20000 + 1000 * v);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    voices.push_back(buffer);
  }
  std::vector<int16_t> out(kPeriod * 2);
  for (auto _ : state) {
    for (uint32_t done = 0; done < kRate; done += kPeriod) {
      DirectSoundMix(device, out.data(), std::min(kPeriod, kRate - done));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  for (IDirectSoundBuffer* buffer : voices) buffer->Release();
  device->Release();
  DirectSoundSetOutput(DirectSoundOutput::Device);
}
BENCHMARK(BM_Mix32Voices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
