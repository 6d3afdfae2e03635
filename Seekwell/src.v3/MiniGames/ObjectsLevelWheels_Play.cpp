// CObjectsLevelWheels: presses, drags, click steps, the step animation, the win test and the
// drawing of the wheels.
#include <cmath>

#include "Managers/SurroundManager.h"
#include "MiniGames/ObjectsLevelWheels.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "World/SharedInfosEx.h"

namespace {

// Step time per 1/30 s frame unit: a click step lasts about 0.22 s.
constexpr f64 kStepRate = 0.15;
constexpr f32 kRadiansPerDegree = 0.017453292f;

}  // namespace

// ---- Angles ----

f32 CObjectsLevelWheels::WrapAngle(f32 angle, u32 steps) {
  // A wheel of no steps has no turn to wrap into, and the bare 0 also keeps NaN and infinity out
  // of the saved angles, where ValidState would refuse them.
  if (!std::isfinite(angle) || steps == 0) return 0.0f;
  const f32 turn = static_cast<f32>(steps);
  // One added or taken turn covers ordinary moves: with 12 steps, -1 becomes 11 and 12 becomes 0.
  if (angle < 0.0f) {
    angle += turn;
  } else if (angle >= turn) {
    angle -= turn;
  }
  // More than a turn away (a long drag in one move), or a rounding onto the turn itself.
  if (angle < 0.0f || angle >= turn) {
    // With 12 steps, 30 arrives here as 18 and leaves as 6; -30 arrives as -18, fmod gives -6 and
    // the added turn 6. A tiny negative remainder can round up to the full turn when the turn is
    // added, so the last test brings that to 0.
    angle = std::fmod(angle, turn);
    if (angle < 0.0f) angle += turn;
    if (angle >= turn) angle = 0.0f;
  }
  return angle;
}

f32 CObjectsLevelWheels::SnapAngle(f32 angle, u32 steps) const {
  const u32 s = SnapStep();
  // With a snap step of 4, angle 7 has n = 1 and up = 8; the gap 1 is below 2, so it goes to 8.
  // Angle 6 has a gap of exactly 2 and goes down to 4. On a 12-step wheel, 11 goes up to 12, which
  // WrapAngle turns into 0.
  const f32 n = std::trunc(angle / static_cast<f32>(s));
  const f32 up = (n + 1.0f) * static_cast<f32>(s);
  // s div 2 in whole numbers: a snap step of 1 always rounds down.
  const f32 snapped = up - angle < static_cast<f32>(s / 2) ? up : n * static_cast<f32>(s);
  return WrapAngle(snapped, steps);
}

// Reads only the angles, which StepWheel sets to their final values at once, so the answer does
// not depend on how far an animation has run.
bool CObjectsLevelWheels::IsSolved() const {
  for (u32 i = 0; i < m_wheels.size(); ++i) {
    const f32 angle = m_wheels[i].m_fAngle;
    if (!m_bDragMode) {
      if (angle != 0.0f) return false;
      continue;
    }
    // The margin counts on both sides of 0: with 12 steps and a margin of 1, angles 0 to 1 and 11
    // to 12 pass. The negated test makes a NaN angle count as unsolved.
    const f32 margin = static_cast<f32>(m_margins[i]);
    if (!(angle <= margin || angle >= static_cast<f32>(m_steps[i]) - margin)) return false;
  }
  return true;
}

// ---- Pointer ----

void CObjectsLevelWheels::LocalPoint(f32 x, f32 y, f32* lx, f32* ly) {
  vec3 local;
  // The play item index is cast without a check, so -1 would become a huge index; callers test
  // Playable first.
  ScreenToElementLocal(&local, x, y, 0.0f, static_cast<u32>(m_nGamePlayElement));
  *lx = local.x;
  *ly = local.y;
}

bool CObjectsLevelWheels::OtherItemUnder(f32 x, f32 y) {
  PickRecord pick{m_nIndex, 0, -1, 0.0f, 0.0f, 0.0f};
  // A return of 0 is taken as a hit. When nothing is picked the result is false, so the wheels
  // still get the pointer.
  return PickElement(x, y, &pick, 0.0f, -1, nullptr, nullptr) == 0 &&
         pick.m_nElement != static_cast<u32>(m_nGamePlayElement);
}

