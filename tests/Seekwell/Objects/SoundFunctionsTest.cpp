// The sounds of game objects: the sound and music script functions called from an object's own
// script, the sounds an object registers, requests and releases, and the sounds of its clicks.
// The world is a headless game world with an audio engine whose sounds only record what is done
// to them, the real music manager on it, and a surround manager and a click-abuse penalty that
// record their calls (their own behaviour is tested with them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Objects/Abuse.h"
#include "Managers/EffectManager.h"
#include "Kest/ScriptStatus.h"
#include "Seekwell/ObjectsFixture.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D/AudioObject.h"
#include "Orvane3D_ToolBox/MusicManager.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "Script/ScriptBaseKest.h"
#include "World/SeekwellWorld.h"
#include "Managers/SurroundManager.h"

namespace {

std::string Narrow(const wchar* text) { return text ? UtilsUtf16ToUtf8(text) : std::string(); }

// A sound that records what is done to it.
class RecordingSound : public CAudioObject {
 public:
  using CAudioObject::CAudioObject;
  i32 LoadAudioFromFile(const wchar* path, bool keepPath) override {
    CAudioObject::LoadAudioFromFile(path, keepPath);
    loaded = true;
    events.push_back("load " + Narrow(m_szName));
    return 0;
  }
  i32 Release() override {
    events.push_back("release");
    loaded = playing = false;
    return CAudioObject::Release();
  }
  i32 Play() override {
    events.push_back("play");
    playing = loaded;
    return 0;
  }
  i32 Stop() override {
    events.push_back("stop");
    playing = false;
    return 0;
  }
  bool IsLoaded() override { return loaded; }
  bool IsPlaying() override { return playing; }

  bool loaded = false, playing = false;
  std::vector<std::string> events;
};

// An audio engine whose one sound the test owns (the engine's list never holds it).
class RecordingAudioEngine : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  CAudioObject* CreateAudioObject(u32, u32) override { return &sound; }
  RecordingSound sound;
};

class SoundSurround : public CSurroundManager {
 public:
  using CSurroundManager::CSurroundManager;
  // The sound lists belong to the test.
  ~SoundSurround() override {
    m_apObjectSounds = nullptr;
    m_nObjectCount = 0;
  }
  // Every answer is a failure unless a caller needs another one: the callers must not care.
  i32 SetNullClickSound(const char* name) override { return Log("null=" + std::string(name)); }
  i32 SetDefaultClickSound(const char* name) override { return Log("default=" + std::string(name)); }
  i32 SetNegativeClickSound(const char* name) override { return Log("negative=" + std::string(name)); }
  i32 PlayNullClickSound() override { return Log("play null"); }
  i32 PlayDefaultClickSound() override { return Log("play default"); }
  i32 SetSurroundSound(u32 object, const char* name, const char* options, i32 loop, f32 minTime,
                       f32 maxTime) override {
    return Log("surround " + std::to_string(object) + " " + name + " " + options + " " + std::to_string(loop) + " " +
               std::to_string(minTime) + " " + std::to_string(maxTime));
  }
  i32 PlaySound(u32 object, const char* name) override { return Log("play " + std::to_string(object) + " " + name); }
  i32 RequestSound(u32 sound) override { return Log("request " + std::to_string(sound), 0); }
  i32 AddObjectSound(u32 object, const char* name) override {
    return Log("add " + std::to_string(object) + " " + name, std::string(name) == "bad.wav" ? ERR_FAILED : 0);
  }
  // Position 2 of the object's list; none for an empty name.
  i32 SetItemsClickSound(u32 object, const char* name) override {
    return Log("items " + std::to_string(object) + " " + name, name[0] ? 2 : 0);
  }
  i32 PlayItemClickSound(u32 object, u32 position) override {
    return Log("play item " + std::to_string(object) + " " + std::to_string(position));
  }
  i32 ReleaseObjectSounds(u32 object) override { return Log("release " + std::to_string(object), 0); }

  i32 Log(const std::string& line, i32 answer = ERR_FAILED) {
    calls.push_back(line);
    return answer;
  }
  std::vector<std::string> calls;
};

class RecordingAbuse : public CAbuse {
 public:
  using CAbuse::CAbuse;
  i32 CountMisclick() override {
    ++misclicks;
    return 0;
  }
  u32 misclicks = 0;
};

constexpr u32 kContext = 0x0FFFFFDF;

