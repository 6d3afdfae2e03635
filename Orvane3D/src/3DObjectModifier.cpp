#include "Orvane3D/3DObjectModifier.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Orvane3D/3DObjectModifierValue.h"
#include "Orvane3D/3DObjectModifierVertex.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

C3DObjectModifier::C3DObjectModifier(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos), m_state{} {
  m_state.nMode = MODIFIER_MODE_LOOP;
  m_state.fSpeed = 1.0f;
  m_pState = &m_state;
}

C3DObjectModifier* C3DObjectModifier::CreateFromKind(u32 kind, CSharedInfos* sharedInfos) {
  switch (kind) {
    case MODIFIER_SCALE:
      return new (std::nothrow) C3DObjectModifierScale(sharedInfos);
    case MODIFIER_POSITION:
      return new (std::nothrow) C3DObjectModifierPosition(sharedInfos);
    case MODIFIER_ROTATION:
      return new (std::nothrow) C3DObjectModifierRotation(sharedInfos);
    case MODIFIER_DIRECT_ALPHA:
      return new (std::nothrow) C3DObjectModifierDirectAlpha(sharedInfos);
    case MODIFIER_DIRECT_COLOR:
      return new (std::nothrow) C3DObjectModifierDirectColor(sharedInfos);
    case MODIFIER_VERTEX_POSITION:
      return new (std::nothrow) C3DObjectModifierVertexPosition(sharedInfos);
    case MODIFIER_VERTEX_TEXTURE:
      return new (std::nothrow) C3DObjectModifierVertexTexture(sharedInfos);
    default:
      return nullptr;
  }
}

i32 C3DObjectModifier::SetLastError(i32 code) {
  if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(code);
  return code;
}

u64 C3DObjectModifier::BytesLeft(CUtilsStream* stream) { return stream->GetBytesLeft(); }

bool C3DObjectModifier::IsDuration(f32 value) { return std::isfinite(value) && value >= 0.0f; }

// ---- Position table ------------------------------------------------------------------------

namespace {

// Calls add(key, time) for every position of the table Create builds. A step that no longer
// moves the running sum (too small beside the duration) ends the key's pieces, so the walk
// always ends. Stops early (false) once more than `limit` positions were given.
template <class Add>
bool WalkPositions(C3DObjectModifier* modifier, u32 keyCount, f32 step, u64 limit, Add add) {
  u64 count = 0;
  for (u32 key = 0; key < keyCount; ++key) {
    if (++count > limit) return false;
    add(key, 0.0f);
    const f32 d = modifier->GetKeyTime(key);
    if (key + 1 == keyCount || !(step > 0.0f) || !(d > step)) continue;
    for (f32 s = step; s < d; s += step) {
      if (++count > limit) return false;
      add(key, s);
      if (s + step == s) break;
    }
  }
  return true;
}

}  // namespace

i32 C3DObjectModifier::Create(C3DObject* target, u32 targetEntry, u32 keyCount, u32 capacity, f32 step) {
  (void)capacity;  // the table is counted exactly, so no caller's estimate can be overrun
  m_pTarget = target;
  m_nTargetEntry = targetEntry;
  m_nKeyCount = keyCount;
  m_fStep = step;
  UTILS_FREE(m_pPositions);
  m_pPositions = nullptr;
  m_nPositionCount = 0;
  OnClockPlaced();

  u32 count = 0;
  if (!WalkPositions(this, keyCount, step, MODIFIER_POSITION_MAX, [&](u32, f32) { ++count; })) {
    return SetLastError(ERR_OUT_OF_MEMORY);
  }
  if (count == 0) return ERR_OK;
  auto* positions = static_cast<ModifierPosition*>(UTILS_CALLOC(count, sizeof(ModifierPosition)));
  if (!positions) return SetLastError(ERR_OUT_OF_MEMORY);
  u32 n = 0;
  WalkPositions(this, keyCount, step, count, [&](u32 key, f32 time) { positions[n++] = {key, time}; });
  m_pPositions = positions;
  m_nPositionCount = count;
  return ERR_OK;
}

i32 C3DObjectModifier::Release() {
  UTILS_FREE(m_pPositions);
  m_pPositions = nullptr;
  m_nPositionCount = 0;
  FreeKeys();
  m_nKeyCount = 0;
  OnClockPlaced();
  return ERR_OK;
}

// ---- Clock ---------------------------------------------------------------------------------

