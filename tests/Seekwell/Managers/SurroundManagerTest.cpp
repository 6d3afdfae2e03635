// The surround manager on a headless game world of four objects (0 a level and 1 an interface,
// both shown, 2 and 3 off screen), over an audio engine that records what is asked of it, and
// once over the real DirectSound-shaped engine on the mixer's manual pump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <limits>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "Managers/ChaptersManager.h"
#include "Seekwell/ChunkFile.h"
#include "Seekwell/ManagerWorld.h"
#include "Orvane3D/AudioEngine.h"
#include "OrvaneAudio/AudioEngineDX81.h"
#include "OrvanePlatform/Backend.h"
#include "Orvane3D/AudioObject.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "SeekData/WavWriter.h"
#include "Managers/EffectManager.h"
#include "Managers/SurroundManager.h"

namespace {

// Keeps the low byte of each wide character, which is exact for the ASCII paths used here. A null
// pointer gives an empty string.
std::string SurroundNarrow(const wchar* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}

// Every request the manager makes of the audio engine, in order, as text: "create",
// "load <path>", "play <file>", "stop <file>", "volume <file> <v>", "loop <file> <0|1>",
// "destroy <file>". Files whose path is in failing do not load.
struct AudioLog {
  std::vector<std::string> events;
  // Holds whole paths as the manager passes them, such as "data/gone.wav", while the play, stop,
  // volume, loop and destroy events carry just the file name.
  std::set<std::string> failing;
  // Matches by prefix: rfind with start 0 can succeed at the beginning of the text alone. So "load
  // " counts every load, and "load data/gone.wav" counts the attempts on one path.
  size_t Count(const std::string& prefix) const {
    return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                             [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
  }
};

// An audio object without sound or time. Its flags change when a method is called or a test writes
// them, so a sound that has been played stays "playing" until it is stopped.
class RecordingAudio : public CAudioObject {
 public:
  explicit RecordingAudio(AudioLog* log) : m_log(log) {}
  i32 Play() override {
    m_bPlaying = true;
    m_log->events.push_back("play " + m_file);
    return 0;
  }
  i32 Stop() override {
    m_bPlaying = false;
    m_log->events.push_back("stop " + m_file);
    return 0;
  }
  // std::to_string writes six decimals, which is why the expected events read "volume tick.wav
  // 0.600000".
  i32 SetVolume(f32 volume) override {
    m_fVolume = volume;
    m_log->events.push_back("volume " + m_file + " " + std::to_string(volume));
    return 0;
  }
  f32 GetVolume() override { return m_fVolume; }
  i32 SetLooping(bool looping) override {
    m_bLooping = looping;
    m_log->events.push_back("loop " + m_file + (looping ? " 1" : " 0"));
    return 0;
  }
  bool IsLooping() override { return m_bLooping; }
  bool IsPlaying() override { return m_bPlaying; }
  bool IsLoaded() override { return m_bLoaded; }
  // The attempt is logged before the failure check, so a test can count retries. A refused load
  // leaves m_file and m_bLoaded as they were, and a later successful load on the same object names
  // it after the file that really loaded.
  i32 LoadAudioFromFile(const wchar* path, bool) override {
    const std::string p = SurroundNarrow(path);
    m_log->events.push_back("load " + p);
    if (m_log->failing.count(p)) return ERR_FAILED;
    // Takes the part after the last slash. Without a slash rfind gives npos, and npos + 1 wraps to
    // 0, so the whole path is kept.
    m_file = p.substr(p.rfind('/') + 1);
    m_bLoaded = true;
    return 0;
  }
  // Logs nothing, so unloading without destroying does not show among the events.
  i32 Release() override {
    m_bLoaded = false;
    return 0;
  }

  AudioLog* m_log;
  std::string m_file;
  bool m_bPlaying = false;
  bool m_bLooping = false;
  bool m_bLoaded = false;
  f32 m_fVolume = 1.0f;
};

// Makes recording objects and counts those alive, so that the fixture can tell at the end whether
// the manager gave each one back. With m_bFailCreate set, the request is still logged but returns
// null.
class SurroundAudioEngine : public CAudioEngine {
 public:
  SurroundAudioEngine(CSharedInfos* s, AudioLog* log) : CAudioEngine(s), m_log(log) {}
  CAudioObject* CreateAudioObject(u32 creationFlags, u32) override {
    m_log->events.push_back("create");
    if (m_bFailCreate) return nullptr;
    auto* audio = new RecordingAudio(m_log);
    audio->m_nCreationFlags = creationFlags;
    ++m_nLive;
    return audio;
  }
  // A null object is refused before anything is logged or counted. The cast holds because the
  // objects handed out by this engine are RecordingAudio.
  i32 DestroyAudioObject(CAudioObject* object) override {
    if (!object) return ERR_FAILED;
    m_log->events.push_back("destroy " + static_cast<RecordingAudio*>(object)->m_file);
    --m_nLive;
    delete object;
    return 0;
  }
  AudioLog* m_log;
  bool m_bFailCreate = false;
  i32 m_nLive = 0;
};

// Valid just for sounds made by SurroundAudioEngine. A sound that has not been prepared, or was
// destroyed, has a null m_pAudio, and the result is then null too.
RecordingAudio* Audio(const SurroundSound* sound) { return static_cast<RecordingAudio*>(sound->m_pAudio); }

// Owns the world, the recording engine and the manager under test, and wires them together through
// the world's pointers. The tests drive the manager directly and check both its public tables and
// the event log.
class SurroundManagerTest : public ::testing::Test, protected ManagerWorld<> {
 protected:
  // Objects 0 and 1 go into the focus list as shown and active, 2 and 3 stay out of it, and object
  // 0 becomes the current level. The path "data/" is what every expected load path starts with,
  // and the fixed seed makes random draws repeatable.
  void SetUp() override {
    AttachWorld(4);
    for (u32 i = 0; i < 4; ++i) {
      auto* object = new ManagedTestObject(s, i, i == 1 ? 257 : 513);
      PlaceObject(object, 1);
      if (i < 2) {
        object->m_bShown = 1;
        object->m_bScriptActive = 1;
        m_objects.m_listFocus.AddTail(object, false);
      }
    }
    m_objects.m_pCurrentLevel = m_objects.m_ppObjects[0];
    UtilsStrCopyW(s->m_szDataPath, u"data/");
    m_world.m_pAudioEngine = &m_engine;
    m_world.m_pSurroundManager = &m_sounds;
    UtilsRandomSeed(s, 1234);
  }
  // The manager is released first, while the world still points at the engine, because its audio
  // objects go back through that engine. The live count is checked next, and the pointers to the
  // fixture's members are cleared before the world is taken down.
  void TearDown() override {
    m_sounds.Release();
    EXPECT_EQ(m_engine.m_nLive, 0) << "every audio object made is destroyed";
    m_world.m_pSurroundManager = nullptr;
    m_world.m_pAudioEngine = nullptr;
    // Some tests aim this at a settings object local to their own body, so it must not outlive the
    // test.
    s->m_pParametersApp = nullptr;
    DetachWorld();
  }
  // No range check: the index must come from the manager's own tables.
  SurroundSound* Sound(i32 index) { return m_sounds.m_apSounds[index]; }
  // Looks up through FindOrAddSound, so asking for an unknown name adds it to the table instead of
  // failing. Tests that check m_nSoundCount have to mind this.
  SurroundSound* Sound(const char* name) {
    const i32 index = m_sounds.FindOrAddSound(name);
    return index < 0 ? nullptr : Sound(index);
  }
  // An ambient sound of the level, prepared: its entry and its sound.
  AmbientSound& AddAmbient(const char* name, const char* options, i32 loop = 0) {
    // The order matters: the sound record of object 0 must exist before an ambient entry can be
    // set, and the preparation then gives the sound its audio object.
    EXPECT_EQ(m_sounds.AddObjectSound(0, name), 0);
    EXPECT_EQ(m_sounds.SetSurroundSound(0, name, options, loop, 0.0f, 0.0f), 0);
    EXPECT_EQ(m_sounds.PrepareAllSounds(), 0);
    ObjectSounds* record = m_sounds.m_apObjectSounds[0];
    // The new entry is the last one as long as the name is new to the level. A name already
    // registered would update its older entry instead.
    return record->ambients[record->ambientCount - 1];
  }
  // The sound names of an object in list order, which is also the order of its item click
  // positions. An object without a record gives an empty list.
  std::vector<std::string> Names(u32 object) {
    std::vector<std::string> names;
    const ObjectSounds* record = m_sounds.m_apObjectSounds[object];
    for (u32 i = 0; record && i < record->soundCount; ++i) names.push_back(Sound(record->sounds[i])->m_szName);
    return names;
  }

