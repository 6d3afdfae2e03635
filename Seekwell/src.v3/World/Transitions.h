// CTransitions: the full-screen transition that covers a change of the world's state. It
// captures the last frame through the world's screenshot and plays one of four transitions
// over the new picture: a fade of the captured frame (types 1 and 2), a black band that closes
// over the frozen old picture and a black rectangle that opens onto the new one (type 3), or a
// black screen that slides across from the right (type 4). Durations are in frame units
// (1/30 s). Nothing is saved: a loaded game starts without a transition.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvaneUtils/Types.h"

class C3DObject;
class CScreenshot;

class CTransitions : public CWorldElement {
 public:
  // screenshot: the world's capture of the last frame (may be null: nothing is captured).
  CTransitions(CSharedInfos* sharedInfos, CScreenshot* screenshot);
  ~CTransitions() override;

  // Reads the four durations (section "TRANSITIONS", seconds, default 1.0) and makes the
  // quad and the frame. 0 or ERR_FAILED.
  i32 Load() override;
  // Gives both screen objects back to the engine. 0.
  i32 Release() override;
  // Places the quad and both matrices for the current virtual size. 0.
  i32 Resize() override;
  void Update() override;
  void Draw() override;

  // Starts a transition of type 1 to 4 (other types change nothing); reuse fades the frame
  // captured earlier again instead of capturing the last one.
  void StartTransition(i32 type, u8 reuse);
  // No captured frame covers the screen.
  bool IsIdle() const;
  // A type 3 or 4 transition runs / runs its first half.
  bool IsTwoPhase() const { return m_nTransition == 3 || m_nTransition == 4; }
  bool IsFirstPhase() const { return IsTwoPhase() && m_nPhase == 0; }

  CScreenshot* m_pScreenshot;
  C3DObject* m_pQuad = nullptr;
  C3DObject* m_pFrame = nullptr;
  u32 m_nTransition = 0;
  f32 m_afDuration[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  f32 m_fClock = 0.0f;
  u32 m_nPhase = 0;

 private:
  // The band between the centred rectangles of outer factor a and inner factor b.
  void SetFrame(f32 outer, f32 inner);
  // The quad's centre at x (its y at the screen's middle).
  void PlaceQuad(f32 x);
  // Advances a two-phase transition; its factor v runs from 1 to 0 in each half.
  f32 StepPhase();
  void End();
  f32 HalfWidth() const;
  f32 HalfHeight() const;
};
