// C3DVideo: the base of the video players. A video is made by the engine's CreateVideo and kept
// in its video list; its owner calls Update once per frame and draws its texture. This base
// holds the picture texture, the sound-track stream and the picture size; the players fill the
// loaders and Update.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
struct ResPacker;
class C3DTexture;
class CAudioObject;
class CAudioEngine;

// Creation flags of a video.
constexpr u32 VIDEO_NATIVE = 0x1;       // the host program plays it
constexpr u32 VIDEO_POWER_OF_TWO = 0x2; // the picture size must be a power of two
constexpr u32 VIDEO_SHARED = 0x4;       // the engine's list node is shared

class C3DVideo : public CRootObject {
 public:
  explicit C3DVideo(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  // Frees the name.
  ~C3DVideo() override;

  // Called by the engine's AddVideo after it stored the two words; 0.
  virtual i32 Init() { return 0; }
  // Forgets the picture size, has the audio engine destroy the sound stream (when the world has
  // one) and gives the texture back to the engine (forced release); both pointers become null.
  // 0.
  virtual i32 Release();
  // One frame of playing; the base plays nothing.
  virtual void Update() {}
  // Loaders of the players; the base has none: ERR_FAILED.
  virtual i32 MakeVideoFromAddress(const u8* data, u32 size, const wchar* name);
  virtual i32 LoadVideoFromPacker(ResPacker* packer);
  virtual i32 LoadVideoFromFile(const wchar* path);
  // True when any of the picture depth, width and height is non-zero.
  virtual bool IsLoaded();
  // True once the video ended or was stopped.
  virtual bool IsFinished() { return !m_bPlaying; }
  // Clears the playing flag, nothing else.
  virtual void Stop() { m_bPlaying = 0; }

  CSharedInfos* m_pSharedInfos;
  C3DTexture* m_pTexture = nullptr;
  CAudioObject* m_pAudioObject = nullptr;
  u32 m_nCreationFlags = 0;
  u32 m_nPlayFlags = 0;  // bit 0: loop
  u8 m_nBitsPerPixel = 0;
  u16 m_nWidth = 0;
  u16 m_nHeight = 0;
  wchar* m_szName = nullptr;
  u8 m_bPlaying = 1;

 protected:
  // The audio engine of the world; null when the world runs without sound.
  CAudioEngine* AudioEngine() const;
  // Stores the name of a video loaded from a file: the file-name part of the path when
  // m_nNameSkip is -1, else the path without its first m_nNameSkip characters.
  void StoreFileName(const wchar* path);
  // Replaces the name by a copy of name (null: no name).
  void StoreName(const wchar* name);
};