  AudioLog m_log;
  SurroundAudioEngine m_engine{m_world.m_pSharedInfos, &m_log};
  // Declared last, so it is destroyed first, while the engine and the log it reaches are still
  // alive.
  CSurroundManager m_sounds{m_world.m_pSharedInfos};
};

TEST_F(SurroundManagerTest, PrepareForRunLoadsAndKeepsTheClickSounds) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  EXPECT_EQ(m_sounds.m_nObjectCount, 4u);
  ASSERT_EQ(m_sounds.m_nSoundCount, 3u);
  EXPECT_EQ(m_sounds.m_nNullClickSound, 0);
  EXPECT_EQ(m_sounds.m_nDefaultClickSound, 1);
  EXPECT_EQ(m_sounds.m_nNegativeClickSound, 2);
  EXPECT_EQ(m_sounds.m_nAbuseClickSound, -1) << "no abuse sound by default";
  for (const char* path : {"load data/null_click.wav", "load data/default_click.wav", "load data/negative_click.wav"})
    EXPECT_EQ(m_log.Count(path), 1u) << path;
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_EQ(Sound(i)->m_bKeep, 1);
    EXPECT_EQ(Sound(i)->m_nLoadState, SURROUND_LOAD_PREPARED);
  }
  // The index is -1, so there is nothing to play and the call reports failure instead of falling
  // back to another click.
  EXPECT_EQ(m_sounds.PlayAbuseClickSound(), ERR_FAILED);
  ASSERT_EQ(m_sounds.PlayDefaultClickSound(), 0);
  EXPECT_EQ(m_log.events.back(), "play default_click.wav");
  EXPECT_NEAR(Audio(Sound(1))->m_fVolume, 1.0f, 1e-6);

  // Other settings; an empty null click sound fails the run.
  const std::string text = "[SOUNDS]\nDEFAULT_CLICK_FILE_NAME = c/d.wav\nABUSE_CLICK_FILE_NAME = abuse.wav\n";
  CUtilsParametersStatic app(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), 0);
  s->m_pParametersApp = &app;
  // The manager is released before each new run, so that the click sounds are chosen afresh from
  // the settings now in place.
  m_sounds.Release();
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  // The folder part of a configured name belongs to the sound's name; it is not cut down to the
  // file.
  EXPECT_STREQ(Sound(m_sounds.m_nDefaultClickSound)->m_szName, "c/d.wav");
  EXPECT_STREQ(Sound(m_sounds.m_nAbuseClickSound)->m_szName, "abuse.wav");
  const std::string empty = "[SOUNDS]\nNULL_CLICK_FILE_NAME = \n";
  CUtilsParametersStatic bad(reinterpret_cast<const u8*>(empty.data()), static_cast<u32>(empty.size()), 0);
  s->m_pParametersApp = &bad;
  m_sounds.Release();
  EXPECT_EQ(m_sounds.PrepareForRun(), ERR_FAILED);
}

TEST_F(SurroundManagerTest, PreparationPhases) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  // Two sounds for the shown level and two for hidden object 2. Adding a sound also requests it,
  // so all four are created and loaded below whether their object is shown or not.
  for (const char* name : {"a.wav", "b.wav"}) ASSERT_EQ(m_sounds.AddObjectSound(0, name), 0);
  for (const char* name : {"c.wav", "d.wav"}) ASSERT_EQ(m_sounds.AddObjectSound(2, name), 0);
  // Drops the creates and loads of the three click sounds, so that the counts below concern the
  // new sounds.
  m_log.events.clear();
  ASSERT_EQ(m_sounds.PrepareAllSounds(), 0);
  EXPECT_EQ(m_log.Count("create"), 4u);
  EXPECT_EQ(m_log.Count("load "), 4u) << "only the requested sounds load; the kept ones are loaded already";

  // A level change keeping half: object 2 leaves, its sounds lose their last use; b still
  // plays steadily although no shown object needs it, so it fades out.
  ASSERT_EQ(m_sounds.ReleaseObjectSounds(2), 0);
  Sound("b.wav")->m_nState = SURROUND_STEADY;
  m_log.events.clear();
  // The order of a level change: clear all requests, request what the new level needs, then
  // prepare. The sounds of object 0 are requested again and kept, while c and d, with no use left,
  // have their audio objects destroyed in the preparation.
  ASSERT_EQ(m_sounds.ClearRequests(), 0);
  ASSERT_EQ(m_sounds.RequestObjectSounds(0), 0);
  ASSERT_EQ(m_sounds.PrepareAllSounds(), 0);
  EXPECT_EQ(m_log.Count("load "), 0u) << "sounds already loaded are not loaded again";
  EXPECT_EQ(m_log.Count("destroy c.wav"), 1u);
  EXPECT_EQ(m_log.Count("destroy d.wav"), 1u);
  EXPECT_EQ(Sound("c.wav")->m_pAudio, nullptr);
  EXPECT_NE(Sound("a.wav")->m_pAudio, nullptr);
  EXPECT_EQ(Sound("a.wav")->m_nLoadState, SURROUND_LOAD_PREPARED);
  EXPECT_EQ(m_sounds.m_listFading.GetCount(), 0u) << "b is requested again (state idle), so it does not fade";

  // The same change without a request for object 0. b is still in use, so its audio object stays,
  // but it is steady and unrequested, and the preparation moves it to the fading list.
  Sound("b.wav")->m_nState = SURROUND_STEADY;
  ASSERT_EQ(m_sounds.ClearRequests(), 0);
  ASSERT_EQ(m_sounds.PrepareAllSounds(), 0);
  EXPECT_EQ(m_sounds.m_listFading.GetCount(), 1u);
  EXPECT_EQ(m_sounds.m_listFading.GetFirst(), Sound("b.wav"));

  // Out of the fading list: one frame to fading out, then down by 0.1 per frame unit.
  Sound("b.wav")->m_fFade = 0.15f;
  Audio(Sound("b.wav"))->m_bPlaying = true;
  m_sounds.Update();
  EXPECT_EQ(Sound("b.wav")->m_nState, SURROUND_FADING_OUT);
  m_sounds.Update();
  EXPECT_NEAR(Sound("b.wav")->m_fLevel, 0.05f, 1e-6);
  m_sounds.Update();
  EXPECT_EQ(Sound("b.wav")->m_nState, SURROUND_IDLE);
  EXPECT_FALSE(Audio(Sound("b.wav"))->m_bPlaying);
  EXPECT_EQ(m_sounds.m_listFading.GetCount(), 0u);
}

