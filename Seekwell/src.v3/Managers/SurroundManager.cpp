// CSurroundManager: the sound table, the click sounds, the ambient sounds and their preparation.
#include "Managers/SurroundManager.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "Objects/ItemListIterator.h"
#include "Managers/ManagerState.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D/AudioObject.h"
#include "Orvane3D/Random.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

// A full fade takes 10 frame units (1/3 s).
constexpr f32 kSurroundFadeRate = 0.1f;
// Bytes of one ambient entry in the profile chunk.
constexpr u32 kAmbientBytes = 21;
// The ambient pauses' source starts the same in every run.
constexpr u32 kAmbientSeed = 5489;
// Characters of a sound name read from the settings.
constexpr u32 kSettingMax = 260;

CSeekwellWorld* SurroundWorld(CSharedInfos* shared) {
  return shared ? dynamic_cast<CSeekwellWorld*>(shared->m_pWorld) : nullptr;
}

CObjectsManager* SurroundObjects(CSharedInfos* shared) {
  CSeekwellWorld* world = SurroundWorld(shared);
  return world ? world->m_pObjectsManager : nullptr;
}

// The next start of an ambient sound, uniform in 30 x [min, max) frame units. The product is
// worked out in double: r x 30 does not fit a u32 and 2^32 is not exact in f32 after a product.
f32 DrawCountdown(RandomSource* source, f32 minTime, f32 maxTime) {
  // With min 2, max 5 and a draw of 2^31 the result is (2 + 3 x 0.5) x 30 = 105 frame units, or
  // 3.5 seconds. Equal bounds give a fixed pause.
  const double r = static_cast<double>(RandomSourceNext(source));
  return static_cast<f32>(double{minTime} * 30.0 + (double{maxTime} - double{minTime}) * r * 30.0 / 4294967296.0);
}

void DropUse(SurroundSound* sound) {
  // A release the count never saw leaves it at 0 rather than wrapping it to a sound nobody can
  // ever drop.
  if (sound->m_nUses) --sound->m_nUses;
}

void FreeObjectRecord(ObjectSounds* record) {
  if (!record) return;
  // positions comes from new, by way of the unique_ptr released in FindAttached, so it needs
  // delete; the other blocks come from the UTILS allocator. The use counts of the listed sounds
  // are not touched.
  delete record->positions;
  UTILS_FREE(record->sounds);
  UTILS_FREE(record->ambients);
  UTILS_FREE(record);
}

// Reads the chunk field by field, keeping count of the bytes consumed so that every count
// read can be weighed against what is left.
struct ChunkReader {
  CUtilsStreamChunk* chunk;
  u64 left;
  bool Read(void* out, u32 bytes) {
    // The remaining length is tested before the chunk is touched, so a field that does not fit
    // fails without a partial read. Bytes taken straight from the chunk, as the sound names are,
    // must be subtracted from left by hand.
    if (bytes > left || !chunk->Read(out, bytes, 1)) return false;
    left -= bytes;
    return true;
  }
  template <class T>
  bool Get(T* out) {
    return Read(out, sizeof(T));
  }
};

struct SavedObject {
  u8 present = 0;
  std::vector<u32> sounds;
  std::vector<AmbientSound> ambients;
};

struct SavedSound {
  UtilsBuffer<char> name;
  u32 uses = 0;
  u8 keep = 0;
  u8 loop = 0;
};

}  // namespace

CSurroundManager* WorldSurroundManager(CSharedInfos* sharedInfos) {
  CSeekwellWorld* game = SurroundWorld(sharedInfos);
  return game ? game->m_pSurroundManager : nullptr;
}

