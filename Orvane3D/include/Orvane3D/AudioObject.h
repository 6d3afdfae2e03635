// CAudioObject: one sound of the audio engine, either a static sound loaded whole from a WAV
// file (or a WAV image in memory or in the packer) or a stream, a ring buffer that its owner
// keeps filling with raw 16-bit PCM (the video player's sound track). Back ends implement the
// playing operations; this base keeps the creation and play flags and the sound's name.
//
// Sound objects are made and destroyed only by the audio engine (CAudioEngine), which keeps
// them in its list. The base lives beside the engine core because the video player streams
// its sound through it; the DirectSound back end is in OrvaneAudio.
//
// Units: volume 0..1 (linear control value, mapped onto decibels by the back end), pan -1
// (left) .. 1 (right), frequency as a factor of 44100 Hz, positions in bytes of the sound's
// data or in milliseconds.
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
struct ResPacker;

// Creation flags (first word of CAudioEngine::CreateAudioObject).
constexpr u32 AUDIO_SHARED = 0x1;  // the engine's list entry is shared (use counted)
constexpr u32 AUDIO_3D = 0x4;      // positional sound (mono PCM files only)
// Play flags (second word).
constexpr u32 AUDIO_PLAY_LOOP = 0x1;

class CAudioObject : public CRootObject {
 public:
  explicit CAudioObject(CSharedInfos* sharedInfos = nullptr) : m_pSharedInfos(sharedInfos) {}
  // Frees the name.
  ~CAudioObject() override;

  // Called by the engine once the flags are stored. 0.
  virtual i32 Init() { return 0; }
  // Gives back what the sound holds; the base frees the name. 0.
  virtual i32 Release();

  // ---- Playing. Back ends implement these; without a loaded sound they do nothing and answer
  // 0, false or 0.0, which is also what the base answers (so a test double implements only
  // what it uses).
  // Starts from the first byte, looping when the play flags say so; the volume set stays.
  virtual i32 Play() { return 0; }
  // Stops and rewinds to the first byte.
  virtual i32 Stop() { return 0; }
  // Stops where it is (the next Play still starts from the beginning).
  virtual i32 Pause() { return 0; }
  // Playback rate as a factor of 44100 Hz (0.5 = 22050 Hz), whatever the sound's own rate.
  virtual f32 GetFrequency() { return 0.0f; }
  virtual i32 SetFrequency(f32 /*factor*/) { return 0; }
  // -1 left .. 1 right; a 3D sound has no pan (0.0, and SetPan does nothing).
  virtual f32 GetPan() { return 0.0f; }
  virtual i32 SetPan(f32 /*pan*/) { return 0; }
  // 0 (silent) .. 1 (full); values outside are clamped.
  virtual f32 GetVolume() { return 0.0f; }
  virtual i32 SetVolume(f32 /*volume*/) { return 0; }
  virtual bool IsLooping() { return false; }
  // Changes the play flags; a playing sound goes on from where it is in the new mode.
  virtual i32 SetLooping(bool /*looping*/) { return 0; }
  virtual bool IsPlaying() { return false; }
  // Moves the play cursor to a byte offset of the sound's data.
  virtual i32 SetPosition(u32 /*bytes*/) { return 0; }
  // Milliseconds the play cursor moved since the previous call (aware of one wrap of the
  // stream ring); the video player's clock.
  virtual u32 GetPlayedMs() { return 0; }
  // Play cursor in milliseconds.
  virtual u32 GetPositionMs() { return 0; }
  // A 3D sound: listener-relative position / velocity. Otherwise Set3DPosition pans by x.
  virtual i32 Set3DPosition(f32 /*x*/, f32 /*y*/, f32 /*z*/) { return 0; }
  virtual i32 Set3DVelocity(f32 /*x*/, f32 /*y*/, f32 /*z*/) { return 0; }

  // ---- Making and loading. Each first releases what the object held.
  // Makes a stream of interleaved signed 16-bit PCM (channels 1 or 2, rate in Hz), a ring of
  // GetStreamSeconds() seconds; frames and data are not used (the first UpdateAudioFromRaw
  // fills the ring). name: kept as the sound's name (file-name part), may be null.
  // The base keeps the name and answers 0.
  virtual i32 MakeAudioFromRaw(u32 channels, u32 rate, u32 frames, const void* data, const wchar* name);
  // Appends channels x frames x 2 bytes of PCM at the stream's write position, wrapping at the
  // ring's end. The base: ERR_FAILED.
  virtual i32 UpdateAudioFromRaw(u32 channels, u32 rate, u32 frames, const void* data);
  // Length of the stream ring in seconds; the base: 0.
  virtual u32 GetStreamSeconds() { return 0; }
  // A WAV file image in memory (size bytes, read during the call). The base keeps the
  // file-name part of name and answers 0.
  virtual i32 MakeAudioFromAddress(const void* data, u32 size, const wchar* name);
  // The WAV file of the packer's current entry (positioned by the caller). The base keeps the
  // entry name and answers 0.
  virtual i32 LoadAudioFromPacker(ResPacker* packer);
  // A WAV file on disk. The base keeps the name: the file-name part of the path, or, when
  // keepPath is set or the world's m_nNameSkip is not -1, the path from character m_nNameSkip.
  // 0.
  virtual i32 LoadAudioFromFile(const wchar* path, bool keepPath);
  // An operation that no sound offers: ERR_FAILED.
  virtual i32 Reserved(void*);
  // Whether the object holds a sound; the base: false.
  virtual bool IsLoaded() { return false; }

  CSharedInfos* m_pSharedInfos;
  u32 m_nCreationFlags = 0;
  u32 m_nPlayFlags = 0;
  wchar* m_szName = nullptr;  // UtilsStrDupW copy, or null

 protected:
  // Replaces the name by a copy of name (null: none).
  void SetName(const wchar* name);
};