TEST_F(SurroundManagerTest, AMissingFileIsReplacedByTheNullSound) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  // The full path is needed here, because the recording object compares the path as given to the
  // load call.
  m_log.failing = {"data/gone.wav"};
  ASSERT_EQ(m_sounds.AddObjectSound(0, "gone.wav"), 0);
  m_log.events.clear();
  ASSERT_EQ(m_sounds.PrepareAllSounds(), 0);
  EXPECT_EQ(m_log.Count("load data/gone.wav"), 2u) << "tried twice";
  EXPECT_EQ(m_log.Count("load data/sounds/null.wav"), 1u);
  EXPECT_EQ(Sound("gone.wav")->m_nLoadState, SURROUND_LOAD_PREPARED);
  // The entry keeps the name "gone.wav" while its audio object holds the null sound, so later
  // lookups by the old name still work and play silence's file.
  EXPECT_EQ(Audio(Sound("gone.wav"))->m_file, "null.wav");

  // Without a valid null sound the preparation fails and leaves the sound requested.
  m_log.failing = {"data/gone2.wav", "data/sounds/null.wav"};
  ASSERT_EQ(m_sounds.AddObjectSound(0, "gone2.wav"), 0);
  m_log.events.clear();
  EXPECT_EQ(m_sounds.PrepareAllSounds(), ERR_FAILED);
  EXPECT_EQ(m_log.Count("load data/sounds/null.wav"), 2u);
  EXPECT_EQ(Sound("gone2.wav")->m_nLoadState, SURROUND_LOAD_REQUESTED);

  // A different way to fail: no audio object can be made at all, although every file would load.
  m_engine.m_bFailCreate = true;
  m_log.failing.clear();
  ASSERT_EQ(m_sounds.AddObjectSound(0, "new.wav"), 0);
  EXPECT_EQ(m_sounds.PrepareAllSounds(), ERR_FAILED);
}

TEST_F(SurroundManagerTest, ClickSelectionAndPositions) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  EXPECT_EQ(m_sounds.SetDefaultClickSound(""), ERR_FAILED);
  EXPECT_EQ(m_sounds.SetNullClickSound(nullptr), ERR_FAILED);
  // Taken before the change, because choosing another default click must take back exactly one use
  // from the old sound.
  const u32 usesBefore = Sound("default_click.wav")->m_nUses;
  ASSERT_EQ(m_sounds.SetDefaultClickSound("x.wav"), 0);
  ASSERT_EQ(m_sounds.SetDefaultClickSound("x.wav"), 0);
  EXPECT_EQ(Sound("x.wav")->m_nUses, 1u) << "a second selection of the same name changes nothing";
  EXPECT_EQ(Sound("default_click.wav")->m_nUses, usesBefore - 1);
  // Selecting a sound requests it but does not load it, so the click stays silent until the next
  // preparation.
  EXPECT_EQ(Sound("x.wav")->m_nLoadState, SURROUND_LOAD_REQUESTED);
  m_log.events.clear();
  EXPECT_EQ(m_sounds.PlayDefaultClickSound(), ERR_FAILED) << "not prepared yet: silent";
  EXPECT_TRUE(m_log.events.empty());
  ASSERT_EQ(m_sounds.PrepareAllSounds(), 0);
  ASSERT_EQ(m_sounds.PlayDefaultClickSound(), 0);
  EXPECT_EQ(m_log.events.back(), "play x.wav");

  // Item click positions: 1-based, the same sound twice gets the same position.
  EXPECT_EQ(m_sounds.SetItemsClickSound(0, ""), 0);
  EXPECT_EQ(m_sounds.SetItemsClickSound(0, "drawer.wav"), 1);
  EXPECT_EQ(m_sounds.SetItemsClickSound(0, "lid.wav"), 2);
  EXPECT_EQ(m_sounds.SetItemsClickSound(0, "drawer.wav"), 1);
  EXPECT_EQ(Sound("drawer.wav")->m_nUses, 0u) << "an item click sound is not counted as a use";
  EXPECT_EQ(m_sounds.SetItemsClickSound(99, "drawer.wav"), 0);
  ASSERT_EQ(m_sounds.PrepareAllSounds(), 0);
  ASSERT_EQ(m_sounds.PlayItemClickSound(0, 2), 0);
  EXPECT_EQ(m_log.events.back(), "play lid.wav");

  // Positions and indexes from outside are checked (saved item states carry them).
  struct Bad {
    const char* what;
    i32 result;
  };
  // The calls run while the array is being filled, in the order written, and the results are
  // compared afterwards. They need the preparation above, so that a refusal comes from the bad
  // argument and not from a sound that is not loaded.
  const Bad bad[] = {
      {"position 0", m_sounds.PlayItemClickSound(0, 0)},
      {"position past the list", m_sounds.PlayItemClickSound(0, 3)},
      {"object without a record", m_sounds.PlayItemClickSound(1, 1)},
      {"object outside the table", m_sounds.PlayItemClickSound(99, 1)},
      {"request outside the table", m_sounds.RequestSound(m_sounds.m_nSoundCount)},
      {"play -1", m_sounds.PlaySoundIndex(-1)},
      {"play outside the table", m_sounds.PlaySoundIndex(static_cast<i32>(m_sounds.m_nSoundCount))},
      {"release outside the table", m_sounds.ReleaseSound(m_sounds.m_nSoundCount)},
      {"play a name the object lacks", m_sounds.PlaySound(0, "x.wav")},
  };
  for (const Bad& row : bad) EXPECT_EQ(row.result, ERR_FAILED) << row.what;
  // An item click sound can also be played by name, since it stands in the object's sound list.
  // x.wav was refused above because it is in the table but not in that list.
  ASSERT_EQ(m_sounds.PlaySound(0, "drawer.wav"), 0);
  EXPECT_EQ(m_log.events.back(), "play drawer.wav");
}

