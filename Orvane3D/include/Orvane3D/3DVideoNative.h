// C3DVideoNative: a video the host program plays itself. It decodes nothing: it hands the
// video's name to the host through the event hook and reports playing and stopping the same
// way. The game makes only Ogg players; this one serves hosts that have a player of their own.
//
// Events, hook(event, argument), the argument being a pointer carried in the hook's handle
// word:
//   VIDEO_EVENT_START (26): the video's name (const wchar*), when it is loaded;
//   VIDEO_EVENT_PLAY (27): the address of m_bPlaying (u8*) at every Update while playing; the
//     host clears it when the video has ended;
//   VIDEO_EVENT_STOP (28): null, once after playing ended or the video was stopped.
#pragma once

#include "Orvane3D/3DVideo.h"

struct HWND__;

constexpr u32 VIDEO_EVENT_START = 26;
constexpr u32 VIDEO_EVENT_PLAY = 27;
constexpr u32 VIDEO_EVENT_STOP = 28;

// The world's event hook (the managed world's m_pfnTitleHook has this type).
using VideoEventHook = u32 (*)(u32 event, HWND__* argument);

class C3DVideoNative : public C3DVideo {
 public:
  using C3DVideo::C3DVideo;

  // The base Release; then, when the video was playing and started, VIDEO_EVENT_STOP and both
  // flags cleared. 0.
  i32 Release() override;
  // While playing: VIDEO_EVENT_PLAY, then started = playing. Not playing but started:
  // VIDEO_EVENT_STOP once.
  void Update() override;
  // Stores the name as the Ogg player does (the path cut by m_nNameSkip; -1: its file-name
  // part), then VIDEO_EVENT_START with it. 0; ERR_FAILED for a null path.
  i32 LoadVideoFromFile(const wchar* path) override;
  // MakeVideoFromAddress and LoadVideoFromPacker stay the base's (ERR_FAILED): only a file can
  // be handed to a host.

  // The host's hook; null: events go nowhere.
  VideoEventHook m_pfnEventHook = nullptr;
  u8 m_bStarted = 0;

 private:
  void Raise(u32 event, const void* argument);
};
