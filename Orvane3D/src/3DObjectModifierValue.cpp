/*
 * Animates one value per object entry (scale, position, rotation, alpha or colour) by blending
 * between timed keys. Init hands the keys to InitKeys, which copies them, builds the position
 * table and rewinds the clock; LoadKeys fills the same key array from a stream instead. Each Apply
 * calls Advance, which moves the shared play clock and returns the two keys to blend with the
 * fraction between them. Because Apply moves the clock, it is meant to be called once per frame
 * and not as a plain getter.
 */
#include "Orvane3D/3DObjectModifierValue.h"

#include <cmath>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

// The value words of each key record, read and written one 4-byte number at a time.
bool ReadValue(CUtilsStream* s, ModifierKeyScale& k) { return s->Read(&k.fScale, 4, 1); }
// The three components are consecutive floats, so one call reads all 12 bytes.
bool ReadValue(CUtilsStream* s, ModifierKeyVector& k) { return s->Read(k.afValue, 4, 3); }
bool ReadValue(CUtilsStream* s, ModifierKeyAlpha& k) { return s->Read(&k.fAlpha, 4, 1); }
bool ReadValue(CUtilsStream* s, ModifierKeyColor& k) { return s->Read(&k.nColor, 4, 1); }
bool WriteValue(CUtilsStream* s, const ModifierKeyScale& k) { return s->Write(&k.fScale, 4, 1); }
bool WriteValue(CUtilsStream* s, const ModifierKeyVector& k) { return s->Write(k.afValue, 4, 3); }
bool WriteValue(CUtilsStream* s, const ModifierKeyAlpha& k) { return s->Write(&k.fAlpha, 4, 1); }
bool WriteValue(CUtilsStream* s, const ModifierKeyColor& k) { return s->Write(&k.nColor, 4, 1); }

// Bytes of one key in the stream: the duration and the value (the reserved word is not stored).
template <class Key>
constexpr u64 kStreamKeyBytes = sizeof(Key) - sizeof(u32);


// The fraction is not clamped here; f = 0 gives a.
f32 Lerp(f32 a, f32 b, f32 f) { return a + (b - a) * f; }

// Brings an angle difference into [-pi, pi] the short way round. Differences that stepping by
// 2 pi would take long to reduce (or could not change at all) use the remainder instead.
f32 WrapAngle(f32 a) {
  constexpr f32 kPi = 3.14159265f;
  constexpr f32 kTwoPi = 6.28318531f;
  // Written as a negated comparison so that NaN takes this branch too; NaN and infinities become
  // 0, which leaves the angle still. Below the limit the loops need about 32 steps at most.
  if (!(std::fabs(a) <= 64.0f * kPi)) return std::isfinite(a) ? std::remainder(a, kTwoPi) : 0.0f;
  while (a > kPi) a -= kTwoPi;
  while (a < -kPi) a += kTwoPi;
  return a;
}

}  // namespace

template <class Key>
f32 C3DObjectModifierKeys<Key>::GetKeyTime(u32 key) {
  // The pointer is tested as well because FreeKeys clears m_pKeys but not m_nKeyCount.
  return key < m_nKeyCount && m_pKeys ? m_pKeys[key].fDuration : 0.0f;
}

template <class Key>
void C3DObjectModifierKeys<Key>::FreeKeys() {
  // The key count is left to the caller, which must set it to match the next array or to 0.
  UTILS_FREE(m_pKeys);
  m_pKeys = nullptr;
}

template <class Key>
i32 C3DObjectModifierKeys<Key>::LoadKeys(CUtilsStream* stream, u32 count) {
  // Checked before allocating, so a damaged count cannot ask for more keys than the stream could
  // hold. A vector key takes 16 bytes there: the duration and three floats.
  if (static_cast<u64>(count) * kStreamKeyBytes < Key >> BytesLeft(stream)) return ERR_FAILED;
  auto* keys = static_cast<Key*>(UTILS_CALLOC(count, sizeof(Key)));
  if (!keys) return SetLastError(ERR_OUT_OF_MEMORY);
  for (u32 i = 0; i < count; ++i) {
    if (!stream->Read(&keys[i].fDuration, 4, 1) || !IsDuration(keys[i].fDuration) || !ReadValue(stream, keys[i])) {
      UTILS_FREE(keys);
      return ERR_FAILED;
    }
  }
  // The old keys are dropped only once every new one has been read, so a failed load keeps them.
  FreeKeys();
  m_pKeys = keys;
  m_nKeyCount = count;
  return ERR_OK;
}

