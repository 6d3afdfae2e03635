// The five modifier kinds that return a value for the caller to apply: scale, position,
// rotation, alpha and colour. Each interpolates linearly between the current key k and the
// next one n = (k + 1) modulo the key count, by the factor of GetFactor (called once per Apply).
//
// Kind part of the stream, per key: f32 duration, then the value: scale, alpha: one f32;
// colour: one u32; position, rotation: three f32 (x, y, z). The reserved word of the keys in
// memory is not stored.
#pragma once

#include "Orvane3D/3DObjectModifier.h"

struct ModifierKeyScale {
  u32 nReserved;
  f32 fDuration;
  f32 fScale;  // uniform scale
};

// Position (x, y, z) or rotation angles in radians.
struct ModifierKeyVector {
  u32 nReserved;
  f32 fDuration;
  f32 afValue[3];
};

struct ModifierKeyAlpha {
  u32 nReserved;
  f32 fDuration;
  f32 fAlpha;  // 0 to 1
};

struct ModifierKeyColor {
  u32 nReserved;
  f32 fDuration;
  u32 nColor;  // 0xAARRGGBB
};

// The keys of a value kind: an owned array of m_nKeyCount records (UtilsAlloc).
template <class Key>
class C3DObjectModifierKeys : public C3DObjectModifier {
 public:
  using C3DObjectModifier::C3DObjectModifier;

  // The key's duration; 0 for a key out of range.
  f32 GetKeyTime(u32 key) override;

  Key* m_pKeys = nullptr;

 protected:
  i32 LoadKeys(CUtilsStream* stream, u32 count) override;
  i32 SaveKeys(CUtilsStream* stream) override;
  void FreeKeys() override;
  // Copies count keys (durations checked), then Create and SetRange(0, 0, 0, true): the shared
  // end of every Init. 0; ERR_FAILED for no key, a bad duration or a failed Create;
  // ERR_OUT_OF_MEMORY (also in m_nLastError) when the copy cannot be allocated.
  i32 InitKeys(C3DObject* target, u32 targetEntry, const Key* keys, u32 count, u32 capacity, f32 step);
  // The current key after one GetFactor, the next one and the factor.
  f32 Advance(const Key** current, const Key** next);
};

class C3DObjectModifierScale : public C3DObjectModifierKeys<ModifierKeyScale> {
 public:
  using C3DObjectModifierKeys::C3DObjectModifierKeys;
  // 15: the caller's keys become relative to the first: every later scale is divided by the
  // first one (when it is not 0) and the first becomes 1 (the caller's array is changed), then
  // they are copied. Codes as InitKeys.
  i32 Init(C3DObject* target, u32 targetEntry, ModifierKeyScale* keys, u32 count, u32 capacity, f32 step);
  // 16: scale(k) + (scale(n) - scale(k)) x factor; 1 with no key.
  f32 Apply();
};

class C3DObjectModifierPosition : public C3DObjectModifierKeys<ModifierKeyVector> {
 public:
  using C3DObjectModifierKeys::C3DObjectModifierKeys;
  // 15: the first key's x, y, z are subtracted from every later key's and the first becomes
  // (0, 0, 0) (the caller's array is changed), then the keys are copied. Codes as InitKeys.
  i32 Init(C3DObject* target, u32 targetEntry, ModifierKeyVector* keys, u32 count, u32 capacity, f32 step);
  // 16: out[c] = c(k) + (c(n) - c(k)) x factor for x, y, z; returns out. (0, 0, 0) with no key.
  f32* Apply(f32* out);
};

class C3DObjectModifierRotation : public C3DObjectModifierKeys<ModifierKeyVector> {
 public:
  using C3DObjectModifierKeys::C3DObjectModifierKeys;
  // 15: copies the keys unchanged. Codes as InitKeys.
  i32 Init(C3DObject* target, u32 targetEntry, const ModifierKeyVector* keys, u32 count, u32 capacity, f32 step);
  // 16: for each angle the difference a(n) - a(k) is brought into [-pi, pi] (the short way
  // round), then out = a(k) + difference x factor; returns out. (0, 0, 0) with no key.
  f32* Apply(f32* out);
};

class C3DObjectModifierDirectAlpha : public C3DObjectModifierKeys<ModifierKeyAlpha> {
 public:
  using C3DObjectModifierKeys::C3DObjectModifierKeys;
  // 15: copies the keys unchanged. Codes as InitKeys.
  i32 Init(C3DObject* target, u32 targetEntry, const ModifierKeyAlpha* keys, u32 count, u32 capacity, f32 step);
  // 16: the integer part of (alpha(k) + (alpha(n) - alpha(k)) x factor) x 255, kept within
  // 0..255; 255 with no key.
  u32 Apply();
};

class C3DObjectModifierDirectColor : public C3DObjectModifierKeys<ModifierKeyColor> {
 public:
  using C3DObjectModifierKeys::C3DObjectModifierKeys;
  // 15: copies the keys unchanged. Codes as InitKeys.
  i32 Init(C3DObject* target, u32 targetEntry, const ModifierKeyColor* keys, u32 count, u32 capacity, f32 step);
  // 16: each byte (alpha, red, green, blue): the integer part of c(k) + (c(n) - c(k)) x factor
  // with the difference signed, modulo 256; returns the colour. 0xFFFFFFFF with no key.
  u32 Apply();
};