CSurroundManager::CSurroundManager(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {
  RandomSourceSeed(&m_ambientRandom, kAmbientSeed);
}

CSurroundManager::~CSurroundManager() { CSurroundManager::Release(); }

// ---- Helpers ------------------------------------------------------------------------------------

namespace {

CAudioEngine* AudioEngineOf(CSharedInfos* shared) {
  CWorld* world = shared ? shared->m_pWorld : nullptr;
  return world ? static_cast<CAudioEngine*>(world->m_pAudioEngine) : nullptr;
}

// The shown objects whose scripts run, in the order of the active-object list, copied into
// *shown: the list's cursor is not disturbed by the walk nor by what the walk calls.
const std::vector<CObjectsBase*>& ShownObjects(CSharedInfos* shared, std::vector<CObjectsBase*>* shown) {
  // Update, Draw and PrepareAllSounds all pass m_shownObjects here. It is reused from frame to
  // frame, but that makes it one shared buffer: a loop over the result must not call
  // PrepareAllSounds, nor AddSound and ReleaseSound, which end in it, since that would refill the
  // vector under the loop.
  shown->clear();
  CObjectsManager* objects = SurroundObjects(shared);
  if (!objects) return *shown;
  ListObjects(objects->m_listFocus, ListOrder::FirstLast, shown);
  std::erase_if(*shown, [](const CObjectsBase* object) { return !object || !object->m_bShown || !object->m_bScriptActive; });
  return *shown;
}

// Plays the sound: full level, then Play. ERR_FAILED without an audio object.
i32 PlayRecord(CSurroundManager* manager, SurroundSound* sound) {
  // The audio object exists only after PrepareAllSounds has made one, so a sound that was just
  // added or selected cannot play until then.
  if (!sound || !sound->m_pAudio) return ERR_FAILED;
  // The level goes back to 1 first because an ambient fade may have left the shared sound at 0,
  // which would make this play silent.
  manager->SetSoundLevel(sound, 1.0f);
  sound->m_pAudio->Play();
  return 0;
}

// LoadAudioFromFile, tried a second time when the first fails.
bool LoadTwice(CAudioObject* audio, const wchar* path) {
  return audio->LoadAudioFromFile(path, false) >= 0 || audio->LoadAudioFromFile(path, false) >= 0;
}

}  // namespace

// ---- World element --------------------------------------------------------------------------------

i32 CSurroundManager::Load() { return 0; }

i32 CSurroundManager::Release() {
  // The list holds plain pointers to sounds that are freed further down, so it is walked and
  // emptied first.
  for (void* item = m_listFading.GetFirst(); item; item = m_listFading.GetNext()) {
    auto* sound = static_cast<SurroundSound*>(item);
    sound->m_nState = SURROUND_IDLE;
    sound->m_fFade = 0.0f;
    SetSoundLevel(sound, 0.0f);
    if (sound->m_pAudio) sound->m_pAudio->Stop();
  }
  m_listFading.RemoveAll();
  for (u32 i = 0; i < m_nObjectCount && m_apObjectSounds; ++i) FreeObjectRecord(m_apObjectSounds[i]);
  UTILS_FREE(m_apObjectSounds);
  m_apObjectSounds = nullptr;
  m_nObjectCount = 0;
  for (u32 i = 0; i < m_nSoundCount; ++i) {
    SurroundSound* sound = m_apSounds[i];
    if (sound->m_pAudio) {
      sound->m_pAudio->Stop();
      // The world is asked only when there is something to give back: a manager emptied
      // already may outlive it.
      if (CAudioEngine* engine = AudioEngineOf(m_pSharedInfos)) engine->DestroyAudioObject(sound->m_pAudio);
    }
    UTILS_FREE(sound->m_szName);
    UTILS_FREE(sound);
  }
  UTILS_FREE(m_apSounds);
  m_apSounds = nullptr;
  m_nSoundCount = 0;
  m_nSoundCapacity = 0;
  m_soundIndex.clear();
  return 0;
}

void CSurroundManager::Update() {
  if (!AudioEngineOf(m_pSharedInfos) || !m_apObjectSounds) return;
  const f32 frames = static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  // A frame factor of 1 gives a step of 0.1, about ten updates for a full fade; a factor of 2
  // gives 0.2 and about five, so the fade lasts equally long at either rate.
  const f32 step = frames * kSurroundFadeRate;

  // Sounds no shown object uses any more fade out, then leave the list.
  void* item = m_listFading.GetFirst();
  while (item) {
    auto* sound = static_cast<SurroundSound*>(item);
    if (sound->m_nState == SURROUND_FADING_IN || sound->m_nState == SURROUND_STEADY) {
      // The first visit only changes the state; the fade starts to fall on the next update.
      // m_fFade is kept, so a sound caught at 0.4 on its way in sinks from 0.4 and does not jump
      // to full level first.
      sound->m_nState = SURROUND_FADING_OUT;
    } else if (sound->m_nState == SURROUND_FADING_OUT) {
      sound->m_fFade -= step;
      if (sound->m_fFade < 0.0f) {
        sound->m_nState = SURROUND_IDLE;
        sound->m_fFade = 0.0f;
        SetSoundLevel(sound, 0.0f);
        if (sound->m_pAudio) sound->m_pAudio->Stop();
        // RemoveCurrent already yields the item to go on with; running GetNext after it would skip
        // one sound.
        item = m_listFading.RemoveCurrent();
        continue;
      }
      SetSoundLevel(sound, sound->m_fFade);
    }
    item = m_listFading.GetNext();
  }

  for (CObjectsBase* object : ShownObjects(m_pSharedInfos, &m_shownObjects)) {
    const u32 index = object->m_nIndex;
    ObjectSounds* record = index < m_nObjectCount ? m_apObjectSounds[index] : nullptr;
    if (!record) continue;
    // The entry holds what the object wants (mode, times, countdown), while state, fade and level
    // belong to the sound, which several objects may share. The mode picks the branch below and
    // the sound's state picks the step taken in it.
    for (u32 i = 0; i < record->ambientCount; ++i) {
      AmbientSound& entry = record->ambients[i];
      if (entry.mode == SURROUND_MODE_NONE || entry.mode > SURROUND_FORCE_STOP || entry.sound >= m_nSoundCount)
        continue;
      SurroundSound* sound = m_apSounds[entry.sound];
      if (sound->m_nState > SURROUND_STEADY) continue;
      // Where the sound goes once it is at full level. A loop rests in STEADY; a one-shot goes
      // straight back to IDLE, so its next countdown runs from that moment and not from the end of
      // the sound.
      const u32 rest = entry.loop ? SURROUND_STEADY : SURROUND_IDLE;
      auto level = [&](f32 value) { SetSoundLevel(sound, value); };
      auto start = [&] {
        if (sound->m_pAudio && !sound->m_pAudio->IsPlaying()) sound->m_pAudio->Play();
      };
      // Leaves the sound in STEADY at level 0. Under a stop mode the next update finds it there
      // and stops the audio, so silencing takes two updates; from then on the IsPlaying test keeps
      // Stop from being repeated.
      auto silence = [&] {
        sound->m_nState = SURROUND_STEADY;
        sound->m_fFade = 0.0f;
        level(0.0f);
      };
      if (entry.mode == SURROUND_FADE_PLAY || entry.mode == SURROUND_FORCE_PLAY) {
        switch (sound->m_nState) {
          case SURROUND_IDLE:
            // The countdown runs only while the sound is IDLE. With 105 left and a frame factor of
            // 1 the sound starts on the 106th update, when the value first drops below 0.
            entry.countdown -= frames;
            if (entry.countdown < 0.0f) {
              const bool fade = entry.mode == SURROUND_FADE_PLAY;
              // The level is set before the audio starts, so a fade-in does not open with a burst
              // at the old level.
              level(fade ? 0.0f : 1.0f);
              start();
              entry.countdown = DrawCountdown(&m_ambientRandom, entry.minTime, entry.maxTime);
              sound->m_nState = fade ? SURROUND_FADING_IN : rest;
              sound->m_fFade = 0.0f;
            }
            break;
          case SURROUND_FADING_IN:
            sound->m_fFade += step;
            if (sound->m_fFade <= 1.0f) {
              level(sound->m_fFade);
            } else {
              sound->m_nState = rest;
              level(1.0f);
              sound->m_fFade = 0.0f;
            }
            break;
          case SURROUND_FADING_OUT:
            // A play mode that meets a sound still fading out lets it finish first. A loop then
            // fades in again from 0; a one-shot returns to IDLE and waits out its countdown.
            sound->m_fFade -= step;
            if (sound->m_fFade >= 0.0f) {
              level(sound->m_fFade);
            } else {
              sound->m_fFade = 0.0f;
              sound->m_nState = entry.loop ? SURROUND_FADING_IN : SURROUND_IDLE;
              level(0.0f);
            }
            break;
          default:  // steady
            // A resting loop comes here on each update, which replaces the 0 left by its fade-in
            // and holds the fade at 1. When its object is later hidden, the fading list can then
            // lower it gradually from full level.
            sound->m_fFade = 1.0f;
            sound->m_nState = rest;
            level(1.0f);
            break;
        }
      } else if (sound->m_nState == SURROUND_STEADY) {
        sound->m_fFade = 0.0f;
        level(0.0f);
        if (sound->m_pAudio && sound->m_pAudio->IsPlaying()) sound->m_pAudio->Stop();
      } else if (entry.mode == SURROUND_FORCE_STOP || sound->m_nState == SURROUND_IDLE) {
        silence();
      } else if (sound->m_nState == SURROUND_FADING_IN) {
        // fade_stop turns a fade-in round at the level it has reached: at 0.6 it sinks from 0.6.
        // force_stop does not get here, since the branch above silences the sound at once.
        sound->m_nState = SURROUND_FADING_OUT;
        level(sound->m_fFade);
      } else {  // fade_stop while fading out
        sound->m_fFade -= step;
        if (sound->m_fFade >= 0.0f) {
          level(sound->m_fFade);
        } else {
          silence();
        }
      }
    }
  }
}

void CSurroundManager::Draw() {
  CSeekwellWorld* world = SurroundWorld(m_pSharedInfos);
  CSharedInfosEx* ex = m_pSharedInfos ? m_pSharedInfos->m_pSharedInfosEx : nullptr;
  if (!world || !ex || !ex->m_bDebugMode || !ex->m_bDebugLevelName || !ex->m_bDebugExtraText) return;
  if (!world->m_pFont || !m_apObjectSounds || m_nSoundCount == 0) return;
  // One mark per sound, so a sound used by several shown objects is listed once and the lines
  // follow the order of the sound table.
  std::vector<u8> marked(m_nSoundCount, 0);
  for (CObjectsBase* object : ShownObjects(m_pSharedInfos, &m_shownObjects)) {
    ObjectSounds* record = object->m_nIndex < m_nObjectCount ? m_apObjectSounds[object->m_nIndex] : nullptr;
    for (u32 i = 0; record && i < record->ambientCount; ++i) {
      if (record->ambients[i].sound < m_nSoundCount) marked[record->ambients[i].sound] = 1;
    }
  }
  constexpr u32 kAlignTopLeft = 0x110;
  const FontSize& size = ex->m_fonts.infosSize;
  const f32 height = size.fHeight * ex->m_fTextScale;
  for (u32 i = 0; i < m_nSoundCount; ++i) {
    const SurroundSound* sound = m_apSounds[i];
    if (!marked[i] || !sound->m_pAudio) continue;
    wchar text[kSettingMax];
    UtilsSprintf(text, kSettingMax, u"%S%s", UtilsGetFileNameA(sound->m_szName), sound->m_bLoop ? u"*" : u"");
    if (world->m_pFont->m_nType == FONT_TYPE_CHARSET && world->m_pStringsManager)
      world->m_pStringsManager->DecodeSymbols(text);
    vec3 end;
    world->m_pFont->DrawText(&end, text, 0.0f, ex->m_fDebugLineY, 0.0f, kAlignTopLeft, ex->m_fonts.nInfosColor,
                             size.fWidth * ex->m_fTextScale, height, nullptr, nullptr, 0);
    // m_fDebugLineY belongs to the extension block and moves down by one line height per entry, so
    // text placed by it afterwards continues below this list.
    ex->m_fDebugLineY += height;
  }
}

// ---- Run preparation ----------------------------------------------------------------------------

i32 CSurroundManager::PrepareForRun() {
  for (u32 i = 0; i < m_nObjectCount && m_apObjectSounds; ++i) FreeObjectRecord(m_apObjectSounds[i]);
  UTILS_FREE(m_apObjectSounds);
  m_apObjectSounds = nullptr;
  m_nObjectCount = 0;
  CObjectsManager* objects = SurroundObjects(m_pSharedInfos);
  const u32 count = objects ? objects->m_nObjectCount : 0;
  if (count) {
    // The memory must be zeroed: a null pointer marks an object without sounds, and
    // AttachSoundToObject makes its record on first use.
    m_apObjectSounds = static_cast<ObjectSounds**>(UTILS_CALLOC(count, sizeof(ObjectSounds*)));
    if (!m_apObjectSounds) return ReportOutOfMemory(m_pSharedInfos);
    m_nObjectCount = count;
  }

  struct ClickSetting {
    const wchar* key;
    const wchar* fallback;
    i32* member;
    bool required;
  };
  const ClickSetting settings[] = {
      {u"NULL_CLICK_FILE_NAME", u"null_click.wav", &m_nNullClickSound, true},
      {u"DEFAULT_CLICK_FILE_NAME", u"default_click.wav", &m_nDefaultClickSound, true},
      {u"NEGATIVE_CLICK_FILE_NAME", u"negative_click.wav", &m_nNegativeClickSound, true},
      {u"ABUSE_CLICK_FILE_NAME", u"", &m_nAbuseClickSound, false},
  };
  CUtilsParameters* app = m_pSharedInfos ? m_pSharedInfos->m_pParametersApp : nullptr;
  // AddSound also runs a preparation, so with an audio engine each click sound is loaded by the
  // end of its turn. A failure leaves -1 in the member, which PlaySoundIndex refuses; only a
  // required sound turns that into an error.
  for (const ClickSetting& setting : settings) {
    wchar value[kSettingMax] = {};
    if (app) {
      app->GetString(u"SOUNDS", setting.key, setting.fallback, value, kSettingMax);
    } else {
      UtilsStrCopyW(value, setting.fallback);
    }
    char name[kSettingMax];
    UtilsStrCopyWtoA(value, name, kSettingMax);
    *setting.member = AddSound(name, 1);
    if (*setting.member < 0 && setting.required) return ERR_FAILED;
  }
  return PrepareAllSounds() < 0 ? ERR_FAILED : 0;
}

// ---- Profile chunk 180000 -----------------------------------------------------------------------

i32 CSurroundManager::SaveState(CUtilsStreamChunkTree*, CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  // The layout is the object count, then per object a present byte and, when it is 1, the sound
  // numbers and the ambient entries, then the sound table. LoadState reads the same order, so the
  // two must change together. Sound numbers are table positions, which is why the names are saved
  // too.
  bool ok = chunk->Write(&m_nObjectCount, 4, 1);
  for (u32 i = 0; ok && i < m_nObjectCount; ++i) {
    const ObjectSounds* record = m_apObjectSounds[i];
    const u8 present = record ? 1 : 0;
    ok = chunk->Write(&present, 1, 1);
    if (!ok || !record) continue;
    ok = chunk->Write(&record->soundCount, 4, 1) &&
         (record->soundCount == 0 || chunk->Write(record->sounds, 4, record->soundCount)) &&
         chunk->Write(&record->ambientCount, 4, 1);
    for (u32 a = 0; ok && a < record->ambientCount; ++a) {
      const AmbientSound& entry = record->ambients[a];
      // Written field by field, 1 + 5 x 4 = 21 bytes, which must stay equal to kAmbientBytes;
      // writing the struct whole could add padding.
      ok = chunk->Write(&entry.loop, 1, 1) && chunk->Write(&entry.minTime, 4, 1) &&
           chunk->Write(&entry.maxTime, 4, 1) && chunk->Write(&entry.countdown, 4, 1) && chunk->Write(&entry.sound, 4, 1) && chunk->Write(&entry.mode, 4, 1);
    }
  }
  ok = ok && chunk->Write(&m_nSoundCount, 4, 1);
  for (u32 i = 0; ok && i < m_nSoundCount; ++i) {
    const SurroundSound* sound = m_apSounds[i];
    ok = chunk->WriteStringA(sound->m_szName, true) && chunk->Write(&sound->m_nUses, 4, 1) &&
         chunk->Write(&sound->m_bKeep, 1, 1) && chunk->Write(&sound->m_bLoop, 1, 1);
  }
  return ok ? 0 : ERR_FAILED;
}

// The whole chunk is read and checked before anything changes: a damaged or foreign state is
// refused and the sounds in use stay as they were. The sound indexes of the chunk are positions
// of the writer's table; they are mapped by name onto this run's table, which may differ (other
// click sounds in the settings shift every later position).
i32 CSurroundManager::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  ChunkReader in{chunk, chunk->GetDataLength()};
  CObjectsManager* objects = SurroundObjects(m_pSharedInfos);
  u32 objectCount = 0;
  // Each object takes at least its present byte, so a count above the bytes left is refused before
  // the vector is sized from it. A count of 5 with 3 bytes left fails here.
  if (!in.Get(&objectCount) || objectCount > in.left) return ERR_FAILED;
  if (objects && objectCount > objects->m_nObjectCount) return ERR_FAILED;
  std::vector<SavedObject> saved(objectCount);
  for (SavedObject& object : saved) {
    if (!in.Get(&object.present) || object.present > 1) return ERR_FAILED;
    if (!object.present) continue;
    u32 count = 0;
    // The product is taken in 64 bits: a count of 0x40000001 times 4 would wrap to 4 in 32 bits
    // and pass the test.
    if (!in.Get(&count) || u64{count} * 4 > in.left) return ERR_FAILED;
    object.sounds.resize(count);
    if (count && !in.Read(object.sounds.data(), count * 4)) return ERR_FAILED;
    if (!in.Get(&count) || u64{count} * kAmbientBytes > in.left) return ERR_FAILED;
    object.ambients.resize(count);
    for (AmbientSound& entry : object.ambients) {
      if (!in.Get(&entry.loop) || !in.Get(&entry.minTime) || !in.Get(&entry.maxTime) || !in.Get(&entry.countdown) ||
          !in.Get(&entry.sound) || !in.Get(&entry.mode))
        return ERR_FAILED;
      // A NaN countdown stays NaN and never compares below 0, so its sound would not start again;
      // infinite times would spoil each later draw.
      if (entry.mode > SURROUND_FORCE_STOP || !std::isfinite(entry.minTime) || !std::isfinite(entry.maxTime) ||
          !std::isfinite(entry.countdown))
        return ERR_FAILED;
    }
  }
  u32 soundCount = 0;
  // A sound takes at least a name record of 7 bytes, the uses word and two bytes.
  if (!in.Get(&soundCount) || u64{soundCount} * 13 > in.left) return ERR_FAILED;
  std::vector<SavedSound> sounds(soundCount);
  for (SavedSound& sound : sounds) {
    // The name: a complemented string record (u32 length, u8 character size, the characters).
    char* name = nullptr;
    if (!chunk->ReadStringA(&name, true)) return ERR_FAILED;
    sound.name.reset(name);
    const u32 length = name ? UtilsStrLenA(name) : 0;
    // A name of 5 characters takes 11 bytes in the chunk, its length plus 6. ReadStringA bypasses
    // the reader, so these bytes are checked and subtracted here. Empty names are refused now
    // because FindOrAddSound cannot add them, which would otherwise fail the load after the old
    // state is gone.
    if (length == 0 || length >= UTILS_PATH_MAX || u64{length} + 6 > in.left) return ERR_FAILED;
    in.left -= length + 6;
    if (!in.Get(&sound.uses) || !in.Get(&sound.keep) || !in.Get(&sound.loop)) return ERR_FAILED;
  }
  // The objects come before the sound table in the chunk, so their numbers can be checked only
  // once the table's size is known. The mapping further down uses them as indexes into position
  // without another test.
  for (const SavedObject& object : saved) {
    for (u32 sound : object.sounds) {
      if (sound >= soundCount) return ERR_FAILED;
    }
    for (const AmbientSound& entry : object.ambients) {
      if (entry.sound >= soundCount) return ERR_FAILED;
    }
  }

  // Only now is the old state given up. PrepareForRun puts this run's click sounds into the
  // emptied table first, so they take the lowest positions, and the saved sounds are then found
  // among them or appended.
  if (Release() < 0 || Load() < 0 || PrepareForRun() < 0) return ERR_FAILED;
  // With an objects manager the count was checked above, so this happens only when PrepareForRun
  // made no table, and no pointer is overwritten.
  if (m_nObjectCount < objectCount) {
    // Without an objects manager (a state read on its own) the table follows the chunk.
    m_apObjectSounds = static_cast<ObjectSounds**>(UTILS_CALLOC(objectCount, sizeof(ObjectSounds*)));
    if (!m_apObjectSounds) return ReportOutOfMemory(m_pSharedInfos);
    m_nObjectCount = objectCount;
  }
  std::vector<u32> position(soundCount);
  for (u32 i = 0; i < soundCount; ++i) {
    // Suppose the writer's table had rain.wav at 3 and this run has a fourth click sound there:
    // rain.wav is appended at 4 and position[3] becomes 4, so entries naming 3 are rewritten to 4.
    const i32 index = FindOrAddSound(sounds[i].name.get());
    if (index < 0) return ERR_FAILED;
    position[i] = static_cast<u32>(index);
    SurroundSound* sound = m_apSounds[index];
    sound->m_nUses = sounds[i].uses;
    sound->m_bKeep = sounds[i].keep;
    sound->m_bLoop = sounds[i].loop;
    sound->m_bInUse = 0;
    sound->m_fLevel = 0.0f;
    sound->m_fFade = 0.0f;
    // STEADY keeps the restored sounds from starting by themselves, because Update starts a sound
    // only from IDLE.
    sound->m_nState = SURROUND_STEADY;
    sound->m_nLoadState = SURROUND_LOAD_NONE;
  }
  for (u32 i = 0; i < objectCount; ++i) {
    const SavedObject& object = saved[i];
    if (!object.present) continue;
    auto* record = static_cast<ObjectSounds*>(UTILS_CALLOC(1, sizeof(ObjectSounds)));
    if (!record) return ReportOutOfMemory(m_pSharedInfos);
    FreeObjectRecord(m_apObjectSounds[i]);
    // The record is stored before its arrays are allocated and its counts are set last. If memory
    // runs out halfway, Release finds a record it can free, and no count promises entries that are
    // missing.
    m_apObjectSounds[i] = record;
    const u32 count = static_cast<u32>(object.sounds.size());
    const u32 ambients = static_cast<u32>(object.ambients.size());
    if (count) record->sounds = static_cast<u32*>(UTILS_ALLOC(count * 4));
    if (ambients) record->ambients = static_cast<AmbientSound*>(UTILS_CALLOC(ambients, sizeof(AmbientSound)));
    if ((count && !record->sounds) || (ambients && !record->ambients)) return ReportOutOfMemory(m_pSharedInfos);
    for (u32 s = 0; s < count; ++s) record->sounds[s] = position[object.sounds[s]];
    for (u32 a = 0; a < ambients; ++a) {
      record->ambients[a] = object.ambients[a];
      record->ambients[a].sound = position[object.ambients[a].sound];
    }
    record->soundCount = count;
    record->ambientCount = ambients;
  }
  // The ambient sounds of the level being resumed start again after the next preparation.
  CObjectsBase* level = objects ? objects->m_pCurrentLevel : nullptr;
  if (level && level->m_nIndex < m_nObjectCount && m_apObjectSounds[level->m_nIndex]) {
    const ObjectSounds* record = m_apObjectSounds[level->m_nIndex];
    for (u32 a = 0; a < record->ambientCount; ++a) {
      SurroundSound* sound = m_apSounds[record->ambients[a].sound];
      sound->m_nState = SURROUND_IDLE;
      sound->m_nLoadState = SURROUND_LOAD_REQUESTED;
    }
  }
  return 0;
}