void C3DObjectModifier::MoveToPosition(u32 position) {
  if (position >= m_nPositionCount) return;
  m_pState->nCurrentKey = m_pPositions[position].nKey;
  m_pState->fTime = m_pPositions[position].fTime;
}

void C3DObjectModifier::JumpToLoopStart(f32 endTime) {
  ModifierPlayState& s = *m_pState;
  if (s.nLoopStart < m_nPositionCount) {
    const ModifierPosition& start = m_pPositions[s.nLoopStart];
    s.nCurrentKey = start.nKey;
    const f32 time = s.fTime - endTime + start.fTime;
    // Times near the float limit could add up to an infinity: the loop then starts afresh.
    s.fTime = std::isfinite(time) ? time : start.fTime;
  } else {
    s.nCurrentKey = 0;
    s.fTime -= endTime;
  }
}

// Walks one lap of the keys (from the current key back to it) and then takes away as many whole
// laps as leave every step of the last one possible: a lap starting at time t passes when t is
// above `need`, the largest time one of its steps asked for. false when no lap comes back to the
// key or the lap does not make the time smaller. The walk of GetFactor goes on from there.
template <class NextKey>
bool C3DObjectModifier::SkipLaps(NextKey& nextKey, const f32* d, f32 endTime) {
  ModifierPlayState& s = *m_pState;
  const u32 key = s.nCurrentKey;
  const f64 start = s.fTime;
  f64 need = 0.0;
  for (u32 n = 0; n <= m_nKeyCount; ++n) {
    if (!(*d < s.fTime)) return true;  // the walk ends inside this lap
    need = std::max(need, start - s.fTime + *d);
    f32 jumpedAt = -1.0f;
    if (!nextKey(&jumpedAt)) return true;
    if (jumpedAt >= 0.0f) need = std::max(need, start - jumpedAt + endTime);
    if (s.nCurrentKey != key) continue;
    const f64 lap = start - s.fTime;
    if (!(lap > 0.0) || !std::isfinite(lap)) return false;
    const f64 laps = std::floor((s.fTime - need) / lap);
    if (laps >= 1.0) s.fTime = static_cast<f32>(s.fTime - laps * lap);
    return true;
  }
  return false;
}

f32 C3DObjectModifier::GetFactor() {
  ModifierPlayState& s = *m_pState;
  if (s.nMode == MODIFIER_MODE_STOPPED || s.bFinished) {
    s.bFinished = 1;
    return 0.0f;
  }
  if (m_nKeyCount == 0) return 0.0f;

  u32 endKey = m_nKeyCount;
  f32 endTime = 0.0f;
  if (s.nRangeEnd < m_nPositionCount) {
    endKey = m_pPositions[s.nRangeEnd].nKey;
    endTime = m_pPositions[s.nRangeEnd].fTime;
  }
  const u32 keyBefore = s.nCurrentKey;
  const f32 timeBefore = s.fTime;
  if (s.nCurrentKey >= m_nKeyCount) {
    s.nCurrentKey = 0;
    s.fTime = 0.0f;
  }
  const f64 advanced = s.fTime + m_pSharedInfos->m_dFrameFactor * s.fSpeed;
  if (std::isfinite(static_cast<f32>(advanced))) s.fTime = static_cast<f32>(advanced);

  if (s.nCurrentKey == endKey && s.fTime > endTime && s.nMode != MODIFIER_MODE_ONCE) JumpToLoopStart(endTime);
  f32 d = GetKeyTime(s.nCurrentKey);
  // One key used up: the next one starts (the loop start, past the range end). false when a
  // single play ends there. *jumpedAt gets the time seen at the range end when the clock jumped.
  auto nextKey = [&](f32* jumpedAt) {
    s.fTime -= d;
    if (s.nMode == MODIFIER_MODE_ONCE && s.nCurrentKey + 1 == endKey) {
      s.bFinished = 1;
      return false;
    }
    s.nCurrentKey = (s.nCurrentKey + 1) % m_nKeyCount;
    if (s.nCurrentKey == endKey && s.fTime > endTime) {
      *jumpedAt = s.fTime;
      JumpToLoopStart(endTime);
    }
    d = GetKeyTime(s.nCurrentKey);
    return true;
  };
  // A walk that stops making the time smaller cannot end: keys of duration 0 all the way, or
  // a time too large for the durations to change it. Within one lap of the keys (at most the
  // key count and a jump) a walk that can end always reaches a new lowest time.
  f32 lowest = s.fTime;
  u32 stalled = 0;
  // Keys far shorter than the time would take a step per key for every lap: past the budget,
  // whole laps are taken at once, so a call costs O(keys) whatever the durations.
  const u64 budget = MODIFIER_WALK_LAPS * (u64{m_nKeyCount} + 1);
  u64 steps = 0;
  bool lapsSkipped = false;
  while (d < s.fTime) {
    if (++steps > budget) {
      if (lapsSkipped || !SkipLaps(nextKey, &d, endTime)) {
        s.nCurrentKey = keyBefore;
        s.fTime = timeBefore;
        return 0.0f;
      }
      if (s.bFinished) return 0.0f;
      lapsSkipped = true;
      steps = 0;
      lowest = s.fTime;
      stalled = 0;
      continue;
    }
    f32 jumpedAt = 0.0f;
    if (!nextKey(&jumpedAt)) return 0.0f;
    if (s.fTime < lowest) {
      lowest = s.fTime;
      stalled = 0;
    } else if (++stalled > 2 * m_nKeyCount + 2) {
      s.nCurrentKey = keyBefore;
      s.fTime = timeBefore;
      return 0.0f;
    }
  }
  return d > 0.0f ? s.fTime / d : 0.0f;
}