// A long music name: 259 characters fit the music manager's buffer, 260 do not.
std::string LongName(size_t length) { return "music/" + std::string(length - 10, 'm') + ".wav"; }

const std::string kSoundScript =
    "function OnStart() { return 1; }\n"
    "function sounds() {\n"
    "  setNullClickSound(\"n.wav\"); setDefaultClickSound(\"d.wav\"); setNegativeClickSound(\"x.wav\");\n"
    "  setSurroundSound(\"wind.wav\", \"fade_play,loop\", 1, 2.5, 4.0); playSound(\"bell.wav\");\n"
    "  setCursor(\"hand\"); return 1;\n"
    "}\n"
    "function clicks() { setItemsClickSound(\"item0, item1\", \"click.wav\"); return 1; }\n"
    "function silent() { setItemsClickSound(\"item1\", \"\"); return 1; }\n"
    "function foreign() { setItemsClickSound(\"item2,@OBJ002@item0,item3\", \"tick.wav\"); return 1; }\n"
    "function musicA() { setMusic(\"music/a.wav\"); return 1; }\n"
    "function musicB() { setMusic(\"music/b.wav\"); return 1; }\n"
    "function musicOff() { setMusic(\"\"); return 1; }\n"
    "function musicFits() { setMusic(\"" + LongName(259) + "\"); return 1; }\n"
    "function musicTooLong() { setMusic(\"" + LongName(260) + "\"); return 1; }\n";

class SoundFunctions : public ObjectsFixtureOf<CSeekwellWorld> {
 protected:
  void SetUp() override {
    ObjectsFixtureOf<CSeekwellWorld>::SetUp();
    UseDesignViews();
    // The music files (their content is never read).
    for (const char* name : {"music/a.wav", "music/b.wav"}) folder.Write(name, Bytes{0});
    UtilsStrCopyW(s->m_szDataPath, UtilsUtf8ToUtf16(folder.Path("")).c_str());
    world.m_pAudioEngine = &audio;
    ASSERT_EQ(music.Load(), 0);
    world.m_pMusicManager = &music;
    world.m_pSurroundManager = &surround;
    world.m_pAbuse = &abuse;

    ObjectDescription desc = SimpleObject(4);
    desc.sounds = {"a.wav", "bad.wav", "c.wav"};
    for (u32 i = 0; i < 4; ++i) desc.items[i].positions = {{150.0f * static_cast<f32>(i) + 100.0f, 100.0f, 0.0f, ""}};
    UsePacker(ObjectFiles(0, desc, nullptr, {kSoundScript}));
    room = MakeObject(0);
    ASSERT_EQ(ReadElementFile(room, 0), 0);
    ASSERT_EQ(room->LoadReleaseModel(0), 0);
    ASSERT_EQ(room->m_pScript->LoadScript(u"_raw.full.Win32/_object_0.0.script"), 0);
    for (u32 i = 0; i < 4; ++i) room->GetElement(i)->m_nState = ITEM_CLICKABLE;
    engine->BeginScene();
    room->Draw();

    // Object 1, one item, for the items of another object.
    objects.push_back(std::make_unique<TestObject>(s, 1, kTestInterfaceType));
    other = objects.back().get();
    other->m_pElements = other->AllocElements(1);
    ASSERT_NE(other->m_pElements, nullptr);
    other->m_nElementCount = 1;
    CObjectsBase::InitElementRecord(other->GetElement(0));
    other->GetElement(0)->m_szName = UtilsStrDupA("item0", 0);

    manager.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(2, sizeof(CObjectsBase*)));
    ASSERT_NE(manager.m_ppObjects, nullptr);
    manager.m_ppObjects[0] = room;
    manager.m_ppObjects[1] = other;
    manager.m_nObjectCount = 2;
    world.m_pObjectsManager = &manager;
  }
  void TearDown() override {
    manager.m_ppObjects[0] = manager.m_ppObjects[1] = nullptr;  // the fixture's own
    manager.Release();
    world.m_pObjectsManager = nullptr;
    world.m_pSurroundManager = nullptr;
    world.m_pAbuse = nullptr;
    world.m_pMusicManager = nullptr;
    music.Release();
    world.m_pAudioEngine = nullptr;
    ObjectsFixtureOf<CSeekwellWorld>::TearDown();
  }

  // Runs a function of the room's script: true when it ran to its end.
  bool Run(const char* function) {
    const i32 status = room->CallScriptFunction(function, kContext, 0, nullptr, 0);
    EXPECT_FALSE(status == SCRIPT_SUSPEND) << function;
    return !ScriptFailed(status);
  }
  u32 ClickSound(u32 item) { return room->GetElement(item)->m_nClickSound; }

  RecordingAudioEngine audio{world.m_pSharedInfos};
  CMusicManager music{world.m_pSharedInfos};
  SoundSurround surround{world.m_pSharedInfos};
  RecordingAbuse abuse{world.m_pSharedInfos};
  CObjectsManager manager{world.m_pSharedInfos};
  CObjectsBase* room = nullptr;
  CObjectsBase* other = nullptr;
};