// ---- Click sounds ---------------------------------------------------------------------------------

namespace {

i32 SelectClickSound(CSurroundManager* manager, i32* member, const char* name) {
  const i32 index = manager->FindOrAddSound(name);
  if (index < 0) return ERR_FAILED;
  // Choosing the current sound again must not count a second use, or a later change, which drops
  // one, would leave the count too high for the audio object to be freed.
  if (index == *member) return 0;
  if (*member >= 0 && static_cast<u32>(*member) < manager->m_nSoundCount) DropUse(manager->m_apSounds[*member]);
  *member = index;
  SurroundSound* sound = manager->m_apSounds[index];
  // This only asks for the sound; the next PrepareAllSounds creates and loads its audio object.
  sound->m_nLoadState = SURROUND_LOAD_REQUESTED;
  ++sound->m_nUses;
  return 0;
}

}  // namespace

i32 CSurroundManager::SetNullClickSound(const char* name) { return SelectClickSound(this, &m_nNullClickSound, name); }
i32 CSurroundManager::SetDefaultClickSound(const char* name) {
  return SelectClickSound(this, &m_nDefaultClickSound, name);
}
i32 CSurroundManager::SetNegativeClickSound(const char* name) {
  return SelectClickSound(this, &m_nNegativeClickSound, name);
}
i32 CSurroundManager::SetAbuseClickSound(const char* name) { return SelectClickSound(this, &m_nAbuseClickSound, name); }

