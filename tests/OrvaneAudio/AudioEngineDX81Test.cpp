/*
 * Drives the DX81 audio engine as a module: what loading puts into the shared infos, how the
 * module registry creates and destroys an engine, and who owns the sounds in its list. The fixture
 * hands each test an engine that is already loaded and releases it again afterwards, so a test
 * that destroys the engine must put another in its place. Sounds are reference counted in the
 * engine's list, and the last tests follow that count through destroy and release.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "AudioFixture.h"
#include "Orvane3D/3DWorld.h"
#include "OrvaneAudio/AudioEngineDX81.h"
#include "OrvaneAudio/RegisterModuleAudioDX81.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

using AudioEngineDX81Test = AudioFixture;

TEST_F(AudioEngineDX81Test, LoadOpensTheDeviceAndAListenerWithoutRolloffOrDoppler) {
  // Loading publishes the engine's own block by address, so this pointer must not outlive the
  // engine; the check after reset() shows it cleared.
  EXPECT_EQ(m_shared->m_pAudioDevice, &m_engine->m_block);
  ASSERT_NE(m_engine->m_block.pDevice, nullptr);
  ASSERT_NE(m_engine->m_block.pListener, nullptr);
  DS3DLISTENER parameters{};
  parameters.dwSize = sizeof(parameters);
  ASSERT_EQ(m_engine->m_block.pListener->GetAllParameters(&parameters), DS_OK);
  EXPECT_EQ(parameters.flRolloffFactor, 0.0f);
  EXPECT_EQ(parameters.flDopplerFactor, 0.0f);
  EXPECT_EQ(parameters.vPosition.x, 0.0f);
  EXPECT_EQ(m_engine->m_block.nApply3D, DS3D_IMMEDIATE);

  EXPECT_EQ(m_engine->Release(), 0);
  EXPECT_EQ(m_engine->m_block.pDevice, nullptr);
  EXPECT_EQ(m_engine->m_block.pListener, nullptr);
  m_engine.reset();
  EXPECT_EQ(m_shared->m_pAudioDevice, nullptr);
  // TearDown calls Release through m_engine, which would be a null pointer without this new
  // engine. It is never loaded, so Release has to cope with that too.
  m_engine = std::make_unique<CAudioEngineDX81>(m_shared.get());
}

TEST_F(AudioEngineDX81Test, WithoutASoundDeviceLoadFailsAndTheRegistryEngineIsDropped) {
  CWorld world;
  ASSERT_EQ(RegisterModuleAudioDX81(&world), 0);
  const ModuleEntry* entry = world.m_pSharedInfos->m_plistModules[MODULE_AUDIO][0];
  ASSERT_NE(entry, nullptr);
  // The compare answers 0 for equal strings, so 0 is the match here.
  EXPECT_EQ(UtilsStrEqualW(entry->pDescriptor->szShortName, u"DX81"), 0);
  EXPECT_EQ(entry->pDescriptor->nId, 2u);

  // The output choice is global and read by the next Load; TearDown sets it back to Device.
  DirectSoundSetOutput(DirectSoundOutput::Missing);
  CModuleObject* module = entry->pfnCreate(world.m_pSharedInfos);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->Load(kWindow), ERR_FAILED);
  // Release must succeed after a failed Load as well, before the entry's own destroy function
  // takes the module.
  EXPECT_EQ(module->Release(), 0);
  entry->pfnDestroy(module);
  UnregisterModules(world.m_pSharedInfos);
}

TEST_F(AudioEngineDX81Test, ASharedSoundWithASecondUserSurvivesTheFirstDestroy) {
  CAudioObject* sound = m_engine->CreateAudioObject(AUDIO_SHARED, 0);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->m_nCreationFlags, AUDIO_SHARED);
  EXPECT_FALSE(sound->IsLoaded());
  ASSERT_EQ(m_engine->m_plistAudioObjects.GetFirst(), sound);
  EXPECT_TRUE(m_engine->m_plistAudioObjects.IsShared());

  // The sound now has two users: the first destroy only drops one and leaves it listed, the second
  // empties the list.
  m_engine->m_plistAudioObjects.AddRef(sound);
  EXPECT_EQ(m_engine->DestroyAudioObject(sound), 0);
  EXPECT_EQ(m_engine->m_plistAudioObjects.GetCount(), 1u);
  EXPECT_EQ(m_engine->DestroyAudioObject(sound), 0);
  EXPECT_TRUE(m_engine->m_plistAudioObjects.IsEmpty());

  CAudioObject* single = m_engine->CreateAudioObject(0, AUDIO_PLAY_LOOP);
  EXPECT_EQ(single->m_nPlayFlags, AUDIO_PLAY_LOOP);
  EXPECT_EQ(m_engine->DestroyAudioObject(single), 0);
  EXPECT_TRUE(m_engine->m_plistAudioObjects.IsEmpty());
  EXPECT_EQ(m_engine->DestroyAudioObject(nullptr), ERR_FAILED);

  // An object the engine does not hold is left to its owner.
  CAudioObjectDX81 stranger(m_shared.get());
  // This sound lives on the stack, so deleting it here would destroy it twice.
  EXPECT_EQ(m_engine->DestroyAudioObject(&stranger), 0);
}

TEST_F(AudioEngineDX81Test, ReleaseDeletesEverySoundLeftAndWritesNoLog) {
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("seekwell_audio_release_" + std::to_string(getpid()) + ".log");
  // A log left by an earlier process with the same id would fail the last check.
  std::filesystem::remove(log);
  UtilsStrCopyW(m_shared->m_szLogPath, UtilsUtf8ToUtf16(log.string()).c_str());
  for (int i = 0; i < 3; ++i) {
    CAudioObjectDX81* sound = Create(i == 0 ? AUDIO_SHARED : 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->MakeAudioFromRaw(2, 44100, 44100, nullptr, nullptr), 0);
    sound->Play();
  }
  // One sound keeps a second user, yet Release must empty the list whatever the counts are.
  m_engine->m_plistAudioObjects.AddRef(m_engine->m_plistAudioObjects.GetFirst());
  EXPECT_EQ(m_engine->Release(), 0);
  EXPECT_TRUE(m_engine->m_plistAudioObjects.IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