u32 C3DObjectModifier::SetRange(u32 first, u32 last, f32 seconds, bool force) {
  ModifierPlayState& s = *m_pState;
  const u32 count = m_nPositionCount;
  const u32 start = first < count ? first : 0;
  const u32 end = (last == 0 || last >= count || last <= start) ? count : last;
  if (force || s.nLoopStart != start || s.nRangeEnd != end) MoveToPosition(start);
  s.bApplied = 0;
  s.nLoopStart = start;
  s.nRangeEnd = end;
  s.fSpeed = 1.0f;
  if (seconds > 0.0f) {
    const f32 speed = static_cast<f32>(end - start) * m_fStep / (seconds * 30.0f);
    // A duration too short to give a number plays at the normal speed.
    if (std::isfinite(speed)) s.fSpeed = speed;
  }
  s.bFinished = 0;
  OnClockPlaced();
  return count;
}

void C3DObjectModifier::Start(u32 mode, bool rewind) {
  ModifierPlayState& s = *m_pState;
  s.nMode = mode;
  s.bApplied = 0;
  if (rewind && m_nPositionCount) MoveToPosition(0);
  s.bFinished = 0;
  OnClockPlaced();
}

void C3DObjectModifier::SetReverse(bool reverse) { m_pState->bReverse = reverse ? 1 : 0; }

void C3DObjectModifier::SetTime(f32 fraction) {
  ModifierPlayState& s = *m_pState;
  if (m_nKeyCount == 0) return;
  OnClockPlaced();
  if (fraction == 0.0f) {
    constexpr f64 kUnit = 1.0 / 4294967296.0;
    const u32 r = UtilsRandom(m_pSharedInfos);
    const u32 r2 = UtilsRandom(m_pSharedInfos);
    u32 key = static_cast<u32>(r * kUnit * m_nKeyCount);
    if (key >= m_nKeyCount) key = m_nKeyCount - 1;
    s.nCurrentKey = key;
    s.fTime = static_cast<f32>(r2 * kUnit * GetKeyTime(key));
    return;
  }
  f32 total = 0.0f;
  for (u32 k = 0; k < m_nKeyCount; ++k) total += GetKeyTime(k);
  f32 target = fraction * total;
  for (u32 k = 0; k < m_nKeyCount; ++k) {
    const f32 d = GetKeyTime(k);
    if (d > target) {
      s.nCurrentKey = k;
      s.fTime = target;
      return;
    }
    target -= d;
  }
}

bool C3DObjectModifier::IsFinished() { return m_pState->bFinished != 0; }

f32 C3DObjectModifier::GetKeyTime(u32) { return 0.0f; }

// ---- Streams -------------------------------------------------------------------------------

i32 C3DObjectModifier::LoadKeys(CUtilsStream*, u32) { return ERR_FAILED; }

i32 C3DObjectModifier::SaveKeys(CUtilsStream*) { return ERR_FAILED; }