TEST_F(SoundFunctions, SoundCallsReachTheSurroundManagerWhateverItAnswers) {
  EXPECT_TRUE(Run("sounds"));
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"null=n.wav", "default=d.wav", "negative=x.wav",
                                                      "surround 0 wind.wav fade_play,loop 1 2.500000 4.000000",
                                                      "play 0 bell.wav"}));
}

TEST_F(SoundFunctions, ItemsKeepTheirClickSoundPositionAndOnlyTheirOwnObjectsItemsTakeOne) {
  EXPECT_TRUE(Run("clicks"));
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"items 0 click.wav"}));
  EXPECT_EQ(ClickSound(0), 2u);
  EXPECT_EQ(ClickSound(1), 2u);
  EXPECT_EQ(ClickSound(2), 0u);
  // An empty name is no sound: the item goes back to the default one.
  EXPECT_TRUE(Run("silent"));
  EXPECT_EQ(ClickSound(1), 0u);
  // The walk stops at the other object's item: the items before it have the sound.
  EXPECT_FALSE(Run("foreign"));
  EXPECT_EQ(ClickSound(2), 2u);
  EXPECT_EQ(ClickSound(3), 0u);
  EXPECT_EQ(other->GetElement(0)->m_nClickSound, 0u);
}

TEST_F(SoundFunctions, MusicPlaysCrossFadesAndAnEmptyNameStopsItBeforeForgettingIt) {
  RecordingSound& sound = audio.sound;
  EXPECT_TRUE(Run("musicA"));
  EXPECT_EQ(sound.events, (std::vector<std::string>{"load a.wav", "play"}));
  // Another music while one plays waits for the old one to fade out.
  sound.events.clear();
  EXPECT_TRUE(Run("musicB"));
  EXPECT_TRUE(sound.events.empty());
  EXPECT_EQ(Narrow(music.m_szPendingPath).substr(Narrow(music.m_szPendingPath).size() - 11), "music/b.wav");
  // Off: stopped first, then the sound and its name are dropped and nothing waits.
  EXPECT_TRUE(Run("musicOff"));
  EXPECT_EQ(sound.events, (std::vector<std::string>{"stop", "release"}));
  EXPECT_EQ(sound.m_szName, nullptr);
  EXPECT_EQ(music.m_szPendingPath[0], 0);
  music.Update(MUSIC_FADE_SPEED);
  EXPECT_FALSE(sound.playing);
  // The next music loads at once.
  sound.events.clear();
  EXPECT_TRUE(Run("musicB"));
  EXPECT_EQ(sound.events, (std::vector<std::string>{"load b.wav", "play"}));
  // A name that does not fit the music buffer fails; one that fits is tried (and is missing).
  sound.events.clear();
  EXPECT_FALSE(Run("musicTooLong"));
  EXPECT_TRUE(Run("musicFits"));
  EXPECT_TRUE(sound.events.empty());
}

TEST_F(SoundFunctions, WithoutAudioEngineOrSurroundManagerSoundCallsAreAcceptedAndDoNothing) {
  for (const bool engine : {false, true}) {
    SCOPED_TRACE(engine);
    world.m_pAudioEngine = engine ? &audio : nullptr;
    world.m_pSurroundManager = engine ? nullptr : &surround;
    if (engine) world.m_pMusicManager = nullptr;
    for (const char* function : {"sounds", "clicks", "foreign", "musicA", "musicOff", "musicTooLong"}) {
      EXPECT_TRUE(Run(function)) << function;
    }
    EXPECT_TRUE(surround.calls.empty());
    EXPECT_TRUE(audio.sound.events.empty());
    EXPECT_EQ(ClickSound(0), 0u);
  }
  world.m_pAudioEngine = &audio;
}