TEST_F(SurroundManagerTest, AmbientRegistration) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  // Refused before the name is entered: the count below is still the three click sounds.
  EXPECT_EQ(m_sounds.SetSurroundSound(1, "tick.wav", "fade_play", 0, 0.0f, 0.0f), ERR_FAILED)
      << "an object without a sound record";
  EXPECT_EQ(m_sounds.m_nSoundCount, 3u);
  ASSERT_EQ(m_sounds.AddObjectSound(0, "clock.wav"), 0);
  // The call fails for lack of a mode word, yet the entry is made and the minimum time of 2.0 is
  // stored. The next successful call relies on that value.
  EXPECT_EQ(m_sounds.SetSurroundSound(0, "tick.wav", "min_time", 0, 2.0f, 0.0f), ERR_FAILED) << "no mode word";
  ObjectSounds* record = m_sounds.m_apObjectSounds[0];
  ASSERT_EQ(record->ambientCount, 1u);
  EXPECT_EQ(record->ambients[0].mode, SURROUND_MODE_NONE);

  // The same sound again with a mode word updates that entry; the countdown is a uniform draw
  // of 30 x [min, max) frame units, worked out in double, from the ambient pauses' own source:
  // the world's is left alone.
  RandomSourceSeed(&m_sounds.m_ambientRandom, 77);
  // Drawing from a copy shows which number the manager will get without using it up in the
  // manager's own source.
  RandomSource copy = m_sounds.m_ambientRandom;
  const u32 r = RandomSourceNext(&copy);
  UtilsRandomSeed(s, 78);
  const u32 world = s->m_nRandomIndex;
  // Only max_time is among the option words, so the 0.0 passed as minimum is ignored and the
  // earlier 2.0 stays.
  ASSERT_EQ(m_sounds.SetSurroundSound(0, "tick.wav", "fade_play, max_time, loop", 1, 0.0f, 4.0f), 0);
  EXPECT_EQ(s->m_nRandomIndex, world);
  ASSERT_EQ(record->ambientCount, 1u);
  AmbientSound& entry = record->ambients[0];
  EXPECT_EQ(entry.mode, SURROUND_FADE_PLAY);
  EXPECT_EQ(entry.minTime, 2.0f);
  EXPECT_EQ(entry.maxTime, 4.0f);
  // With times 2 and 4 the draw runs from 30 x 2 = 60 up to 30 x 4 = 120 frame units. The
  // comparison is exact, so the expected value is worked out in double and narrowed to f32 once at
  // the end.
  EXPECT_EQ(entry.countdown, static_cast<f32>(60.0 + 2.0 * static_cast<double>(r) * 30.0 / 4294967296.0));
  EXPECT_EQ(entry.loop, 1);
  EXPECT_EQ(Sound("tick.wav")->m_bLoop, 1);

  // A mode word alone keeps the times, countdown and loop; the last mode word wins.
  const f32 countdown = entry.countdown;
  // No time or loop word is given, so the 9.0s and the loop value 0 are ignored. The unknown word
  // "bogus" is passed over, and fade_stop wins because it comes after force_play.
  ASSERT_EQ(m_sounds.SetSurroundSound(0, "tick.wav", "force_play,fade_stop,bogus", 0, 9.0f, 9.0f), 0);
  EXPECT_EQ(entry.mode, SURROUND_FADE_STOP);
  EXPECT_EQ(entry.countdown, countdown);
  EXPECT_EQ(entry.loop, 1);
  EXPECT_EQ(entry.minTime, 2.0f);

  // With an audio object: the loop flag reaches it, and a play mode silences it for its fade.
  ASSERT_EQ(m_sounds.RequestSound(static_cast<u32>(m_sounds.FindOrAddSound("tick.wav"))), 0);
  ASSERT_EQ(m_sounds.PrepareAllSounds(), 0);
  // The word "loop" with the value 0 turns looping off again, after it was switched on above.
  ASSERT_EQ(m_sounds.SetSurroundSound(0, "tick.wav", "fade_play,loop", 0, 0.0f, 0.0f), 0);
  EXPECT_FALSE(Audio(Sound("tick.wav"))->m_bLooping);
  EXPECT_EQ(Sound("tick.wav")->m_fLevel, 0.0f);
}

// One update of one ambient entry of the level, by (mode, state) and what the entry holds.
struct AmbientCase {
  const char* what;
  // Modes run from 1 to 4: fade play, force play, fade stop, force stop, with 0 for none. States
  // run from 0 to 3: idle, fading in, fading out, steady. The rows use the bare numbers so that
  // out-of-range values can be tried too.
  u32 mode;
  u32 state;
  u8 loop;
  f32 fade;
  // Counts down by 1 for each update while the sound is idle in a play mode. A value of 0.5
  // therefore runs out in the next update.
  f32 countdown;
  bool playing;
  // after the update
  u32 state2;
  f32 fade2;
  f32 level2;  // -1: the level is not set
  const char* event;  // the last audio event, or "" for none
};

class SurroundAmbientTable : public SurroundManagerTest, public ::testing::WithParamInterface<AmbientCase> {};