i32 CSurroundManager::PlayNullClickSound() { return PlaySoundIndex(m_nNullClickSound); }
i32 CSurroundManager::PlayDefaultClickSound() { return PlaySoundIndex(m_nDefaultClickSound); }
i32 CSurroundManager::PlayNegativeClickSound() { return PlaySoundIndex(m_nNegativeClickSound); }
i32 CSurroundManager::PlayAbuseClickSound() { return PlaySoundIndex(m_nAbuseClickSound); }

// ---- Ambient sounds -------------------------------------------------------------------------------

i32 CSurroundManager::SetSurroundSound(u32 object, const char* name, const char* options, i32 loop, f32 minTime,
                                       f32 maxTime) {
  ObjectSounds* record = object < m_nObjectCount && m_apObjectSounds ? m_apObjectSounds[object] : nullptr;
  if (!record || !name) return ERR_FAILED;
  // The count itself stands for "not found": no existing entry has that number, and it is also
  // where a new entry goes.
  u32 slot = record->ambientCount;
  for (u32 i = 0; i < record->ambientCount; ++i) {
    const u32 sound = record->ambients[i].sound;
    if (sound < m_nSoundCount && UtilsStrEqualA(m_apSounds[sound]->m_szName, name) == 0) {
      slot = i;
      break;
    }
  }
  if (slot == record->ambientCount) {
    auto* grown =
        static_cast<AmbientSound*>(UTILS_REALLOC(record->ambients, (record->ambientCount + 1) * sizeof(AmbientSound)));
    if (!grown) return ReportOutOfMemory(m_pSharedInfos);
    // The grown block is kept at once, since the old pointer is no longer valid even if adding the
    // name fails next. The count rises last, so such a failure leaves the new slot outside the
    // list.
    record->ambients = grown;
    grown[slot] = AmbientSound{};
    const i32 sound = FindOrAddSound(name);
    if (sound < 0) return ERR_FAILED;
    grown[slot].sound = static_cast<u32>(sound);
    grown[slot].mode = SURROUND_MODE_NONE;
    ++record->ambientCount;
  }
  AmbientSound& entry = record->ambients[slot];
  bool redraw = false;
  bool setLoop = false;
  // A parameter is used only when its token is named: fade_play with min_time stores minTime and
  // leaves maxTime and the loop flag as they were. When several modes are named, the last one
  // wins.
  const char* cursor = options;
  ListToken token;
  while (ItemListNextToken(&cursor, &token)) {
    if (ListTokenIs(token, "fade_play")) {
      entry.mode = SURROUND_FADE_PLAY;
    } else if (ListTokenIs(token, "force_play")) {
      entry.mode = SURROUND_FORCE_PLAY;
    } else if (ListTokenIs(token, "fade_stop")) {
      entry.mode = SURROUND_FADE_STOP;
    } else if (ListTokenIs(token, "force_stop")) {
      entry.mode = SURROUND_FORCE_STOP;
    } else if (ListTokenIs(token, "min_time")) {
      entry.minTime = minTime;
      redraw = true;
    } else if (ListTokenIs(token, "max_time")) {
      entry.maxTime = maxTime;
      redraw = true;
    } else if (ListTokenIs(token, "loop")) {
      entry.loop = loop != 0 ? 1 : 0;
      setLoop = true;
    }
  }
  // The mode is remembered, so a later call may change only the times. A first call that names no
  // mode fails; its entry stays in the list, where Update passes over it.
  if (entry.mode == SURROUND_MODE_NONE) return ERR_FAILED;
  // Drawn after the tokens are read, so both bounds are the new ones; drawing at min_time would
  // still use the old maximum.
  if (redraw) entry.countdown = DrawCountdown(&m_ambientRandom, entry.minTime, entry.maxTime);
  SurroundSound* sound = m_apSounds[entry.sound];
  if (setLoop) {
    sound->m_bLoop = entry.loop;
    if (sound->m_pAudio) sound->m_pAudio->SetLooping(entry.loop != 0);
  }
  if (sound->m_pAudio)
    SetSoundLevel(sound, entry.mode == SURROUND_FADE_PLAY || entry.mode == SURROUND_FORCE_PLAY ? 0.0f : 1.0f);
  return 0;
}

