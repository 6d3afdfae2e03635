/*
 * Sums the playing voices into interleaved 16-bit stereo. Mix clears a float accumulator, MixVoice
 * cuts each voice's share into runs that stay inside its data, and MixRun adds the samples,
 * resampled and scaled by the voice's gains. Those gains are computed beforehand by UpdateGains,
 * when a setting or the listener changes. Mix takes the mutex itself, whereas attaching, detaching
 * and updating gains do not lock and need the caller to hold it.
 */
#include "DirectSoundMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Positions and steps are fixed point with 32 fraction bits, so this is one whole frame, and a
// step equal to it means playing at the mix rate.
constexpr uint64_t kOne = uint64_t{1} << 32;
constexpr float kFraction = 1.0f / 4294967296.0f;

// Hundredths of a decibel to a linear factor; the minimum is silence.
float DecibelGain(LONG hundredths) {
  if (hundredths <= DSBVOLUME_MIN) return 0.0f;
  // Dividing by 2000 combines the hundredths with the 20 of an amplitude decibel: -600 is -6 dB, a
  // factor of about 0.5.
  return std::pow(10.0f, static_cast<float>(hundredths) / 2000.0f);
}

D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
D3DVECTOR Normalized(const D3DVECTOR& v) {
  const float length = std::sqrt(Dot(v, v));
  // A zero vector is returned as it is, which avoids dividing by zero.
  return length > 0.0f ? D3DVECTOR{v.x / length, v.y / length, v.z / length} : v;
}

// Returns a frame on the 16-bit scale whatever the format: 8-bit 0 becomes -32768 and 255 becomes
// 32512. For mono, index Channels - 1 is 0, so both sides get the same sample.
template <uint32_t Bits, uint32_t Channels>
inline void Fetch(const uint8_t* data, uint32_t frame, float& left, float& right) {
  if constexpr (Bits == 16) {
    int16_t s[Channels];
    std::memcpy(s, data + static_cast<size_t>(frame) * 2 * Channels, sizeof(s));
    left = s[0];
    right = s[Channels - 1];
  } else {
    const uint8_t* p = data + static_cast<size_t>(frame) * Channels;
    left = static_cast<float>(p[0] - 128) * 256.0f;
    right = static_cast<float>(p[Channels - 1] - 128) * 256.0f;
  }
}

// Mixes count output frames of a voice whose cursor stays inside its data for all of them.
template <uint32_t Bits, uint32_t Channels>
void MixRun(SoundVoice& voice, float* out, uint32_t count) {
  const uint8_t* data = voice.data.data();
  const float gainLeft = voice.gainLeft;
  const float gainRight = voice.gainRight;
  uint64_t position = voice.position;
  float left, right;
  // With a step of exactly one frame and no fraction, interpolation would return the samples
  // unchanged, so it is skipped.
  if (voice.step == kOne && (position & 0xFFFFFFFFu) == 0) {
    // Native rate on a whole frame: a straight copy with gains.
    const uint32_t first = static_cast<uint32_t>(position >> 32);
    for (uint32_t i = 0; i < count; ++i) {
      Fetch<Bits, Channels>(data, first + i, left, right);
      out[2 * i] += left * gainLeft;
      out[2 * i + 1] += right * gainRight;
    }
    position += static_cast<uint64_t>(count) << 32;
  } else {
    const uint32_t last = voice.frames - 1;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t frame = static_cast<uint32_t>(position >> 32);
      // The frame after the last is the first again for a loop, the last held otherwise.
      const uint32_t next = frame < last ? frame + 1 : (voice.looping ? 0 : last);
      // The low 32 bits of the position, scaled to 0..1, weigh the next frame against this one.
      const float t = static_cast<float>(static_cast<uint32_t>(position)) * kFraction;
      float left1, right1;
      Fetch<Bits, Channels>(data, frame, left, right);
      Fetch<Bits, Channels>(data, next, left1, right1);
      out[2 * i] += (left + (left1 - left) * t) * gainLeft;
      out[2 * i + 1] += (right + (right1 - right) * t) * gainRight;
      position += voice.step;
    }
  }
  voice.position = position;
}

// Chooses the sample format once per run, keeping that branch out of the per-frame loop.
void Dispatch(SoundVoice& voice, float* out, uint32_t count) {
  if (voice.bits == 16) {
    voice.channels == 2 ? MixRun<16, 2>(voice, out, count) : MixRun<16, 1>(voice, out, count);
  } else {
    voice.channels == 2 ? MixRun<8, 2>(voice, out, count) : MixRun<8, 1>(voice, out, count);
  }
}

}  // namespace