template <class Key>
i32 C3DObjectModifierKeys<Key>::SaveKeys(CUtilsStream* stream) {
  for (u32 i = 0; i < m_nKeyCount; ++i) {
    if (!stream->Write(&m_pKeys[i].fDuration, 4, 1) || !WriteValue(stream, m_pKeys[i])) return ERR_FAILED;
  }
  return ERR_OK;
}

template <class Key>
i32 C3DObjectModifierKeys<Key>::InitKeys(C3DObject* target, u32 targetEntry, const Key* keys, u32 count, u32 capacity,
                                         f32 step) {
  if (!keys || count == 0) return ERR_FAILED;
  for (u32 i = 0; i < count; ++i) {
    // All durations are tested before anything changes, so rejected keys leave the modifier as it
    // was.
    if (!IsDuration(keys[i].fDuration)) return ERR_FAILED;
  }
  auto* copy = static_cast<Key*>(UTILS_CALLOC(count, sizeof(Key)));
  if (!copy) return SetLastError(ERR_OUT_OF_MEMORY);
  // The modifier owns this copy; the caller keeps its own array.
  for (u32 i = 0; i < count; ++i) copy[i] = keys[i];
  FreeKeys();
  m_pKeys = copy;
  // Keys and count must be in place before Create, which asks GetKeyTime for the durations while
  // it builds the position table.
  m_nKeyCount = count;
  if (Create(target, targetEntry, count, capacity, step) < 0) return ERR_FAILED;
  // Plays the whole table at normal speed: a last position of 0 stands for the end, and force
  // moves the clock to the first position.
  SetRange(0, 0, 0.0f, true);
  return ERR_OK;
}

// Needs at least one key, because the next key is found modulo the count; the last key blends
// towards key 0.
template <class Key>
f32 C3DObjectModifierKeys<Key>::Advance(const Key** current, const Key** next) {
  // GetFactor may move nCurrentKey, so the key is read only afterwards.
  const f32 f = GetFactor();
  // A stopped or finished clock returns before GetFactor checks its key number, hence the test
  // here.
  const u32 k = m_pState->nCurrentKey < m_nKeyCount ? m_pState->nCurrentKey : 0;
  *current = &m_pKeys[k];
  *next = &m_pKeys[(k + 1) % m_nKeyCount];
  return f;
}

// The template bodies live in this source file, so each key type must be instantiated here; a new
// one also needs its ReadValue and WriteValue.
template class C3DObjectModifierKeys<ModifierKeyScale>;
template class C3DObjectModifierKeys<ModifierKeyVector>;
template class C3DObjectModifierKeys<ModifierKeyAlpha>;
template class C3DObjectModifierKeys<ModifierKeyColor>;

// ---- Scale ---------------------------------------------------------------------------------

i32 C3DObjectModifierScale::Init(C3DObject* target, u32 targetEntry, ModifierKeyScale* keys, u32 count, u32 capacity,
                                 f32 step) {
  // A first scale of 0 has no inverse: the keys then stay as given rather than become
  // infinities.
  if (keys && count && keys[0].fScale != 0.0f) {
    // Scales become relative to the first key, in the caller's own array: 2, 3, 4 turn into 1,
    // 1.5, 2.
    const f32 inverse = 1.0f / keys[0].fScale;
    for (u32 i = 1; i < count; ++i) keys[i].fScale *= inverse;
    keys[0].fScale = 1.0f;
  }
  return InitKeys(target, targetEntry, keys, count, capacity, step);
}

f32 C3DObjectModifierScale::Apply() {
  // Without keys the result is the neutral scale, and the clock is not touched.
  if (!m_nKeyCount) return 1.0f;
  const ModifierKeyScale *k, *n;
  const f32 f = Advance(&k, &n);
  return Lerp(k->fScale, n->fScale, f);
}

// ---- Position ------------------------------------------------------------------------------