i32 CSurroundManager::PlaySound(u32 object, const char* name) {
  const ObjectSounds* record = object < m_nObjectCount && m_apObjectSounds ? m_apObjectSounds[object] : nullptr;
  if (!record || !name) return ERR_FAILED;
  // Only the object's attached sounds are searched, so a name that is known to the table, or set
  // as an ambient sound, fails here unless it is on this list too.
  for (u32 i = 0; i < record->soundCount; ++i) {
    const u32 sound = record->sounds[i];
    if (sound < m_nSoundCount && UtilsStrEqualA(m_apSounds[sound]->m_szName, name) == 0)
      return PlayRecord(this, m_apSounds[sound]);
  }
  return ERR_FAILED;
}

// Every sound that has an audio object follows the player's volume, not only those fading:
// a sound still playing out after its fade-in would otherwise keep the old volume.
void CSurroundManager::SetVolume(f32 volume) {
  m_fVolume = volume;
  for (u32 i = 0; i < m_nSoundCount; ++i) {
    SurroundSound* sound = m_apSounds[i];
    // The level stays apart from the volume: a sound at level 0.5 plays at 0.4 under a volume of
    // 0.8 and at 0.5 again once the volume is 1.
    if (sound->m_pAudio) sound->m_pAudio->SetVolume(volume * sound->m_fLevel);
  }
}

