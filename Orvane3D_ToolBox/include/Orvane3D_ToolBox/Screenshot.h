// CScreenshot: the current frame captured into a texture and shown as a full-screen quad whose
// alpha falls over the following frames; the scene transitions capture before a change of
// scene and fade the capture over the new one.
//
// The screen object has 4 entries of 4 vertices, one per orientation of the view; the texture
// is the real window size (each side a power of two under the OpenGL renderers, whose texture
// coordinates then cover only the captured part).
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;
class C3DTexture;

constexpr f32 SCREENSHOT_DEFAULT_FADE_SPEED = 0.075f;

class CScreenshot : public CWorldElement {
 public:
  explicit CScreenshot(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
  ~CScreenshot() override;

  // The engine releases the object and the texture. 0.
  i32 Release() override;
  // Remakes the texture (black) at the real window size and the quads over the virtual screen.
  // ERR_FAILED when the texture cannot be made.
  i32 Resize() override;
  // Lowers the fade by frame factor x fade speed, not below 0.
  void Update() override;
  // While the fade is above 0: DrawFaded (fade x 255).
  void Draw() override;

  // Keeps the mode word, reads "SCREENSHOT_FADE_RATIO_SPEED" of section "TEXTURES" (default
  // 0.075), makes the texture and the screen object, then Resize. ERR_FAILED on any failure.
  virtual i32 Create(u32 modeWord);

  // Draws the entry of the view's orientation (1: 0, 2: 1, 3: 3, 4: 2) with alpha 0..255.
  void DrawFaded(u32 alpha);
  // Copies the frame into the texture (the parts are made again first when the real window
  // size changed), restarts the frame timer and sets the fade to 1.
  void Capture(u8 subImage, u8 screenSize, u8 luminance, i32 level);
  // Shows the last capture again: restarts the frame timer, fade 1.
  void StartFade();

  u32 m_nModeWord = 0x40400;
  u16 m_nCaptureWidth = 0;
  u16 m_nCaptureHeight = 0;
  f32 m_fFade = 0.0f;
  f32 m_fFadeSpeed = SCREENSHOT_DEFAULT_FADE_SPEED;
  C3DObject* m_pScreenObject = nullptr;
  C3DTexture* m_pCaptureTexture = nullptr;

 private:
  void RestartTimer();
};