i32 C3DObjectModifierPosition::Init(C3DObject* target, u32 targetEntry, ModifierKeyVector* keys, u32 count,
                                    u32 capacity, f32 step) {
  if (keys && count) {
    // Positions become offsets from the first key, in the caller's array: x values 5 and 8 turn
    // into 0 and 3. Key 0 is cleared last because the others still need it.
    for (u32 i = 1; i < count; ++i) {
      for (u32 c = 0; c < 3; ++c) keys[i].afValue[c] -= keys[0].afValue[c];
    }
    for (u32 c = 0; c < 3; ++c) keys[0].afValue[c] = 0.0f;
  }
  return InitKeys(target, targetEntry, keys, count, capacity, step);
}

f32* C3DObjectModifierPosition::Apply(f32* out) {
  if (!m_nKeyCount) {
    out[0] = out[1] = out[2] = 0.0f;
    return out;
  }
  const ModifierKeyVector *k, *n;
  const f32 f = Advance(&k, &n);
  for (u32 c = 0; c < 3; ++c) out[c] = Lerp(k->afValue[c], n->afValue[c], f);
  return out;
}

// ---- Rotation ------------------------------------------------------------------------------

i32 C3DObjectModifierRotation::Init(C3DObject* target, u32 targetEntry, const ModifierKeyVector* keys, u32 count,
                                    u32 capacity, f32 step) {
  // Unlike scales and positions, the angles are stored as given and not made relative to the first
  // key.
  return InitKeys(target, targetEntry, keys, count, capacity, step);
}

f32* C3DObjectModifierRotation::Apply(f32* out) {
  if (!m_nKeyCount) {
    out[0] = out[1] = out[2] = 0.0f;
    return out;
  }
  const ModifierKeyVector *k, *n;
  const f32 f = Advance(&k, &n);
  // Turns the short way: from 3.0 to -3.0 the difference -6.0 wraps to about 0.283, so halfway
  // gives about 3.142. The result itself is not wrapped and may pass pi.
  for (u32 c = 0; c < 3; ++c) out[c] = k->afValue[c] + WrapAngle(n->afValue[c] - k->afValue[c]) * f;
  return out;
}

// ---- Alpha ---------------------------------------------------------------------------------

i32 C3DObjectModifierDirectAlpha::Init(C3DObject* target, u32 targetEntry, const ModifierKeyAlpha* keys, u32 count,
                                       u32 capacity, f32 step) {
  return InitKeys(target, targetEntry, keys, count, capacity, step);
}

u32 C3DObjectModifierDirectAlpha::Apply() {
  if (!m_nKeyCount) return 255;
  const ModifierKeyAlpha *k, *n;
  const f32 f = Advance(&k, &n);
  // Alphas outside 0..1 in the keys still give a byte.
  const i32 alpha = TruncateToI32(Lerp(k->fAlpha, n->fAlpha, f) * 255.0f);
  // An alpha of 1.5 gives 382.5 before the clamp and ends as 255.
  return static_cast<u32>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
}

// ---- Colour --------------------------------------------------------------------------------

i32 C3DObjectModifierDirectColor::Init(C3DObject* target, u32 targetEntry, const ModifierKeyColor* keys, u32 count,
                                       u32 capacity, f32 step) {
  return InitKeys(target, targetEntry, keys, count, capacity, step);
}

u32 C3DObjectModifierDirectColor::Apply() {
  if (!m_nKeyCount) return 0xFFFFFFFF;
  const ModifierKeyColor *k, *n;
  const f32 f = Advance(&k, &n);
  u32 color = 0;
  // Each byte is blended on its own, so nothing carries into its neighbour and the channel order
  // does not matter.
  for (u32 shift = 0; shift < 32; shift += 8) {
    const i32 a = static_cast<i32>((k->nColor >> shift) & 0xFF);
    const i32 b = static_cast<i32>((n->nColor >> shift) & 0xFF);
    // The bytes are signed here because b - a may be negative: 32 to 16 at f = 0.5 gives 24.
    const i32 byte = TruncateToI32(static_cast<f32>(a) + static_cast<f32>(b - a) * f);
    color |= (static_cast<u32>(byte) & 0xFF) << shift;
  }
  return color;
}
