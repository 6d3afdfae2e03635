// Fuzz target: any bytes as an Ogg video. The player must refuse what it cannot take without
// crashing or leaking, and play what it takes (picture and sound, looping on odd sizes) safely
// to its end or for a bounded number of steps.
#include <cstdint>

#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DVideoOgg.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D/AudioObject.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

// A sound sink that checks what it is fed and plays 40 ms per step.
class Sink : public CAudioObject {
 public:
  i32 Play() override { return playing = true, 0; }
  i32 Stop() override { return playing = false, 0; }
  bool IsPlaying() override { return playing; }
  u32 GetPlayedMs() override { return playing ? 40 : 0; }
  i32 MakeAudioFromRaw(u32 c, u32, u32, const void*, const wchar*) override { return channels = c, 0; }
  i32 UpdateAudioFromRaw(u32 c, u32, u32 frames, const void* data) override {
    if (c != channels) __builtin_trap();
    const i16* pcm = static_cast<const i16*>(data);
    for (u32 i = 0; i < c * frames; ++i) sum += pcm[i];  // every sample handed over is readable
    return 0;
  }
  bool playing = false;
  u32 channels = 0;
  i64 sum = 0;
};

class SinkEngine : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  CAudioObject* CreateAudioObject(u32, u32) override { return new Sink; }
  i32 DestroyAudioObject(CAudioObject* object) override { return delete object, 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  CWorld world;
  C3DMath math;
  SinkEngine audio(nullptr);
  CSharedInfos* s = world.m_pSharedInfos;
  world.m_p3DMath = s->m_p3DMath = &math;
  s->m_dFrameFactor = 1.7;
  // Small pictures only: the decoder's frames are sized by the stream.
  s->m_nMaxTextureWidth = s->m_nMaxTextureHeight = 256;
  auto* engine = new C3DEngineNULL(s);
  world.m_p3DEngine = engine;
  world.m_pAudioEngine = &audio;
  engine->Load(nullptr);
  C3DVideo* video = engine->CreateVideo(4, size & 1);
  if (video->MakeVideoFromAddress(data, static_cast<u32>(size), u"fuzz.ogg") >= 0) {
    for (int step = 0; step < 60 && !video->IsFinished(); ++step) video->Update();
  }
  engine->ReleaseVideo(video);
  engine->Release();
  delete engine;
  world.m_p3DEngine = nullptr;
  world.m_pAudioEngine = nullptr;
  world.m_p3DMath = nullptr;
  return 0;
}