// Builds a valid prepared entry first and then overwrites its mode, state, fade and countdown by
// hand, so that each combination is tested without the updates that would normally lead to it.
TEST_P(SurroundAmbientTable, OneUpdate) {
  const AmbientCase& c = GetParam();
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  AmbientSound& entry = AddAmbient("tick.wav", "fade_play");
  SurroundSound* sound = Sound("tick.wav");
  entry.mode = c.mode;
  entry.loop = c.loop;
  entry.countdown = c.countdown;
  sound->m_nState = c.state;
  sound->m_fFade = c.fade;
  // A marker value: rows whose level must not be set check that it is still 0.5 afterwards.
  sound->m_fLevel = 0.5f;
  Audio(sound)->m_bPlaying = c.playing;
  m_log.events.clear();
  m_sounds.Update();
  EXPECT_EQ(sound->m_nState, c.state2);
  EXPECT_NEAR(sound->m_fFade, c.fade2, 1e-5);
  EXPECT_NEAR(sound->m_fLevel, c.level2 < 0.0f ? 0.5f : c.level2, 1e-5);
  if (c.level2 >= 0.0f) {
    EXPECT_NEAR(Audio(sound)->m_fVolume, c.level2, 1e-5);
  }
  // Compares the last event alone. When a play mode starts a sound, the play request comes after
  // any volume change, so those rows end in "play tick.wav".
  EXPECT_EQ(m_log.events.empty() ? std::string() : m_log.events.back(), c.event);
  // Applies to rows that are still counting, such as 5.0 going to 4.0. Rows that start below 1
  // expire in this update and are left out.
  if (c.mode <= SURROUND_FORCE_PLAY && c.state == SURROUND_IDLE && c.countdown >= 1.0f) {
    EXPECT_EQ(entry.countdown, c.countdown - 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ModeByState, SurroundAmbientTable,
    ::testing::Values(
        AmbientCase{"fade_play idle counting", 1, 0, 0, 0.0f, 5.0f, false, 0, 0.0f, -1.0f, ""},
        AmbientCase{"fade_play idle expires", 1, 0, 0, 0.3f, 0.5f, false, 1, 0.0f, 0.0f, "play tick.wav"},
        AmbientCase{"fade_play idle expires while playing", 1, 0, 0, 0.3f, 0.5f, true, 1, 0.0f, 0.0f,
                    "volume tick.wav 0.000000"},
        AmbientCase{"force_play idle expires, loop", 2, 0, 1, 0.3f, 0.5f, false, 3, 0.0f, 1.0f, "play tick.wav"},
        AmbientCase{"force_play idle expires", 2, 0, 0, 0.3f, 0.5f, false, 0, 0.0f, 1.0f, "play tick.wav"},
        AmbientCase{"fade_play fading in", 1, 1, 0, 0.5f, 0.0f, true, 1, 0.6f, 0.6f, "volume tick.wav 0.600000"},
        AmbientCase{"fade_play fade-in ends, loop", 1, 1, 1, 0.95f, 0.0f, true, 3, 0.0f, 1.0f,
                    "volume tick.wav 1.000000"},
        AmbientCase{"force_play fade-in ends", 2, 1, 0, 0.95f, 0.0f, true, 0, 0.0f, 1.0f, "volume tick.wav 1.000000"},
        AmbientCase{"fade_play fading out", 1, 2, 0, 0.5f, 0.0f, true, 2, 0.4f, 0.4f, "volume tick.wav 0.400000"},
        AmbientCase{"fade_play fade-out ends, loop", 1, 2, 1, 0.05f, 0.0f, true, 1, 0.0f, 0.0f,
                    "volume tick.wav 0.000000"},
        AmbientCase{"fade_play fade-out ends", 1, 2, 0, 0.05f, 0.0f, true, 0, 0.0f, 0.0f, "volume tick.wav 0.000000"},
        AmbientCase{"fade_play steady, loop", 1, 3, 1, 0.2f, 0.0f, true, 3, 1.0f, 1.0f, "volume tick.wav 1.000000"},
        AmbientCase{"force_play steady", 2, 3, 0, 0.2f, 0.0f, true, 0, 1.0f, 1.0f, "volume tick.wav 1.000000"},
        AmbientCase{"fade_stop idle", 3, 0, 0, 0.3f, 0.5f, false, 3, 0.0f, 0.0f, "volume tick.wav 0.000000"},
        AmbientCase{"fade_stop fading in", 3, 1, 0, 0.5f, 0.0f, true, 2, 0.5f, 0.5f, "volume tick.wav 0.500000"},
        AmbientCase{"fade_stop fading out", 3, 2, 0, 0.5f, 0.0f, true, 2, 0.4f, 0.4f, "volume tick.wav 0.400000"},
        AmbientCase{"fade_stop fade-out ends", 3, 2, 1, 0.05f, 0.0f, true, 3, 0.0f, 0.0f, "volume tick.wav 0.000000"},
        AmbientCase{"fade_stop steady", 3, 3, 0, 0.7f, 0.0f, true, 3, 0.0f, 0.0f, "stop tick.wav"},
        AmbientCase{"force_stop idle", 4, 0, 0, 0.3f, 0.5f, false, 3, 0.0f, 0.0f, "volume tick.wav 0.000000"},
        AmbientCase{"force_stop fading in", 4, 1, 0, 0.5f, 0.0f, true, 3, 0.0f, 0.0f, "volume tick.wav 0.000000"},
        AmbientCase{"force_stop fading out", 4, 2, 0, 0.5f, 0.0f, true, 3, 0.0f, 0.0f, "volume tick.wav 0.000000"},
        AmbientCase{"force_stop steady, stopped already", 4, 3, 0, 0.7f, 0.0f, false, 3, 0.0f, 0.0f,
                    "volume tick.wav 0.000000"},
        AmbientCase{"no mode: skipped", 0, 1, 0, 0.5f, 0.0f, true, 1, 0.5f, -1.0f, ""},
        AmbientCase{"state out of range: skipped", 1, 7, 0, 0.5f, 0.0f, true, 7, 0.5f, -1.0f, ""}),
    [](const ::testing::TestParamInfo<AmbientCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(SurroundManagerTest, AmbientsOfHiddenObjectsWait) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  AmbientSound& entry = AddAmbient("tick.wav", "force_play,loop", 1);
  // Due to run out in the next update, so an unchanged 0.5 shows that the entry was skipped
  // altogether and not merely held silent.
  entry.countdown = 0.5f;
  m_objects.m_ppObjects[0]->m_bShown = 0;
  m_sounds.Update();
  EXPECT_EQ(Sound("tick.wav")->m_nState, SURROUND_IDLE);
  EXPECT_EQ(entry.countdown, 0.5f);
  m_objects.m_ppObjects[0]->m_bShown = 1;
  // The wait ends where it stopped: the countdown expires at once, and force play with loop goes
  // directly to steady without a fade.
  m_sounds.Update();
  EXPECT_EQ(Sound("tick.wav")->m_nState, SURROUND_STEADY);
  EXPECT_TRUE(Audio(Sound("tick.wav"))->m_bPlaying);
}

// The player's volume reaches every sound with an audio object, even one still playing out
// after its fade-in that no list holds.
TEST_F(SurroundManagerTest, VolumeReachesEverySound) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  AddAmbient("tick.wav", "fade_play");
  SurroundSound* sound = Sound("tick.wav");
  m_sounds.SetSoundLevel(sound, 0.8f);
  // Set by hand while the state stays idle, which is how a sound without loop looks after its
  // fade-in.
  Audio(sound)->m_bPlaying = true;
  m_sounds.SetVolume(0.0f);
  EXPECT_EQ(Audio(sound)->m_fVolume, 0.0f);
  EXPECT_EQ(Audio(Sound(0))->m_fVolume, 0.0f);
  m_sounds.SetVolume(0.5f);
  // The volume is multiplied by the sound's own level: 0.5 x 0.8 = 0.4. The level survived the
  // volume of 0, so the balance returns when the volume is raised again.
  EXPECT_NEAR(Audio(sound)->m_fVolume, 0.4f, 1e-6);
  ASSERT_EQ(m_sounds.AddObjectSound(0, "late.wav"), 0);
  ASSERT_EQ(m_sounds.PrepareAllSounds(), 0);
  EXPECT_NEAR(Audio(Sound("late.wav"))->m_fVolume, 0.5f, 1e-6) << "loaded after the volume was set";
}

TEST_F(SurroundManagerTest, WithoutAudioEngineTablesStaySilent) {
  // Removed before the run is prepared, so that no step ever has an engine. The tables must fill
  // just as usual, because positions and saved states depend on them.
  m_world.m_pAudioEngine = nullptr;
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  EXPECT_EQ(m_sounds.m_nSoundCount, 3u);
  ASSERT_EQ(m_sounds.AddObjectSound(0, "clock.wav"), 0);
  ASSERT_EQ(m_sounds.SetSurroundSound(0, "clock.wav", "force_play", 0, 0.0f, 0.0f), 0);
  EXPECT_EQ(m_sounds.SetItemsClickSound(0, "drawer.wav"), 2);
  EXPECT_EQ(m_sounds.PrepareAllSounds(), 0);
  m_sounds.Update();
  m_sounds.SetVolume(0.3f);
  EXPECT_EQ(m_sounds.PlayDefaultClickSound(), ERR_FAILED);
  EXPECT_EQ(m_sounds.PlayItemClickSound(0, 2), ERR_FAILED);
  EXPECT_EQ(m_sounds.PlaySound(0, "clock.wav"), ERR_FAILED);
  EXPECT_TRUE(m_log.events.empty());
  // The level is shown and the entry has a play mode, but without an audio object the update does
  // not move its state.
  EXPECT_EQ(Sound("clock.wav")->m_nState, SURROUND_IDLE);
}

// ---- Profile chunk ----------------------------------------------------------------------------

// A state of every kind: declared sounds, an item click sound and two ambient entries.
void FillState(CSurroundManager& sounds) {
  ASSERT_EQ(sounds.AddObjectSound(0, "clock.wav"), 0);
  // Position 2, since clock.wav already holds the first place in the list of object 0.
  ASSERT_EQ(sounds.SetItemsClickSound(0, "drawer.wav"), 2);
  ASSERT_EQ(sounds.SetSurroundSound(0, "clock.wav", "fade_play,loop,min_time,max_time", 1, 1.0f, 3.0f), 0);
  ASSERT_EQ(sounds.AddObjectSound(2, "wind.wav"), 0);
  ASSERT_EQ(sounds.SetSurroundSound(2, "wind.wav", "force_stop", 0, 0.0f, 0.0f), 0);
  ASSERT_EQ(sounds.PrepareAllSounds(), 0);
}

TEST_F(SurroundManagerTest, StateRoundTripAndRemapUnderOtherSettings) {
  // Written with an abuse click sound in the settings, so every later position is one higher
  // than in a run without it.
  const std::string text = "[SOUNDS]\nABUSE_CLICK_FILE_NAME = abuse.wav\n";
  CUtilsParametersStatic app(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), 0);
  s->m_pParametersApp = &app;
  // Four click sounds come first, so clock.wav is written at index 4. In a run without the abuse
  // sound it lands at 3, so the stored indexes must be matched by name.
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  FillState(m_sounds);
  const std::vector<u8> saved = SavedState(m_sounds, SURROUND_MANAGER_CHUNK);

  // The same settings: the same bytes again.
  {
    ChunkFile file(SURROUND_MANAGER_CHUNK, saved);
    ASSERT_EQ(m_sounds.LoadState(file.chunk), 0);
    EXPECT_EQ(SavedState(m_sounds, SURROUND_MANAGER_CHUNK), saved);
  }

  // The settings change without another PrepareForRun: loading the state chooses the click sounds
  // again by itself, as the -1 for the abuse sound shows.
  s->m_pParametersApp = nullptr;
  ChunkFile file(SURROUND_MANAGER_CHUNK, saved);
  ASSERT_EQ(m_sounds.LoadState(file.chunk), 0);
  EXPECT_EQ(m_sounds.m_nAbuseClickSound, -1);
  EXPECT_EQ(Names(0), (std::vector<std::string>{"clock.wav", "drawer.wav"}));
  EXPECT_EQ(Names(2), (std::vector<std::string>{"wind.wav"}));
  EXPECT_EQ(m_sounds.m_apObjectSounds[1], nullptr);
  const ObjectSounds* level = m_sounds.m_apObjectSounds[0];
  ASSERT_EQ(level->ambientCount, 1u);
  EXPECT_STREQ(Sound(static_cast<i32>(level->ambients[0].sound))->m_szName, "clock.wav");
  EXPECT_EQ(level->ambients[0].mode, SURROUND_FADE_PLAY);
  EXPECT_EQ(level->ambients[0].minTime, 1.0f);
  EXPECT_STREQ(Sound(static_cast<i32>(m_sounds.m_apObjectSounds[2]->ambients[0].sound))->m_szName, "wind.wav");
  EXPECT_EQ(Sound("clock.wav")->m_bLoop, 1);
  // One use from the list of object 0. The ambient entry naming the same sound does not add a
  // second.
  EXPECT_EQ(Sound("clock.wav")->m_nUses, 1u);

  // The level's ambient sounds are idle and requested; the others steady at level 0.
  EXPECT_EQ(Sound("clock.wav")->m_nState, SURROUND_IDLE);
  EXPECT_EQ(Sound("clock.wav")->m_nLoadState, SURROUND_LOAD_REQUESTED);
  EXPECT_EQ(Sound("wind.wav")->m_nState, SURROUND_STEADY);
  EXPECT_EQ(Sound("wind.wav")->m_nLoadState, SURROUND_LOAD_NONE);
  EXPECT_EQ(Sound("wind.wav")->m_fLevel, 0.0f);

  // The resumed item click sound plays the right file.
  ASSERT_EQ(m_sounds.RequestObjectSounds(0), 0);
  ASSERT_EQ(m_sounds.PrepareAllSounds(), 0);
  ASSERT_EQ(m_sounds.PlayItemClickSound(0, 2), 0);
  EXPECT_EQ(m_log.events.back(), "play drawer.wav");
}

// An object of many sounds: each keeps its position when attached again, also after the
// state went through a save and a load (whose lists are rebuilt without the attach path).
TEST_F(SurroundManagerTest, ManySoundsOfOneObjectKeepTheirPositions) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  std::vector<std::string> names;
  for (u32 i = 0; i < 100; ++i) names.push_back("s" + std::to_string(i) + ".wav");
  std::vector<u32> positions;
  for (const std::string& name : names) positions.push_back(m_sounds.SetItemsClickSound(0, name.c_str()));
  for (u32 i = 0; i < names.size(); ++i) ASSERT_EQ(positions[i], i + 1);
  const std::vector<u8> saved = SavedState(m_sounds, SURROUND_MANAGER_CHUNK);
  // The first pass attaches the names to the lists built by the calls above, the second to the
  // lists rebuilt by the load at the end of the first. In both, the count must not grow.
  for (int pass = 0; pass < 2; ++pass) {
    for (u32 i = 0; i < names.size(); ++i) EXPECT_EQ(m_sounds.SetItemsClickSound(0, names[i].c_str()), positions[i]);
    EXPECT_EQ(m_sounds.m_apObjectSounds[0]->soundCount, names.size());
    ChunkFile file(SURROUND_MANAGER_CHUNK, saved);
    ASSERT_EQ(m_sounds.LoadState(file.chunk), 0);
  }
  // The last load has just replaced the lists, so this also checks that a new name goes behind all
  // 100 restored ones.
  EXPECT_EQ(m_sounds.SetItemsClickSound(0, "new.wav"), names.size() + 1);
}

