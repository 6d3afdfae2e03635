/*
 * Checks a video file by playing it to its end with the engine's own Ogg player on a headless
 * renderer. The first pass has no sound: it yields the picture size, frame rate, frame count and
 * length. The second loads the file again in a new world with a dummy audio engine, so that the
 * sound track is decoded too. Both passes need a successful load before they play, and found
 * gathers their results in one line, even when playback does not end.
 */
#include "SeekData/VideoCheck.h"

#include <cmath>
#include <filesystem>

#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DVideoOgg.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D/AudioObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"

namespace {

// The longest play a check runs, in steps of one frame.
constexpr u32 kMaxSteps = 5000000;

// A sound sink whose clock moves by a fixed step while it plays.
class SinkSound : public CAudioObject {
 public:
  // Playing and stopping only flip a flag, and the calls that take raw audio drop the data and
  // report success, so no sound device is needed.
  i32 Play() override {
    playing = true;
    return 0;
  }
  i32 Stop() override {
    playing = false;
    return 0;
  }
  bool IsPlaying() override { return playing; }
  u32 GetPlayedMs() override { return playing ? stepMs : 0; }
  i32 MakeAudioFromRaw(u32, u32, u32, const void*, const wchar*) override { return 0; }
  i32 UpdateAudioFromRaw(u32, u32, u32, const void*) override { return 0; }
  bool playing = false;
  u32 stepMs = 0;
};

// Remembers the object it made last, so that the check can set that object's clock step after
// loading; destroying an object clears the pointer again.
class SinkAudioEngine : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  CAudioObject* CreateAudioObject(u32, u32) override { return sound = new SinkSound; }
  i32 DestroyAudioObject(CAudioObject* object) override {
    delete object;
    sound = nullptr;
    return 0;
  }
  SinkSound* sound = nullptr;
};

// A world with the headless renderer and, when asked, the sound sink.
struct VideoWorld {
  CWorld world;
  C3DMath math;
  C3DEngineNULL* engine;
  SinkAudioEngine audio{nullptr};
  C3DVideoOgg* video = nullptr;

  explicit VideoWorld(bool sound) {
    CSharedInfos* s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    s->m_nNameSkip = -1;
    engine = new C3DEngineNULL(s);
    world.m_p3DEngine = engine;
    engine->Load(nullptr);
    if (sound) world.m_pAudioEngine = &audio;
    video = static_cast<C3DVideoOgg*>(engine->CreateVideo(4, 0));
  }
  // The video goes back to the engine before the engine itself is released. Members are destroyed
  // in reverse order, math and audio ahead of world, so the world's pointers to them are cleared
  // first.
  ~VideoWorld() {
    if (video) engine->ReleaseVideo(video);
    engine->Release();
    delete engine;
    world.m_p3DEngine = nullptr;
    world.m_pAudioEngine = nullptr;
    world.m_p3DMath = nullptr;
  }
  i32 Load(const std::string& path) {
    return video ? video->LoadVideoFromFile(UtilsUtf8ToUtf16(path).c_str()) : ERR_FAILED;
  }
  // Plays to the end; false when it did not end within the longest play.
  bool Play() {
    // The step limit keeps a video that never reports its end from hanging the tool; at 30 frames
    // per second it allows about 46 hours.
    for (u32 steps = 0; !video->IsFinished(); ++steps) {
      if (steps == kMaxSteps) return false;
      video->Update();
    }
    return true;
  }
};

std::string Refusal(const std::string& path, u32 lastError) {
  std::error_code error;
  // Tested first, so that a missing file or a directory is not reported as a bad video.
  if (!std::filesystem::is_regular_file(path, error)) return "cannot be opened";
  if (lastError == static_cast<u32>(ERR_OUT_OF_MEMORY)) return "out of memory (0x80000002)";
  return "not a playable Ogg Theora video: no Theora stream, damaged headers, a pixel format other than 4:2:0 "
         "or a picture too large (0x80000001)";
}

}  // namespace

bool IsVideoFile(std::string_view fileName) {
  if (fileName.size() < 4) return false;
  std::string tail(fileName.substr(fileName.size() - 4));
  // Only ASCII capitals are lowered, independent of the locale, so "INTRO.OGV" is accepted.
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".ogg" || tail == ".ogv";
}

bool CheckVideoFile(const std::string& path, std::string* found) {
  // Silent: each step is one frame period, so every frame is decoded and shown once.
  VideoWorld silent(false);
  if (silent.Load(path) < 0) {
    *found = Refusal(path, silent.world.m_pSharedInfos->m_nLastError);
    return false;
  }
  const f64 fps = silent.video->GetFrameRate();
  // The factor is relative to 30 frames per second: a 15 fps video gets 2.0, a 60 fps one 0.5.
  silent.world.m_pSharedInfos->m_dFrameFactor = 30.0 / fps;
  const bool ended = silent.Play();
  // Read after playing, because the length is the time playback reached, in milliseconds. The
  // frame count is derived from it: 2000 ms at 25 fps gives 50 frames.
  const f64 seconds = silent.video->m_nVideoTime / 1000.0;
  *found = UtilsFormatA("%ux%u picture (%ux%u encoded), %.02f fps, %u frames, %.02f s", silent.video->m_nWidth,
                        silent.video->m_nHeight, silent.video->GetEncodedWidth(), silent.video->GetEncodedHeight(), fps, static_cast<u32>(std::lround(seconds * fps)),
                        seconds);
  if (!ended) {
    *found += ", did not end";
    return false;
  }

  // With a sound sink: the track as the game decodes it, a second at a time.
  VideoWorld sound(true);
  if (sound.Load(path) < 0) {
    *found += "; with sound: " + Refusal(path, sound.world.m_pSharedInfos->m_nLastError);
    return false;
  }
  // A video without a sound track passes here; there is no sink whose clock could be set below.
  if (!sound.video->m_pAudioObject) {
    *found += "; silent";
    return true;
  }
  // Rounded up to whole milliseconds so that a step is never shorter than a frame: 30 fps gives
  // 34, 25 fps gives 40.
  sound.audio.sound->stepMs = static_cast<u32>(std::ceil(1000.0 / fps));
  *found +=
      UtilsFormatA("; sound %u channel(s) %u Hz", sound.video->GetSoundChannels(), sound.video->GetSoundRate());
  if (!sound.Play()) {
    *found += ", did not end with its sound";
    return false;
  }
  return true;
}