// ---- Requests and object lists --------------------------------------------------------------------

i32 CSurroundManager::RequestObjectSounds(u32 object) {
  const ObjectSounds* record = object < m_nObjectCount && m_apObjectSounds ? m_apObjectSounds[object] : nullptr;
  for (u32 i = 0; record && i < record->soundCount; ++i) RequestSound(record->sounds[i]);
  return 0;
}

i32 CSurroundManager::RequestSound(u32 sound) {
  if (sound >= m_nSoundCount) return ERR_FAILED;
  m_apSounds[sound]->m_nState = SURROUND_IDLE;
  m_apSounds[sound]->m_nLoadState = SURROUND_LOAD_REQUESTED;
  return 0;
}

i32 CSurroundManager::AddObjectSound(u32 object, const char* name) {
  const i32 index = FindOrAddSound(name);
  if (index < 0) return ERR_FAILED;
  SurroundSound* sound = m_apSounds[index];
  sound->m_nLoadState = SURROUND_LOAD_REQUESTED;
  ++sound->m_nUses;
  AttachSoundToObject(object, static_cast<u32>(index));
  return 0;
}

i32 CSurroundManager::SetItemsClickSound(u32 object, const char* name) {
  const i32 index = FindOrAddSound(name);
  if (index < 0) return 0;
  m_apSounds[index]->m_nLoadState = SURROUND_LOAD_REQUESTED;
  // The position starts at 1, which leaves 0 for failure. PlayItemClickSound takes the same number
  // back and subtracts the 1.
  return static_cast<i32>(AttachSoundToObject(object, static_cast<u32>(index)));
}

