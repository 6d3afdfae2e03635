// Writer of RIFF WAVE sounds made by code (silence, a sine tone or white noise, PCM 8 or 16
// bits) and of free-form RIFF files, so tests can also build the odd layouts a reader must
// survive: chunks in any order, odd sizes with pad bytes, short or lying headers.
#pragma once

#include <string>
#include <vector>

#include "SeekData/Bytes.h"

// Thunder: noise through a low-pass filter whose cut-off is the tone (Hz), with a sharp crack
// that rumbles away over the length.
enum class WavSignal : u8 { Silence, Tone, Noise, Thunder };

struct WavDesc {
  u16 channels = 1;
  u32 rate = 22050;
  u16 bits = 16;  // 8 (unsigned) or 16 (signed)
  f32 seconds = 0.1f;
  WavSignal signal = WavSignal::Tone;
  f32 toneHz = 440.0f;   // the same on every channel
  f32 amplitude = 0.5f;  // of full scale, for the tone and the noise
  u32 noiseSeed = 1;     // the same seed gives the same noise
};

// One chunk of a RIFF file: a four-character id and its data (a pad byte is added when the
// size is odd). declaredSize, when set, is written instead of the true size.
struct RiffChunk {
  std::string id;
  Bytes data;
  i64 declaredSize = -1;
};

// The interleaved samples of the description (frames = rate x seconds, rounded down).
Bytes BuildWavSamples(const WavDesc& sound);
// The 16-byte PCM "fmt " data of the description.
Bytes BuildWavFormat(const WavDesc& sound);
// "RIFF", the size of what follows, the form type, then the chunks in order.
Bytes BuildRiff(const std::string& formType, const std::vector<RiffChunk>& chunks);
// A plain WAV file: "fmt " then "data".
Bytes BuildWav(const WavDesc& sound);
