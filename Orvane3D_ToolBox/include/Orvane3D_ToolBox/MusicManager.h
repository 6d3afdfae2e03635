// CMusicManager: one music at a time, played by one looping audio object with a fade level
// that the world moves every frame. A change of music fades the old one out, loads the new
// one at the moment the level reaches 0 and fades it back in; the same file (by file name,
// whatever its folder) is never restarted. The volume applies on top of the fade level.
//
// Music is always a loose WAV file of the data folder. The manager exists only when the
// world has an audio engine.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

class CAudioObject;
class CAudioEngine;
struct CSharedInfos;

// The fade speed the game passes to Update: one level unit per second of frames.
constexpr f32 MUSIC_FADE_SPEED = 0.033333335f;

class CMusicManager : public CRootObject {
 public:
  explicit CMusicManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  ~CMusicManager() override;

  // Makes the looping audio object and loads the default music (string "MUSIC_FILE_NAME" of
  // section "MUSIC" of the application parameters, may be empty) at full level. ERR_FAILED
  // without an audio engine, or when the default music cannot be loaded.
  virtual i32 Load();
  // Destroys the audio object; forgets the default and the pending music. 0.
  virtual i32 Release();

  // Once per frame: moves the level by frame factor x speed towards its target (1 fading in,
  // 0 fading out); at 0, a pending music is loaded and fades in. Then the object's volume is
  // volume x level and a non-silent music is played. Nothing when the level is at its
  // target and nothing is pending.
  void Update(f32 speed);
  // volume (-1 keeps the current one) is applied without the fade level; a silent volume
  // stops the music when stopAtZero is set, a non-silent one plays it.
  void SetVolume(f32 volume, u8 stopAtZero);
  // Plays name (relative to the data folder; null or empty: the default music). Nothing
  // happens (0) for the music already loaded. With crossFade (and not force) while a music
  // plays, the change is scheduled: the old music fades out first (0; ERR_FAILED when the file
  // does not exist, and the old music goes on). Otherwise the file loads at once at full level
  // (ERR_FAILED when it cannot be loaded); it starts with the next SetVolume.
  i32 PlayMusic(const wchar* name, u8 force, u8 crossFade);
  // Whether name is another music than the one loaded (see PlayMusic): true when none is
  // loaded; null name: the default music; empty name: false unless force.
  bool IsOtherMusic(const wchar* name, u8 force);
  // Stops the music and drops it: the audio object holds no sound (nor its name) any more, no
  // music is pending and the level rests at 0. The default music stays known; the next
  // PlayMusic loads its file afresh.
  void ForgetMusic();

  CSharedInfos* m_pSharedInfos;
  f32 m_fFadeLevel = 0.0f;
  u8 m_bFadeIn = 0;
  CAudioObject* m_pAudio = nullptr;
  f32 m_fVolume = 1.0f;
  wchar m_szMusicFile[260] = {};
  wchar m_szPendingPath[260] = {};

 private:
  CAudioEngine* Engine() const;
  const wchar* LoadedName() const;
};