bool CObjectsLevelWheels::Turning() const {
  for (const WheelRecord& w : m_wheels) {
    if (w.m_bTurningForward || w.m_bTurningBackward) return true;
  }
  return false;
}

void CObjectsLevelWheels::PlayWheelSound() {
  CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos);
  if (!sounds) return;
  // Needs a valid play item; both callers get here only after Playable has held.
  const u32 clickSound = GetElement(static_cast<u32>(m_nGamePlayElement))->m_nClickSound;
  if (clickSound != 0) {
    sounds->PlayItemClickSound(m_nIndex, clickSound);
  } else {
    sounds->PlayDefaultClickSound();
  }
}

i32 CObjectsLevelWheels::OnPointerDown(f32 x, f32 y, u8 flag) {
  if (m_wheels.empty() || !Playable() || OtherItemUnder(x, y) || m_bFinished) {
    return CObjectsLevel::OnPointerDown(x, y, flag);
  }
  // This point is the start from which OnPointerMove measures its first drag difference.
  LocalPoint(x, y, &m_vPointer[0], &m_vPointer[1]);
  m_vPointer[2] = 0.0f;
  for (WheelRecord& w : m_wheels) w.m_bSelected = 0;
  bool selected = false;
  // While a click step is still being animated no wheel is selected, so the following OnClick
  // finds none and cannot start a second step over the first.
  if (!Turning()) {
    vec3 v{m_vPointer[0], m_vPointer[1], 0.0f};
    const f32 distance = m_pSharedInfos->m_p3DMath->Vec3Length(&v);
    // From the innermost wheel out: the smallest wheel under the pointer wins.
    for (u32 i = static_cast<u32>(m_wheels.size()); i-- > 0;) {
      // With radii 200, 150 and 100 and the pointer 120 from the centre, the wheel of 100 fails
      // and the one of 150 is taken. A distance beyond the largest radius selects nothing.
      if (m_wheels[i].m_fRadius >= distance) {
        m_wheels[i].m_bSelected = 1;
        selected = true;
        break;
      }
    }
  }
  // A drag press on a wheel ends here. In click mode the base still gets the press, and the
  // selection waits for OnClick to turn the wheel.
  if (m_bDragMode && selected) return 0;
  return CObjectsLevel::OnPointerDown(x, y, flag);
}

// Turns the selected wheel and then each wheel its row marks by the same number of steps, each
// wrapped at its own step count. A wheel marked in its own row turns twice.
void CObjectsLevelWheels::DragWheel(u32 wheel, f32 x, f32 y, f32 dx, f32 dy) {
  const auto turn = [&](u32 i) {
    f32 angle = m_wheels[i].m_fAngle;
    // One unit of pointer travel counts as one step, whatever the distance from the centre. The
    // signs follow the side the pointer is on, so circling one way keeps adding: at (50, -30) a
    // move of (2, 3) adds 3 for dy and 2 for dx, 5 steps in all.
    angle += x >= 0.0f ? dy : -dy;
    angle += y >= 0.0f ? -dx : dx;
    m_wheels[i].m_fAngle = WrapAngle(angle, m_steps[i]);
  };
  turn(wheel);
  for (u32 j = 0; j < m_nWheelCount; ++j) {
    if (Linked(wheel, j)) turn(j);
  }
}

i32 CObjectsLevelWheels::OnPointerMove(f32 x, f32 y, u8 flag) {
  if (m_wheels.empty() || !Playable()) return CObjectsLevel::OnPointerMove(x, y, flag);
  f32 lx, ly;
  LocalPoint(x, y, &lx, &ly);
  const f32 dx = lx - m_vPointer[0], dy = ly - m_vPointer[1];
  // The stored point moves on with each event, so every difference covers just the latest move and
  // nothing is added twice.
  m_vPointer[0] = lx, m_vPointer[1] = ly, m_vPointer[2] = 0.0f;
  if (m_bDragMode) {
    for (u32 i = 0; i < m_nWheelCount; ++i) {
      if (m_wheels[i].m_bSelected) DragWheel(i, lx, ly, dx, dy);
    }
  }
  return 0;
}

