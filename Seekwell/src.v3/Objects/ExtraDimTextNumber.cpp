// CExtraDimTextNumber: a counting number.
#include "Objects/ExtraDimTextNumber.h"

#include <cmath>

#include "Orvane3D/EaseCurve.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

// The number is printed as signed, so 0xFFFFFFFF shows as "-1". The longest result, "-2147483648",
// has 11 characters and fits the buffer with its terminator.
i32 CExtraDimTextNumber::LayoutNumber(u32 number, u32 alignment, u32 flags, u32 value, u32 mode, CLumenFont* font,
                                      const f32* size, f32* rect, const ElementInfo* element, f32* extent) {
  wchar text[16];
  UtilsSprintf(text, 16, u"%d", static_cast<i32>(number));
  return Layout(text, alignment, flags, value, mode, font, size, rect, element, extent);
}

i32 CExtraDimTextNumber::SetValue(u32 value, f32 seconds, u32 alignment, u32 flags, u32 value2, u32 mode,
                                  CLumenFont* font, const f32* size, f32* rect, const ElementInfo* element,
                                  f32* extent) {
  // The base version on purpose: this class's own Release would reset m_nTarget, which is still
  // needed below as the start of the count.
  CExtraDimTextBase::Release();
  const i32 result = LayoutNumber(value, alignment, flags, value2, mode, font, size, rect, element, extent);
  // The difference of two numbers wraps like the numbers themselves.
  m_nDelta = seconds != 0.0f ? static_cast<i32>(value - m_nTarget) : 0;
  // Must follow the difference above: going from 100 to 150 gives a delta of 50, and 0 if the
  // target were stored first.
  m_nTarget = value;
  m_nShown = 0xFFFFFFFF;
  m_bDirty = 0;
  // Counted at 30 frame units per second: 2 seconds make 60. Zero seconds leave Update with
  // nothing to do.
  m_fFrames = m_fRemaining = seconds * 30.0f;
  return result;
}

// Lays out m_nShown, the number Update last reached, in place of the old line. The base Release
// keeps the count running.
i32 CExtraDimTextNumber::Refresh(u32 alignment, u32 flags, u32 value, u32 mode, CLumenFont* font, const f32* size,
                                 f32* rect, const ElementInfo* element, f32* extent) {
  m_bDirty = 0;
  CExtraDimTextBase::Release();
  return LayoutNumber(m_nShown, alignment, flags, value, mode, font, size, rect, element, extent);
}

void CExtraDimTextNumber::Update() {
  if (!(m_fRemaining > 0.0f)) return;
  m_fRemaining -= static_cast<f32>(m_pSharedInfos ? m_pSharedInfos->m_dFrameFactor : 0.0);
  // Past the end the target is set directly, so the count finishes on the exact number.
  if (m_fRemaining < 0.0f) {
    m_fRemaining = 0.0f;
    m_nShown = m_nTarget;
    m_bDirty = 1;
    return;
  }
  f32 e = outExpo(m_fRemaining / m_fFrames);
  if (!(e <= 1.0f)) e = 1.0f;  // also an endless count (NaN): it shows where it starts
  // e lies within 0..1: the step stays within the count's range.
  const f32 step = std::trunc(e * static_cast<f32>(m_nDelta));
  // Subtracts what is still to go: target 150, delta 50 and e 0.5 show 125. Going down from 150 to
  // 100, the step is -25 and also gives 125; the cast through i64 lets a negative step wrap
  // correctly in u32.
  const u32 shown = m_nTarget - static_cast<u32>(static_cast<i64>(step));
  // Marks the text for a new layout only when the whole number has changed, not at every frame.
  if (shown != m_nShown) {
    m_nShown = shown;
    m_bDirty = 1;
  }
}

i32 CExtraDimTextNumber::Release() {
  CExtraDimTextBase::Release();
  m_nTarget = 0xFFFFFFFF;
  m_nDelta = 0;
  m_nShown = 0xFFFFFFFF;
  // No remaining time makes Update return at once.
  m_fFrames = m_fRemaining = 0.0f;
  m_bDirty = 0;
  return 0;
}

i32 CExtraDimTextNumber::SaveToStream(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  (void)tree;
  // The target follows the lines; a running count is not saved.
  if (WriteLines(chunk) < 0) return ERR_FAILED;
  u8 bytes[4] = {static_cast<u8>(m_nTarget), static_cast<u8>(m_nTarget >> 8), static_cast<u8>(m_nTarget >> 16),
                 static_cast<u8>(m_nTarget >> 24)};
  return chunk->Write(bytes, 1, 4) ? 0 : ERR_FAILED;
}

i32 CExtraDimTextNumber::LoadFromStream(CUtilsStreamChunk* chunk) {
  CExtraDimTextBase loaded(m_pSharedInfos);
  if (const i32 read = ReadLines(chunk, &loaded); read < 0) return read;
  u8 bytes[4];
  if (!chunk->Read(bytes, 1, 4)) return ERR_FAILED;
  // Waits until the lines and the target have both been read, so a short record changes nothing.
  // It must come before TakeLines and the assignment, since it frees lines and resets the target.
  Release();
  TakeLines(&loaded);
  m_nTarget = UtilsReadU32(bytes);
  return 0;
}