// Little-endian bytes of a chunk's data.
struct ChunkBytes {
  ChunkBytes& U32(u32 v) { return Raw(&v, 4); }
  ChunkBytes& U8(u8 v) { return Raw(&v, 1); }
  ChunkBytes& F32(f32 v) { return Raw(&v, 4); }
  // Writes the length including the end byte, a byte 1, the characters with every bit inverted,
  // and a plain 0. "a.wav" gives length 6 and takes 4 + 1 + 5 + 1 = 11 bytes.
  ChunkBytes& Name(const char* name) {
    const u32 length = static_cast<u32>(std::strlen(name)) + 1;
    U32(length).U8(1);
    for (u32 i = 0; i + 1 < length; ++i) U8(static_cast<u8>(~static_cast<u8>(name[i])));
    return U8(0);
  }
  ChunkBytes& Raw(const void* p, size_t n) {
    data.insert(data.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
    return *this;
  }
  std::vector<u8> data;
};

// A chunk of N objects (the first with one sound and one ambient entry) and the table, with
// one field replaced.
struct StateBytes {
  u32 objects = 4;
  u8 present = 1;
  u32 soundCount = 1;
  u32 listSound = 1;
  u32 ambientCount = 1;
  u32 ambientSound = 0;
  u32 mode = 1;
  f32 minTime = 1.0f;
  f32 countdown = 2.0f;
  u32 tableCount = 2;
  const char* secondName = "b.wav";
  size_t cut = 0;  // bytes dropped from the end
  std::vector<u8> Build() const {
    ChunkBytes b;
    b.U32(objects).U8(present);
    b.U32(soundCount);
    // Writes at most four entries whatever the count says, so a huge count promises far more data
    // than follows, without the test having to build it. The ambient list below works the same
    // way.
    for (u32 i = 0; i < soundCount && i < 4; ++i) b.U32(listSound);
    b.U32(ambientCount);
    for (u32 i = 0; i < ambientCount && i < 4; ++i)
      b.U8(1).F32(minTime).F32(2.0f).F32(countdown).U32(ambientSound).U32(mode);
    // The remaining objects are marked absent with a 0 byte, at most three of them.
    for (u32 i = 1; i < objects && i < 4; ++i) b.U8(0);
    // Two table entries are written even when tableCount claims more.
    b.U32(tableCount).Name("a.wav").U32(1).U8(0).U8(1).Name(secondName).U32(2).U8(0).U8(0);
    // After the second name come 4 + 1 + 1 = 6 bytes. A cut of 1 therefore falls in the last
    // entry's final field, while a cut of 9 also takes the end byte and the last two characters of
    // "b.wav".
    b.data.resize(b.data.size() - cut);
    return b.data;
  }
};

TEST_F(SurroundManagerTest, DamagedStatesAreRefusedChangingNothing) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  {
    // Proves first that the hand-built layout is accepted. Without this, every damaged form could
    // be refused for a mistake in the layout itself.
    ChunkFile good(SURROUND_MANAGER_CHUNK, StateBytes{}.Build());
    ASSERT_EQ(m_sounds.LoadState(good.chunk), 0) << "the undamaged form loads";
    EXPECT_EQ(Names(0), (std::vector<std::string>{"b.wav"}));
  }
  m_sounds.Release();
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  FillState(m_sounds);
  // The saved bytes serve as the fingerprint of the whole state: saving again after each refused
  // load must give the same bytes, and the number of live audio objects must not move either.
  const std::vector<u8> before = SavedState(m_sounds, SURROUND_MANAGER_CHUNK);
  const u32 liveBefore = static_cast<u32>(m_engine.m_nLive);