i32 CObjectsLevelWheels::OnPointerUp(f32 x, f32 y, u8 flag) {
  // The wheel count itself stands for "none found". Click mode leaves it so, and the release then
  // goes to the base.
  u32 wheel = m_nWheelCount;
  if (m_bDragMode && Playable()) {
    for (u32 i = 0; i < m_nWheelCount && wheel == m_nWheelCount; ++i) {
      if (m_wheels[i].m_bSelected) wheel = i;
    }
  }
  if (wheel == m_nWheelCount) return CObjectsLevel::OnPointerUp(x, y, flag);
  m_wheels[wheel].m_fAngle = SnapAngle(m_wheels[wheel].m_fAngle, m_steps[wheel]);
  for (u32 j = 0; j < m_nWheelCount; ++j) {
    // A wheel marked in its own row is snapped a second time, which changes nothing: a multiple of
    // the snap step stays where it is.
    if (Linked(wheel, j)) m_wheels[j].m_fAngle = SnapAngle(m_wheels[j].m_fAngle, m_steps[j]);
  }
  // The drag is over: a later release without a press of the wheel snaps nothing.
  m_wheels[wheel].m_bSelected = 0;
  PlayWheelSound();
  if (IsSolved()) {
    m_bFinished = 1;
    NotifyFinished();
  }
  return 0;
}

i32 CObjectsLevelWheels::OnClick(f32 x, f32 y, u8 flag) {
  if (m_wheels.empty() || !Playable() || m_bFinished || OtherItemUnder(x, y)) {
    return CObjectsLevel::OnClick(x, y, flag);
  }
  u32 wheel = m_nWheelCount;
  for (u32 i = 0; i < m_nWheelCount && wheel == m_nWheelCount; ++i) {
    // A wheel with m_bCheckWhenDone set is still in the middle of its own click step and is passed
    // over.
    if (m_wheels[i].m_bSelected && !m_wheels[i].m_bCheckWhenDone) wheel = i;
  }
  if (wheel == m_nWheelCount) return CObjectsLevel::OnClick(x, y, flag);
  f32 lx, ly;
  LocalPoint(x, y, &lx, &ly);
  StepWheel(wheel, lx >= 0.0f);
  PlayWheelSound();
  return 0;
}

// The angles jump to their final values here; the flags, step time and ratio only let Draw show
// the wheels catching up. Every step count must be above 0, since the loop divides by them, which
// OnClick ensures through Playable.
void CObjectsLevelWheels::StepWheel(u32 wheel, bool forward) {
  WheelRecord& clicked = m_wheels[wheel];
  const u32 steps = m_steps[wheel];
  if (forward) {
    clicked.m_fAngle = WrapAngle(clicked.m_fAngle + 1.0f, steps);
  } else {
    // From 0 the count goes down from a full turn: with 12 steps, 12 - 1 gives 11.
    clicked.m_fAngle = WrapAngle((clicked.m_fAngle == 0.0f ? static_cast<f32>(steps) : clicked.m_fAngle) - 1.0f, steps);
  }
  clicked.m_fStepRatio = 1.0f;
  // The row's wheels turn by as many of their own steps as one step of this wheel makes (the
  // wheel itself once more when its row marks it).
  for (u32 j = 0; j < m_nWheelCount; ++j) {
    if (!Linked(wheel, j)) continue;
    WheelRecord& w = m_wheels[j];
    const f32 ratio = static_cast<f32>(steps) / static_cast<f32>(m_steps[j]);
    w.m_fStepRatio = ratio;
    if (forward) {
      w.m_fAngle = WrapAngle(w.m_fAngle + ratio, m_steps[j]);
      w.m_bTurningForward = 1;
      w.m_fStepTime = 0.0f;
    } else {
      w.m_fAngle = WrapAngle(w.m_fAngle - ratio, m_steps[j]);
      w.m_bTurningBackward = 1;
      w.m_fStepTime = 1.0f;
    }
  }
  if (forward) {
    clicked.m_bTurningForward = 1;
    clicked.m_fStepTime = 0.0f;
  } else {
    clicked.m_bTurningBackward = 1;
    clicked.m_fStepTime = 1.0f;
  }
  // Set on the clicked wheel alone, so the wheels turned along with it do not test the win when
  // their own steps end.
  clicked.m_bCheckWhenDone = 1;
}

