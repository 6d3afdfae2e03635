// CSplashscreens: the splash screens shown at start-up before the game is built, and the
// full-screen pictures and videos the scripts show and wait for ("_waitForImage",
// "_waitForVideo"). It loads the picture (its language variant when there is one), fits it to
// the screen from the design size written in its name, times or plays it, lets the player skip
// it with a click, Escape or Space, and resumes the waiting scripts when it stops. Settings:
// section "SPLASHSCREENS" of the application parameters. The world creates one in its Load
// sequence and registers it; its state is saved in profile chunk 160000.
#pragma once

#include <string>

#include "Orvane3D_ToolBox/WorldElement.h"

class C3DObject;
class C3DTexture;
class C3DVideo;
class CCommandList;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;
struct CommandHandle;

// The saved game's chunk of the splash screens.
constexpr u32 SPLASH_SCREENS_CHUNK = 160000;

// Display modes: an image or a video, cropped (the design size inside a power-of-two texture)
// or whole; nothing shown yet.
enum SplashMode : u32 {
  SPLASH_IMAGE_CROPPED = 0,
  SPLASH_IMAGE_WHOLE = 1,
  SPLASH_VIDEO_CROPPED = 2,
  SPLASH_VIDEO_WHOLE = 3,
  SPLASH_NONE = 4,
};

// The picture record of chunk 160000, as read and checked before anything is shown.
struct SplashState {
  u32 nMode = SPLASH_NONE;
  u8 bDone = 1;
  u32 nCount = 0, nNext = 0;
  f32 fTime = 0.0f, fClock = 0.0f;
  u32 nTransition = 0;
  bool bImage = false, bVideo = false;
  std::u16string sImage, sVideo;
};

class CSplashscreens : public CWorldElement {
 public:
  explicit CSplashscreens(CSharedInfos* sharedInfos);
  ~CSplashscreens() override;

  // Reads the settings, builds the four picture quads and the command list. 0 or ERR_FAILED.
  i32 Load() override;
  // Releases the quads, the texture, the video and the command list. 0.
  i32 Release() override;
  // Fits the shown picture to the new screen again (its design size is kept). 0.
  i32 Resize() override;
  // The shown picture, unless the show has ended.
  void Draw() override;

  // Places the quads for a picture of that design size. 0.
  virtual i32 SetImageSize(f32 width, f32 height);
  // World state 1: times or plays the shown splash and shows the next one. 0, or ERR_FAILED once
  // the sequence is over (m_bDone set).
  virtual i32 UpdateSplash();
  // World states 2 and 3: plays the video, or keeps the image until skipped. 0, or ERR_FAILED
  // once the picture has ended (m_bDone set).
  virtual i32 UpdateShow();
  // Chunk 160000 of a saved game. 0 or ERR_FAILED (a short or bad record, a picture that cannot
  // be shown again).
  virtual i32 LoadFromProfile(CUtilsStreamChunk* chunk);
  virtual i32 SaveToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // Reads the picture record of chunk 160000 (before the command list). 0, or ERR_FAILED for a
  // short record, a mode beyond the four pictures, clocks that are not numbers or a saved name
  // that is not a plain relative picture name.
  static i32 ReadState(CUtilsStreamChunk* chunk, SplashState* state);

  // The next start-up splash that can be shown, from m_nNext. 0, or ERR_FAILED when none is
  // left.
  i32 ShowNextSplash();
  // An image from the texture resources (whole: the picture fills its texture). 0 or
  // ERR_FAILED.
  i32 ShowImage(const wchar* name, u8 whole);
  // An image file under the data path.
  i32 ShowImageFile(const wchar* name, u8 whole);
  // A video from the video resources. 0 or ERR_FAILED.
  i32 ShowVideo(const wchar* name, u8 whole);
  // Releases the texture and the video and resumes every waiting script. 0.
  i32 Stop();
  // A script that waits for the end of the picture.
  i32 AddCommand(const CommandHandle* handle);

  C3DObject* m_pPicture = nullptr;
  C3DTexture* m_pTexture = nullptr;
  C3DVideo* m_pVideo = nullptr;
  u32 m_nMode = SPLASH_NONE;
  u8 m_bDone = 1;
  u32 m_nCount = 0;       // "SPLASHSCREENS_COUNT"
  u32 m_nNext = 0;        // index of the next start-up splash to try
  f32 m_fTime = 0.0f;     // "SPLASHSCREENS_TIME_SEC" x 30: frame units per image splash
  f32 m_fClock = 0.0f;    // frame units the current image splash has been shown
  u32 m_nTransition = 0;  // "SPLASHSCREENS_TRANSITION"
  CCommandList* m_pCommands = nullptr;
  // The names the shown image and video were asked by: a saved game shows them again.
  std::u16string m_sImage, m_sVideo;
  // The design size of the last SetImageSize, fitted again after a change of resolution.
  f32 m_fImageWidth = 0.0f, m_fImageHeight = 0.0f;

 private:
  i32 ShowImageFrom(u8 mode, const wchar* name, u8 whole);
  // The language variant of a name when that resource exists, else the name.
  const wchar* Localized(u8 mode, const wchar* name, wchar* buffer, u32 size);
  // A click, Escape or Space released this frame.
  bool SkipAsked() const;
  // Time spent loading is not the next frame's elapsed time.
  void SkipLoadTime();
  void ReleaseVideo();
};

// Loads a video from memory (1), the packer (2) or a file under the data path (4); any other
// mode loads nothing and answers 0. ERR_FAILED with "Missing file: %s" as the last error text.
i32 AutoLoadVideoObject(u8 mode, C3DVideo* video, const wchar* name, CSharedInfos* sharedInfos);
// 0 when the resource exists in that mode (any other mode: 0), else ERR_FAILED.
i32 ResourceExists(u8 mode, const wchar* name, CSharedInfos* sharedInfos);
// A picture name fit to reach the file system: not empty, relative, no "..", no backslash.
bool IsSafePictureName(const wchar* name);