i32 CSurroundManager::PlayItemClickSound(u32 object, u32 position) {
  const ObjectSounds* record = object < m_nObjectCount && m_apObjectSounds ? m_apObjectSounds[object] : nullptr;
  // Positions come back from saved item states too, so they are checked like any input.
  if (!record || position == 0 || position > record->soundCount) return ERR_FAILED;
  const u32 sound = record->sounds[position - 1];
  return sound < m_nSoundCount ? PlayRecord(this, m_apSounds[sound]) : ERR_FAILED;
}

i32 CSurroundManager::ReleaseObjectSounds(u32 object) {
  const ObjectSounds* record = object < m_nObjectCount && m_apObjectSounds ? m_apObjectSounds[object] : nullptr;
  for (u32 i = 0; record && i < record->soundCount; ++i) {
    // Only the counts fall. The list stays, and an audio object whose count has reached 0 is
    // destroyed by the next PrepareAllSounds unless the sound is requested again.
    if (record->sounds[i] < m_nSoundCount) DropUse(m_apSounds[record->sounds[i]]);
  }
  return 0;
}

// ---- Preparation ----------------------------------------------------------------------------------

i32 CSurroundManager::PrepareAllSounds() {
  CAudioEngine* engine = AudioEngineOf(m_pSharedInfos);
  if (!engine) return 0;
  // Three passes follow: mark the ambient sounds of shown objects, release or fade what is no
  // longer needed, then load what is requested or kept. The fading list is rebuilt from nothing,
  // so no sound is in it twice and none stays there after its audio object was destroyed.
  m_listFading.RemoveAll();
  for (CObjectsBase* object : ShownObjects(m_pSharedInfos, &m_shownObjects)) {
    const ObjectSounds* record =
        object->m_nIndex < m_nObjectCount && m_apObjectSounds ? m_apObjectSounds[object->m_nIndex] : nullptr;
    for (u32 i = 0; record && i < record->ambientCount; ++i) {
      if (record->ambients[i].sound < m_nSoundCount) m_apSounds[record->ambients[i].sound]->m_bInUse = 1;
    }
  }
  for (u32 i = 0; i < m_nSoundCount; ++i) {
    SurroundSound* sound = m_apSounds[i];
    // A requested sound is about to be used again, so it keeps its audio object even with a use
    // count of 0, and it is not faded out.
    if (!sound->m_pAudio || sound->m_nLoadState == SURROUND_LOAD_REQUESTED) continue;
    if (sound->m_nUses == 0) {
      sound->m_pAudio->Stop();
      engine->DestroyAudioObject(sound->m_pAudio);
      sound->m_pAudio = nullptr;
    } else if (!sound->m_bInUse && sound->m_nState != SURROUND_IDLE) {
      // Fading is for a sound that is still held but not marked by a shown object. This method
      // only sets m_bInUse; ClearRequests and LoadState clear it, so without such a call in
      // between, the sounds of an object hidden since would not fade.
      m_listFading.AddTail(sound, false);
    }
  }
  const wchar* log = m_pSharedInfos->m_szLogPath;
  for (u32 i = 0; i < m_nSoundCount; ++i) {
    SurroundSound* sound = m_apSounds[i];
    if (!sound->m_bKeep && sound->m_nLoadState != SURROUND_LOAD_REQUESTED) continue;
    if (!sound->m_pAudio) sound->m_pAudio = engine->CreateAudioObject(AUDIO_SHARED, 0);
    if (!sound->m_pAudio) {
      UtilsLog(log, 0, u"# CSurroundManager::PrepareAllSounds failed!\n");
      return ERR_FAILED;
    }
    CAudioObject* audio = sound->m_pAudio;
    // An object that is already loaded is left alone, so repeated preparations read no file twice
    // and do not disturb a playing sound.
    if (!audio->IsLoaded()) {
      wchar path[UTILS_PATH_MAX];
      UtilsSprintf(path, UTILS_PATH_MAX, u"%s%S", m_pSharedInfos->m_szDataPath, sound->m_szName);
      // One missing file does not fail the preparation: the audio object is reset and filled with
      // the substitute, and only a failure of the substitute is an error.
      if (!LoadTwice(audio, path)) {
        audio->Stop();
        audio->Release();
        UtilsLog(log, 0, u"# CSurroundManager::PrepareAllSounds failed! \"%s\" is missing/badly formatted !!!\n", path);
        UtilsSprintf(path, UTILS_PATH_MAX, u"%s%S", m_pSharedInfos->m_szDataPath, SURROUND_NULL_SOUND);
        UtilsLog(log, 0,
                 u"# CSurroundManager::PrepareAllSounds substituting \"%s\" for missing/badly formatted sound\n", path);
        if (!LoadTwice(audio, path)) {
          audio->Stop();
          audio->Release();
          UtilsLog(log, 0,
                   u"# CSurroundManager::PrepareAllSounds substitution failed! \"sounds/null.wav\" must be valid\n");
          return ERR_FAILED;
        }
      }
      // The player's volume holds from the first play on, as for every later level change.
      audio->SetVolume(sound->m_fLevel * m_fVolume);
      audio->SetLooping(sound->m_bLoop != 0);
    }
    // Once prepared, the sound is treated like any other by the next pass and can be freed or
    // faded; left as requested it would be exempt from both.
    sound->m_nLoadState = SURROUND_LOAD_PREPARED;
  }
  return 0;
}