  struct Damage {
    const char* what;
    StateBytes bytes;
  };
  // Applies one change to a fresh default chunk, so that no damage carries over into the next row.
  auto with = [](auto change) {
    StateBytes b;
    change(b);
    return b;
  };
  // The values sit at or beyond a limit: 5 objects in a world of 4, sound 2 in a table whose last
  // index is 1, mode 5 where 4 is the highest. The huge counts must be refused by comparing them
  // with the bytes left, before they are used as sizes.
  const Damage damages[] = {
      {"more objects than the construction", with([](StateBytes& b) { b.objects = 5; })},
      {"huge object count", with([](StateBytes& b) { b.objects = 0xFFFFFFFF; })},
      {"present byte 2", with([](StateBytes& b) { b.present = 2; })},
      {"sound list longer than the chunk", with([](StateBytes& b) { b.soundCount = 0x40000000; })},
      {"ambient list longer than the chunk", with([](StateBytes& b) { b.ambientCount = 0x10000000; })},
      {"list sound past the table", with([](StateBytes& b) { b.listSound = 2; })},
      {"ambient sound past the table", with([](StateBytes& b) { b.ambientSound = 7; })},
      {"mode 5", with([](StateBytes& b) { b.mode = 5; })},
      {"NaN time", with([](StateBytes& b) { b.minTime = std::numeric_limits<f32>::quiet_NaN(); })},
      {"infinite countdown", with([](StateBytes& b) { b.countdown = std::numeric_limits<f32>::infinity(); })},
      {"table longer than the chunk", with([](StateBytes& b) { b.tableCount = 0x20000000; })},
      {"empty name", with([](StateBytes& b) { b.secondName = ""; })},
      {"cut short", with([](StateBytes& b) { b.cut = 1; })},
      {"cut in a name", with([](StateBytes& b) { b.cut = 9; })},
  };
  for (const Damage& damage : damages) {
    ChunkFile file(SURROUND_MANAGER_CHUNK, damage.bytes.Build());
    EXPECT_EQ(m_sounds.LoadState(file.chunk), ERR_FAILED) << damage.what;
    EXPECT_EQ(SavedState(m_sounds, SURROUND_MANAGER_CHUNK), before) << damage.what;
    EXPECT_EQ(static_cast<u32>(m_engine.m_nLive), liveBefore) << damage.what;
  }
  // A chunk without data lacks even the object count and is refused too.
  ChunkFile empty(SURROUND_MANAGER_CHUNK, std::vector<u8>{});
  EXPECT_EQ(m_sounds.LoadState(empty.chunk), ERR_FAILED);
}

// ---- Wiring ---------------------------------------------------------------------------------------

TEST_F(SurroundManagerTest, ARefusedClickPlaysTheNullClickSound) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  // Goes through the objects manager, which has to find the surround manager through the world's
  // pointer set in SetUp.
  m_objects.PlayNullClickSound();
  ASSERT_FALSE(m_log.events.empty());
  EXPECT_EQ(m_log.events.back(), "play null_click.wav");
}

// A level entered: the requests are cleared, every object of the new level preloads its item
// sounds and requests its own, then everything is prepared at once.
class SoundLevelObject : public EnterableTestObject {
 public:
  SoundLevelObject(CSharedInfos* s, u32 index, std::vector<std::string>* log) : EnterableTestObject(s, index), m_log(log) {}
  i32 LoadElementSounds() override {
    m_log->push_back("preload " + std::to_string(m_nIndex));
    return 0;
  }
  std::vector<std::string>* m_log;
};

// Logs each call and then passes it on, so the order can be checked while the manager still does
// its real work. It shares one log with the level objects, which puts both kinds of step in a
// single sequence.
class SurroundRecorder : public CSurroundManager {
 public:
  SurroundRecorder(CSharedInfos* s, std::vector<std::string>* log) : CSurroundManager(s), m_log(log) {}
  i32 ClearRequests() override {
    m_log->push_back("clear");
    return CSurroundManager::ClearRequests();
  }
  i32 RequestObjectSounds(u32 object) override {
    m_log->push_back("request " + std::to_string(object));
    return CSurroundManager::RequestObjectSounds(object);
  }
  i32 PrepareAllSounds() override {
    m_log->push_back("prepare");
    return CSurroundManager::PrepareAllSounds();
  }
  i32 PlayNullClickSound() override {
    m_log->push_back("null click");
    return CSurroundManager::PlayNullClickSound();
  }
  std::vector<std::string>* m_log;
};