TEST_F(SoundFunctions, TheObjectRegistersAndReleasesItsDeclaredSounds) {
  // The first sound that cannot be registered fails at once.
  EXPECT_EQ(room->LoadObjectSounds(), ERR_FAILED);
  EXPECT_EQ(room->ReleaseObjectSounds(), 0);
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"add 0 a.wav", "add 0 bad.wav", "release 0"}));
  world.m_pSurroundManager = nullptr;
  EXPECT_EQ(room->LoadObjectSounds(), 0);
  EXPECT_EQ(room->ReleaseObjectSounds(), 0);
  EXPECT_EQ(room->LoadElementSounds(), 0);
}

// Items name their click sound by its position in the object's list; the request wants the
// sound's index in the manager's table.
TEST_F(SoundFunctions, ItemClickSoundsAreRequestedByTheirTableIndex) {
  u32 list[2] = {7, 3};
  ObjectSounds own{list, 2, nullptr, 0, nullptr};
  ObjectSounds* table[1] = {&own};
  surround.m_apObjectSounds = table;
  surround.m_nObjectCount = 1;
  const u32 positions[4] = {2, 1, 3, 0};  // item1 is hidden, position 3 is outside the list
  for (u32 i = 0; i < 4; ++i) room->GetElement(i)->m_nClickSound = positions[i];
  room->GetElement(1)->m_bHidden = 1;
  EXPECT_EQ(room->LoadElementSounds(), 0);
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"request 3"}));
  // An object the manager has no place for requests nothing.
  surround.calls.clear();
  surround.m_nObjectCount = 0;
  EXPECT_EQ(room->LoadElementSounds(), 0);
  EXPECT_TRUE(surround.calls.empty());
}

TEST_F(SoundFunctions, ClicksDragsAndTurnsPlayTheItemsOwnSoundOrTheDefaultOne) {
  room->GetElement(1)->m_nClickSound = 2;
  using Handler = i32 (CObjectsBase::*)(u32);
  for (const Handler handler : {&CObjectsBase::OnItemClicked, &CObjectsBase::OnItemDragged, &CObjectsBase::OnItemTurned}) {
    surround.calls.clear();
    EXPECT_EQ((room->*handler)(0), 0);
    EXPECT_EQ((room->*handler)(1), 0);
    EXPECT_EQ(surround.calls, (std::vector<std::string>{"play default", "play item 0 2"}));
  }
  // A whole click on the item.
  surround.calls.clear();
  s->m_fMouseDownX = 250.0f;
  s->m_fMouseDownY = 100.0f;
  EXPECT_EQ(room->OnClick(250.0f, 100.0f, 0), 0);
  EXPECT_EQ(surround.calls, (std::vector<std::string>{"play item 0 2"}));
}

// A click on no item is taken only by an object with pulsing effects: the default click sound,
// the pulse from its start and, for an object that counts misclicks, one misclick.
TEST_F(SoundFunctions, AClickOnNoItemOfAnObjectWithPulsesPlaysTheDefaultSoundAndCountsAMisclick) {
  s->m_fMouseDownX = 900.0f;
  s->m_fMouseDownY = 700.0f;
  EXPECT_EQ(room->OnClick(900.0f, 700.0f, 0), ERR_FAILED);
  ASSERT_EQ(room->SetElementEffect(0, EFFECT_KIND_PULSE + 1), 0);  // an effect that does not pulse
  EXPECT_EQ(room->OnClick(900.0f, 700.0f, 0), ERR_FAILED);
  EXPECT_TRUE(surround.calls.empty());

  ASSERT_EQ(room->SetElementEffect(1, EFFECT_KIND_PULSE), 0);
  s->m_dFrameFactor = 1.0;
  for (u32 counts = 0; counts < 2; ++counts) {
    SCOPED_TRACE(counts);
    room->m_bNotInterface = static_cast<u8>(counts);
    abuse.misclicks = 0;
    surround.calls.clear();
    *WorldPulseCycle(s) = PulseCycle{0, 0.0f, 0.0f};  // the glow rests
    room->m_pEffects->Update();
    EXPECT_EQ(room->OnClick(900.0f, 700.0f, 0), 0);
    EXPECT_EQ(WorldPulseCycle(s)->nPhase, 1u);  // and rises again
    EXPECT_EQ(surround.calls, (std::vector<std::string>{"play default"}));
    EXPECT_EQ(abuse.misclicks, counts);
  }
  // Without the managers the click is still taken.
  world.m_pSurroundManager = nullptr;
  world.m_pAbuse = nullptr;
  EXPECT_EQ(room->OnClick(900.0f, 700.0f, 0), 0);
}

}  // namespace