SoundMixer::SoundMixer() {
  listener.dwSize = sizeof(DS3DLISTENER);
  listener.vOrientFront = {0.0f, 0.0f, 1.0f};
  listener.vOrientTop = {0.0f, 1.0f, 0.0f};
  listener.flDistanceFactor = 1.0f;
  listener.flRolloffFactor = 1.0f;
  listener.flDopplerFactor = 1.0f;
}

void SoundMixer::Attach(SoundVoice* voice) { m_voices.push_back(voice); }

void SoundMixer::Detach(SoundVoice* voice) { std::erase(m_voices, voice); }

void SoundMixer::UpdateGains(SoundVoice& voice) const {
  const float gain = DecibelGain(voice.volume);
  float left = gain;
  float right = gain;
  if (voice.flags & DSBCAPS_CTRL3D) {
    // Equal-power panning by the direction of the sound seen from the listener, normalised so
    // that a sound straight ahead plays at full level on both sides.
    float x = 0.0f, z = 0.0f;
    const DS3DBUFFER& p = voice.params3D;
    if (p.dwMode == DS3DMODE_HEADRELATIVE) {
      x = p.vPosition.x;
      z = p.vPosition.z;
    } else if (p.dwMode == DS3DMODE_NORMAL) {
      const D3DVECTOR offset = Sub(p.vPosition, listener.vPosition);
      const D3DVECTOR front = Normalized(listener.vOrientFront);
      // Top cross front points to the listener's right: up +y and front +z give +x. Swapping the
      // operands would swap the speakers.
      const D3DVECTOR side = Normalized(Cross(listener.vOrientTop, listener.vOrientFront));
      x = Dot(offset, side);
      z = Dot(offset, front);
    }
    const float length = std::sqrt(x * x + z * z);
    // Runs from -1 at the left to 1 at the right. A sound at the listener's own place, or directly
    // above, has no direction and is centred.
    const float pan = length > 0.0f ? x / length : 0.0f;
    // The factor is a quarter of pi, so pan -1..1 becomes an angle from 0 to a right angle.
    // Straight ahead, 1.414 * cos gives 1 on both sides; fully right, left falls to 0 and right is
    // capped at 1.
    const float angle = (pan + 1.0f) * 0.78539816f;
    left *= std::min(1.0f, 1.41421356f * std::cos(angle));
    right *= std::min(1.0f, 1.41421356f * std::sin(angle));
  } else if (voice.pan > 0) {
    // Panning right only weakens the left side, so the value is negated into an attenuation: pan
    // 600 halves the left.
    left *= DecibelGain(-voice.pan);
  } else if (voice.pan < 0) {
    right *= DecibelGain(voice.pan);
  }
  // Rounding can make the cosine slightly negative at the far right, which would invert the
  // signal.
  voice.gainLeft = std::max(0.0f, left);
  voice.gainRight = std::max(0.0f, right);
}

void SoundMixer::UpdateAllGains() {
  for (SoundVoice* voice : m_voices) {
    if (voice->flags & DSBCAPS_CTRL3D) UpdateGains(*voice);
  }
}

void SoundMixer::MixVoice(SoundVoice& voice, uint32_t frames) {
  const uint64_t end = static_cast<uint64_t>(voice.frames) << 32;
  uint32_t done = 0;
  while (voice.playing) {
    if (voice.position >= end) {
      if (!voice.looping) {
        // A finished sound is rewound, so the next Play starts from the beginning.
        voice.playing = false;
        voice.position = 0;
        break;
      }
      // The remainder keeps the overshoot past the end, fraction included, so a resampled loop
      // stays in time.
      voice.position %= end;
    }
    // Tested after the end check, so on return the position is back inside the data, as the cursor
    // methods expect.
    if (done == frames) break;
    // Division rounded up gives the outputs that start before the end: 4 frames left at a step of
    // 1.5 allow 3, at 0, 1.5 and 3.
    const uint64_t untilEnd = (end - voice.position + voice.step - 1) / voice.step;
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(untilEnd, frames - done));
    Dispatch(voice, m_accumulator.data() + 2 * done, count);
    done += count;
  }
}

void SoundMixer::Mix(int16_t* out, uint32_t frames) {
  std::lock_guard<std::mutex> guard(mutex);
  m_accumulator.assign(static_cast<size_t>(frames) * 2, 0.0f);
  for (SoundVoice* voice : m_voices) {
    if (voice->playing && !voice->lost && voice->frames > 0) MixVoice(*voice, frames);
  }
  // Without an output the voices have still advanced, so time passes for them.
  if (!out) return;
  for (size_t i = 0; i < m_accumulator.size(); ++i) {
    // Clamped after the sum, so loud voices may cancel each other first, and what remains too
    // large saturates instead of wrapping around.
    const float v = std::clamp(m_accumulator[i], -32768.0f, 32767.0f);
    out[i] = static_cast<int16_t>(std::lrint(v));
  }
}

}  // namespace platform
