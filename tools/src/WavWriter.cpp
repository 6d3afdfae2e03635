/*
 * Synthesizes a tone, noise or thunder sound from a description and wraps it in a RIFF container
 * held in memory. BuildWav joins the format and sample chunks through BuildRiff, which can also
 * write other form types and chunk sizes that differ from the data.
 */
#include "SeekData/WavWriter.h"

#include <algorithm>
#include <cmath>

namespace {

void AppendId(Bytes& out, const std::string& id) {
  for (size_t i = 0; i < 4; ++i) AppendU8(out, i < id.size() ? static_cast<u8>(id[i]) : ' ');
}

}  // namespace

Bytes BuildWavSamples(const WavDesc& sound) {
  Bytes out;
  const u32 frames = static_cast<u32>(static_cast<f64>(sound.rate) * sound.seconds);
  u32 noise = sound.noiseSeed;
  f64 rumble = 0.0;
  const f64 lowPass = 1.0 - std::exp(-2.0 * 3.14159265358979323846 * sound.toneHz / sound.rate);
  for (u32 frame = 0; frame < frames; ++frame) {
    f64 value = 0.0;
    if (sound.signal == WavSignal::Tone) {
      value = sound.amplitude * std::sin(2.0 * 3.14159265358979323846 * sound.toneHz * frame / sound.rate);
    } else if (sound.signal == WavSignal::Noise || sound.signal == WavSignal::Thunder) {
      // Unsigned wraparound keeps the sequence repeatable for a given seed. The top 24 bits then
      // map to -1 up to just below 1.
      noise = noise * 1664525u + 1013904223u;
      value = sound.amplitude * (static_cast<f64>(noise >> 8) / 8388608.0 - 1.0);
    }
    if (sound.signal == WavSignal::Thunder) {
      const f64 t = static_cast<f64>(frame) / sound.rate;
      rumble += lowPass * (value - rumble);
      // The gain can push past full scale, hence the clamp. The attack ramps over 25 ms, and the
      // decay nears exp(-5.5), about 0.004, at the end.
      value = std::clamp(3.0 * rumble * std::exp(-5.5 * t / sound.seconds) * std::min(1.0, t * 40.0), -1.0, 1.0);
    }
    for (u16 channel = 0; channel < sound.channels; ++channel) {
      if (sound.bits == 8) {
        // 8-bit samples are unsigned around 128, so -1 gives 1 and 1 gives 255.
        AppendU8(out, static_cast<u8>(std::lround(128.0 + value * 127.0)));
      } else {
        AppendU16(out, static_cast<u16>(static_cast<i16>(std::lround(value * 32767.0))));
      }
    }
  }
  return out;
}

Bytes BuildWavFormat(const WavDesc& sound) {
  Bytes out;
  const u16 align = static_cast<u16>(sound.channels * sound.bits / 8);
  AppendU16(out, 1);
  AppendU16(out, sound.channels);
  AppendU32(out, sound.rate);
  AppendU32(out, sound.rate * align);
  AppendU16(out, align);
  AppendU16(out, sound.bits);
  return out;
}

Bytes BuildRiff(const std::string& formType, const std::vector<RiffChunk>& chunks) {
  Bytes body;
  AppendId(body, formType);
  for (const RiffChunk& chunk : chunks) {
    AppendId(body, chunk.id);
    // A negative declaredSize selects the real data size.
    AppendU32(body,
              chunk.declaredSize >= 0 ? static_cast<u32>(chunk.declaredSize) : static_cast<u32>(chunk.data.size()));
    AppendBytes(body, chunk.data.data(), chunk.data.size());
    // The pad byte keeps chunks even-aligned and counts only in the outer size: 3 data bytes
    // declare 3 but occupy 4.
    if (chunk.data.size() & 1) AppendU8(body, 0);
  }
  Bytes out;
  AppendId(out, "RIFF");
  AppendU32(out, static_cast<u32>(body.size()));
  AppendBytes(out, body.data(), body.size());
  return out;
}

Bytes BuildWav(const WavDesc& sound) {
  return BuildRiff("WAVE", {{"fmt ", BuildWavFormat(sound)}, {"data", BuildWavSamples(sound)}});
}
