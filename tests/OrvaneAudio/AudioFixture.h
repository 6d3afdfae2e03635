// A loaded DirectSound audio engine on a manual mixer device (time moves only when a test
// mixes) and on the fake platform back end (Sleep advances a fake clock).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "OrvaneAudio/AudioEngineDX81.h"
#include "OrvaneAudio/AudioObjectDX81.h"
#include "OrvanePlatform/Backend.h"
#include "OrvaneUtils/SharedInfos.h"

class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformFake::Install();
    DirectSoundSetOutput(DirectSoundOutput::Manual);
    m_shared = std::make_unique<CSharedInfos>();
    m_shared->m_nNameSkip = -1;
    m_engine = std::make_unique<CAudioEngineDX81>(m_shared.get());
    ASSERT_EQ(m_engine->Load(kWindow), 0);
  }
  void TearDown() override {
    m_engine->Release();
    m_engine.reset();
    DirectSoundSetOutput(DirectSoundOutput::Device);
    PlatformFake::Uninstall();
  }

  // Runs the mixer for `frames` output frames; the mix itself (stereo samples).
  std::vector<int16_t> Mix(uint32_t frames) {
    std::vector<int16_t> out(frames * 2);
    EXPECT_EQ(DirectSoundMix(m_engine->m_block.pDevice, out.data(), frames), DS_OK);
    return out;
  }

  CAudioObjectDX81* Create(u32 creationFlags = 0, u32 playFlags = 0) {
    return static_cast<CAudioObjectDX81*>(m_engine->CreateAudioObject(creationFlags, playFlags));
  }

  static inline const HWND kWindow = reinterpret_cast<HWND>(uintptr_t{1});
  std::unique_ptr<CSharedInfos> m_shared;
  std::unique_ptr<CAudioEngineDX81> m_engine;
};