i32 CSurroundManager::ClearRequests() {
  for (u32 i = 0; i < m_nSoundCount; ++i) {
    m_apSounds[i]->m_nLoadState = SURROUND_LOAD_NONE;
    m_apSounds[i]->m_bInUse = 0;
  }
  return 0;
}

i32 CSurroundManager::AddSound(const char* name, u8 keep) {
  const i32 index = FindOrAddSound(name);
  if (index < 0) return -1;
  SurroundSound* sound = m_apSounds[index];
  sound->m_nLoadState = SURROUND_LOAD_REQUESTED;
  sound->m_bKeep = keep;
  ++sound->m_nUses;
  return PrepareAllSounds() < 0 ? -1 : index;
}

i32 CSurroundManager::PlaySoundIndex(i32 sound) {
  // A click member holds -1 when its sound could not be added, so a negative index is an ordinary
  // input here.
  if (sound < 0 || static_cast<u32>(sound) >= m_nSoundCount) return ERR_FAILED;
  return PlayRecord(this, m_apSounds[sound]);
}

i32 CSurroundManager::ReleaseSound(u32 sound) {
  if (sound >= m_nSoundCount) return ERR_FAILED;
  DropUse(m_apSounds[sound]);
  // The lower count alone frees nothing; this preparation destroys the audio object once no use is
  // left. The table entry stays, so indexes held elsewhere remain valid.
  return PrepareAllSounds() < 0 ? ERR_FAILED : 0;
}

// ---- Table ------------------------------------------------------------------------------------------

i32 CSurroundManager::FindOrAddSound(const char* name) {
  if (!name || !name[0]) return -1;
  // A name has one entry however many objects use it, and its number does not change until
  // Release, so click members and object lists can store it.
  if (const auto found = m_soundIndex.find(name); found != m_soundIndex.end()) return static_cast<i32>(found->second);
  if (m_nSoundCount == m_nSoundCapacity) {
    // Doubled, so that adding sounds one by one stays linear.
    if (m_nSoundCapacity >= 0x0FFFFFFFu / sizeof(SurroundSound*)) return -1;
    const u32 capacity = m_nSoundCapacity ? m_nSoundCapacity * 2 : 16;
    // Only the array of pointers moves; each SurroundSound has its own block, so the pointers in
    // the fading list stay valid when the table grows.
    auto* grown = static_cast<SurroundSound**>(UTILS_REALLOC(m_apSounds, capacity * static_cast<u32>(sizeof(SurroundSound*))));
    if (!grown) return -1;
    m_apSounds = grown;
    m_nSoundCapacity = capacity;
  }
  auto* sound = static_cast<SurroundSound*>(UTILS_CALLOC(1, sizeof(SurroundSound)));
  if (!sound) return -1;
  sound->m_szName = UtilsStrDupA(name, 0);
  try {
    if (sound->m_szName) m_soundIndex.emplace(sound->m_szName, m_nSoundCount);
  } catch (const std::bad_alloc&) {
    UTILS_FREE(sound->m_szName);
  }
  if (!sound->m_szName) {
    UTILS_FREE(sound);
    return -1;
  }
  sound->m_nState = SURROUND_IDLE;
  sound->m_fFade = 0.0f;
  sound->m_fLevel = 1.0f;
  m_apSounds[m_nSoundCount] = sound;
  return static_cast<i32>(m_nSoundCount++);
}

namespace {

// Lists of more sounds than this get a positions index.
constexpr u32 kIndexedSoundList = 16;

// The sound's 1-based position in the record's list, 0 when absent.
u32 FindAttached(ObjectSounds* record, u32 sound) {
  if (!record->positions && record->soundCount >= kIndexedSoundList) {
    try {
      auto positions = std::make_unique<std::unordered_map<u32, u32>>();
      // emplace keeps the first of two equal sounds, so the map gives the same position as the
      // plain search below.
      for (u32 i = 0; i < record->soundCount; ++i) positions->emplace(record->sounds[i], i + 1);
      record->positions = positions.release();
    } catch (const std::bad_alloc&) {
      // The list is searched instead.
    }
  }
  if (record->positions) {
    const auto found = record->positions->find(sound);
    return found == record->positions->end() ? 0 : found->second;
  }
  for (u32 i = 0; i < record->soundCount; ++i) {
    if (record->sounds[i] == sound) return i + 1;
  }
  return 0;
}

}  // namespace

u32 CSurroundManager::AttachSoundToObject(u32 object, u32 sound) {
  if (!m_apObjectSounds || object >= m_nObjectCount) return 0;
  ObjectSounds*& record = m_apObjectSounds[object];
  if (!record) record = static_cast<ObjectSounds*>(UTILS_CALLOC(1, sizeof(ObjectSounds)));
  if (!record) return 0;
  // An attached sound keeps its position. New ones are appended and none is taken out singly, so
  // positions given out earlier stay right until the record is freed.
  if (const u32 position = FindAttached(record, sound)) return position;
  const u32 count = record->soundCount;
  auto* grown = static_cast<u32*>(UTILS_REALLOC(record->sounds, (u64{count} + 1) * 4));
  if (!grown) return 0;
  record->sounds = grown;
  if (record->positions) {
    try {
      record->positions->emplace(sound, count + 1);
    } catch (const std::bad_alloc&) {
      // A map that lacks one sound would report it as absent and let it be attached twice, so the
      // map is dropped whole; FindAttached builds a new one from the list next time.
      delete record->positions;
      record->positions = nullptr;
    }
  }
  grown[count] = sound;
  return ++record->soundCount;
}

void CSurroundManager::SetSoundLevel(SurroundSound* sound, f32 level) {
  // A sound without an audio object keeps its former level, which PrepareAllSounds applies when it
  // loads the file.
  if (!sound || !sound->m_pAudio) return;
  sound->m_fLevel = level;
  sound->m_pAudio->SetVolume(level * m_fVolume);
}