i32 C3DObjectModifier::Load(CUtilsStream* stream, u32 keyCount) {
  if (!stream) return ERR_FAILED;
  u32 version = 0, targetEntry = 0, count = 0;
  f32 step = 0.0f;
  if (!stream->Read(&version, 4, 1) || version != MODIFIER_STREAM_VERSION || keyCount == 0) return ERR_FAILED;
  if (!stream->Read(&targetEntry, 4, 1) || !stream->Read(&step, 4, 1) || !stream->Read(&count, 4, 1)) {
    return ERR_FAILED;
  }
  if (!IsDuration(step) || count == 0 || static_cast<u64>(count) * 8 > BytesLeft(stream)) return ERR_FAILED;

  auto* positions = static_cast<ModifierPosition*>(UTILS_CALLOC(count, sizeof(ModifierPosition)));
  if (!positions) return SetLastError(ERR_OUT_OF_MEMORY);
  for (u32 i = 0; i < count; ++i) {
    ModifierPosition& p = positions[i];
    if (!stream->Read(&p.nKey, 4, 1) || !stream->Read(&p.fTime, 4, 1) || p.nKey >= keyCount || !IsDuration(p.fTime)) {
      UTILS_FREE(positions);
      return ERR_FAILED;
    }
  }
  const i32 keys = LoadKeys(stream, keyCount);
  if (keys < 0) {
    UTILS_FREE(positions);
    return keys;
  }
  UTILS_FREE(m_pPositions);
  m_pPositions = positions;
  m_nPositionCount = count;
  m_nTargetEntry = targetEntry;
  m_fStep = step;
  SetRange(0, 0, 0.0f, true);
  return ERR_OK;
}

i32 C3DObjectModifier::Save(CUtilsStream* stream) {
  if (!stream || m_nKeyCount == 0 || m_nPositionCount == 0) return ERR_FAILED;
  const u32 version = MODIFIER_STREAM_VERSION;
  bool ok = stream->Write(&m_nKeyCount, 4, 1) && stream->Write(&version, 4, 1) &&
            stream->Write(&m_nTargetEntry, 4, 1) && stream->Write(&m_fStep, 4, 1) &&
            stream->Write(&m_nPositionCount, 4, 1);
  for (u32 i = 0; ok && i < m_nPositionCount; ++i) {
    ok = stream->Write(&m_pPositions[i].nKey, 4, 1) && stream->Write(&m_pPositions[i].fTime, 4, 1);
  }
  if (!ok) return ERR_FAILED;
  return SaveKeys(stream) < 0 ? ERR_FAILED : ERR_OK;
}

i32 C3DObjectModifier::LoadState(CUtilsStream* stream) {
  if (!stream) return ERR_FAILED;
  ModifierPlayState s{};
  f32 step = 0.0f;
  u8 applied = 0, reverse = 0, finished = 0;
  const bool read = stream->Read(&s.nMode, 4, 1) && stream->Read(&applied, 1, 1) && stream->Read(&reverse, 1, 1) &&
                    stream->Read(&step, 4, 1) && stream->Read(&s.fSpeed, 4, 1) && stream->Read(&s.nLoopStart, 4, 1) &&
                    stream->Read(&s.nRangeEnd, 4, 1) && stream->Read(&s.nCurrentKey, 4, 1) &&
                    stream->Read(&s.fTime, 4, 1) && stream->Read(&finished, 1, 1);
  if (!read) return ERR_FAILED;
  // A damaged save must not point the clock outside the tables.
  const bool inTables = (s.nLoopStart < m_nPositionCount || s.nLoopStart == 0) && s.nRangeEnd <= m_nPositionCount &&
                        (s.nCurrentKey < m_nKeyCount || s.nCurrentKey == 0);
  if (!inTables || !IsDuration(step) || !std::isfinite(s.fSpeed) || !std::isfinite(s.fTime)) return ERR_FAILED;
  s.bApplied = applied != 0;
  s.bReverse = reverse != 0;
  s.bFinished = finished != 0;
  *m_pState = s;
  m_fStep = step;
  OnClockPlaced();
  return ERR_OK;
}

i32 C3DObjectModifier::SaveState(CUtilsStream* stream, u32) {
  if (!stream) return ERR_FAILED;
  const ModifierPlayState& s = *m_pState;
  const bool ok = stream->Write(&s.nMode, 4, 1) && stream->Write(&s.bApplied, 1, 1) &&
                  stream->Write(&s.bReverse, 1, 1) && stream->Write(&m_fStep, 4, 1) && stream->Write(&s.fSpeed, 4, 1) &&
                  stream->Write(&s.nLoopStart, 4, 1) && stream->Write(&s.nRangeEnd, 4, 1) &&
                  stream->Write(&s.nCurrentKey, 4, 1) && stream->Write(&s.fTime, 4, 1) &&
                  stream->Write(&s.bFinished, 1, 1);
  return ok ? ERR_OK : ERR_FAILED;
}