// ---- Each frame ----

void CObjectsLevelWheels::EndStep(u32 wheel, bool forward) {
  WheelRecord& w = m_wheels[wheel];
  if (w.m_bCheckWhenDone && IsSolved()) {
    m_bFinished = 1;
    NotifyFinished();
  }
  (forward ? w.m_bTurningForward : w.m_bTurningBackward) = 0;
  // Another step needs a new press on the wheel.
  w.m_bSelected = 0;
  w.m_bCheckWhenDone = 0;
  // The step time goes back to where a step in this direction starts, 0 forward and 1 backward.
  // Draw ignores it once the flag is down.
  const f32 rest = forward ? 0.0f : 1.0f;
  for (u32 j = 0; j < m_nWheelCount; ++j) {
    if (!Linked(wheel, j)) continue;
    (forward ? m_wheels[j].m_bTurningForward : m_wheels[j].m_bTurningBackward) = 0;
    m_wheels[j].m_fStepTime = rest;
  }
  w.m_fStepTime = rest;
}

void CObjectsLevelWheels::Update() {
  CObjectsLevel::Update();
  const f64 f = m_pSharedInfos->m_dFrameFactor;
  for (u32 i = 0; i < m_wheels.size(); ++i) {
    WheelRecord& w = m_wheels[i];
    if (w.m_bTurningForward) {
      // At a frame factor of 1 the time reaches 0.90 after six frames and 1.05 on the seventh,
      // which ends the step.
      w.m_fStepTime = static_cast<f32>(w.m_fStepTime + f * kStepRate);
      if (w.m_fStepTime > 1.0f) EndStep(i, true);
    }
    if (w.m_bTurningBackward) {
      w.m_fStepTime = static_cast<f32>(w.m_fStepTime - f * kStepRate);
      if (w.m_fStepTime < 0.0f) EndStep(i, false);
    }
  }
}

// ---- Drawing ----

void CObjectsLevelWheels::Draw() {
  CObjectsLevel::Draw();
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  // The entry count must match because RenderEntry below is called once for each wheel index.
  if (m_bFinished || !m_bMeshBuilt || !ex || !m_pWheelMesh || m_pWheelMesh->m_nEntryCount != m_nWheelCount ||
      !Playable()) {
    return;
  }
  vec3 position;
  GetElementWorldPosition(&position, static_cast<u32>(m_nGamePlayElement));
  // Outermost first, so the smaller wheels are drawn over the larger ones.
  for (u32 i = 0; i < m_nWheelCount; ++i) {
    const WheelRecord& w = m_wheels[i];
    const f32 u = static_cast<f32>(StepDegrees(m_steps[i])) * kRadiansPerDegree;
    m_pWheelMesh->ResetMatrixPointer();
    m_pWheelMesh->SetMatrix(ex->m_mSceneView);
    m_pWheelMesh->Translate(position.x, position.y, position.z);
    if (!m_bDragMode && w.m_bTurningForward) {
      // The angle already holds the end of the step, so the second rotation takes back what is
      // still to come. For 30 degrees a step, a new angle of 4 and ratio 1, the wheel goes from 90
      // degrees at time 0 to 120 at time 1.
      m_pWheelMesh->RotateZ(u * w.m_fAngle);
      m_pWheelMesh->RotateZ((w.m_fStepTime - 1.0f) * u * w.m_fStepRatio);
    } else if (!m_bDragMode && w.m_bTurningBackward) {
      // Backward the time runs from 1 to 0, so drawing starts at the old angle: for a new angle of
      // 3 and ratio 1, from 120 degrees down to 90.
      m_pWheelMesh->RotateZ(u * (w.m_fAngle + w.m_fStepRatio));
      m_pWheelMesh->RotateZ((w.m_fStepTime - 1.0f) * u * w.m_fStepRatio);
    } else {
      m_pWheelMesh->RotateZ(u * w.m_fAngle);
    }
    m_pWheelMesh->RenderEntry(i);
  }
}