// A world of two objects and one chapter, with the recording manager but no audio engine. Sounds
// can be requested here, but none is loaded.
class SurroundLevelTest : public ::testing::Test, protected ManagerWorld<> {
 protected:
  void SetUp() override {
    AttachWorld(2);
    for (u32 i = 0; i < 2; ++i) PlaceObject(new SoundLevelObject(s, i, &m_log), 1);
    m_chapters.m_nChapterCount = 1;
    m_chapters.m_pChapters = static_cast<ChapterRow*>(UTILS_CALLOC(1, sizeof(ChapterRow)));
    m_chapters.m_pChapters[0] = {1, 1};
    m_world.m_pChaptersManager = &m_chapters;
    m_world.m_pSurroundManager = &m_sounds;
  }
  void TearDown() override {
    m_sounds.Release();
    m_world.m_pSurroundManager = nullptr;
    m_world.m_pChaptersManager = nullptr;
    DetachWorld();
  }
  std::vector<std::string> m_log;
  SurroundRecorder m_sounds{m_world.m_pSharedInfos, &m_log};
  CChaptersManager m_chapters{m_world.m_pSharedInfos};
};

TEST_F(SurroundLevelTest, EnteringALevelRequestsItsSoundsThenPrepares) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  ASSERT_EQ(m_sounds.AddObjectSound(1, "a.wav"), 0);
  // Removes what PrepareForRun and the setup have logged, so that the comparison covers the level
  // entry alone.
  m_log.clear();
  ASSERT_EQ(m_objects.EnterLevel(), 0);
  // Clearing must come before the requests or it would wipe them, and the preparation comes last
  // so that it sees them all. Object 0 does not appear, as it is not part of the level entered.
  EXPECT_EQ(m_log, (std::vector<std::string>{"clear", "preload 1", "request 1", "prepare"}));
  EXPECT_EQ(m_sounds.m_apSounds[m_sounds.FindOrAddSound("a.wav")]->m_nLoadState, SURROUND_LOAD_REQUESTED)
      << "no audio engine: requested, nothing loaded";

  // A release nobody takes plays the null click sound through the manager.
  m_log.clear();
  m_objects.OnPointerUp(5.0f, 5.0f, 0);
  EXPECT_EQ(m_log, (std::vector<std::string>{"null click"}));
}

// A level holding a storm requests its thunder when entered, and its glow rises again.
TEST_F(SurroundLevelTest, EnteringALevelRequestsItsThunderAndRestartsItsGlow) {
  ASSERT_EQ(m_sounds.PrepareForRun(), 0);
  // The name is put in the table without being attached to an object, so requesting the level's
  // own sounds would not reach it. The request has to come from the storm effect.
  const i32 thunder = m_sounds.FindOrAddSound("thunder.wav");
  ASSERT_GE(thunder, 0);
  ex->m_stormCycle.nSound = thunder;
  // Starts in phase 0 at position 0.0. After the level is entered the cycle must be in phase 1 at
  // 0.5, the third value given here.
  ex->m_pulseCycle = PulseCycle{0, 0.0f, 0.5f};
  CObjectsBase* level = m_objects.m_ppObjects[1];
  level->m_pEffects = new CEffectManager(s);
  ElementInfo* item = level->GetElement(0);
  item->m_pEffectRecord = static_cast<EffectRecord*>(UTILS_CALLOC(1, sizeof(EffectRecord)));
  *item->m_pEffectRecord = EffectRecord{1.0f, 0, 255, 0.0f};
  ASSERT_EQ(level->m_pEffects->AddEffect(EFFECT_TYPE_STORM, 1, 0), 1u);
  ASSERT_EQ(level->m_pEffects->AddEffect(EFFECT_TYPE_PULSE, 1, 0), 2u);
  ASSERT_EQ(m_objects.EnterLevel(), 0);
  EXPECT_EQ(m_sounds.m_apSounds[thunder]->m_nLoadState, SURROUND_LOAD_REQUESTED);
  EXPECT_EQ(ex->m_pulseCycle.nPhase, 1u);
  EXPECT_EQ(ex->m_pulseCycle.fPosition, 0.5f);
}

// ---- The real audio engine --------------------------------------------------------------------------

// The DirectSound-shaped engine on the manual mixer (time moves only when the test mixes) and
// the fake platform back end.
class SurroundRealAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformFake::Install();
    DirectSoundSetOutput(DirectSoundOutput::Manual);
  }
  // Puts the output back to the device, because the setting is shared by the whole process and
  // would carry over to later tests.
  void TearDown() override {
    DirectSoundSetOutput(DirectSoundOutput::Device);
    PlatformFake::Uninstall();
  }
  // A made-up handle that is merely not null. It is inline const and not constexpr because a
  // reinterpret_cast is not allowed in a constant expression.
  static inline const HWND kWindow = reinterpret_cast<HWND>(uintptr_t{1});
};

TEST_F(SurroundRealAudioTest, APreparedClickSoundPlays) {
  // The process id in the name keeps test runs going on at the same time from sharing a folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("surround_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "sounds");
  WavDesc tone;
  tone.rate = 44100;
  tone.seconds = 0.2f;
  tone.amplitude = 0.8f;
  WavDesc silence = tone;
  // Every file but the default click is silent, so a loud sample in the mix can come from no other
  // sound.
  silence.signal = WavSignal::Silence;
  for (const auto& [name, desc] : {std::pair{"null_click.wav", silence}, std::pair{"default_click.wav", tone},
                                   std::pair{"negative_click.wav", silence}, std::pair{"sounds/null.wav", silence}}) {
    const Bytes wav = BuildWav(desc);
    // The temporary stream is closed at the end of the statement, so each file is complete before
    // the manager loads it.
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
  }

  CSeekwellWorld world;
  CSharedInfos* shared = world.m_pSharedInfos;
  CAudioEngineDX81 engine(shared);
  ASSERT_EQ(engine.Load(kWindow), 0);
  world.m_pAudioEngine = &engine;
  shared->m_nNameSkip = -1;
  // The slash at the end is needed, since sound names are joined straight onto the data path.
  const std::string data = folder.string() + "/";
  UtilsStrCopyAtoW(data.c_str(), shared->m_szDataPath, UTILS_PATH_MAX);
  {
    // Kept in its own block and released inside it, so that the manager and its audio objects are
    // gone before the engine is released.
    CSurroundManager sounds(shared);
    ASSERT_EQ(sounds.PrepareForRun(), 0);
    ASSERT_NE(sounds.m_apSounds[sounds.m_nDefaultClickSound]->m_pAudio, nullptr);
    EXPECT_TRUE(sounds.m_apSounds[sounds.m_nDefaultClickSound]->m_pAudio->IsLoaded());
    ASSERT_EQ(sounds.PlayDefaultClickSound(), 0);
    // Room for 2048 frames of two samples each. The mix call moves time forward by just those
    // frames, so the result does not depend on the speed of the machine.
    std::vector<int16_t> out(2048 * 2);
    ASSERT_EQ(DirectSoundMix(engine.m_block.pDevice, out.data(), 2048), DS_OK);
    // Finds the largest absolute sample. Widening to int first keeps -32768 representable once its
    // sign is dropped. A tone at 0.8 of full scale peaks near 26000, so the limit of 1000 leaves
    // ample room for mixer gain while silence stays well below it.
    const int peak =
        std::accumulate(out.begin(), out.end(), 0, [](int m, int16_t v) { return std::max(m, std::abs(int{v})); });
    EXPECT_GT(peak, 1000) << "the click is heard";
    sounds.Release();
  }
  world.m_pAudioEngine = nullptr;
  engine.Release();
  std::filesystem::remove_all(folder);
}

}  // namespace
