// CSurroundManager: every short sound of the game. The sounds that game objects declare, the
// click sound of each clickable item, the four click sounds of the pointer (null, default,
// negative, abuse) and the ambient sounds that scripts attach to objects, which replay at random
// intervals and fade in and out. Music and the sound of videos are not its business.
//
// A sound is a record of the manager's table, named everywhere by its index there; objects name
// their own sounds by 1-based positions in their sound list (the sounds they declare and the
// click sounds of their items). Sounds are requested and loaded together by PrepareAllSounds at
// a level change, so that a scene's sounds are ready before it shows.
//
// The world owns one instance: created and loaded in its LoadWorld sequence, PrepareForRun at
// the end of that sequence, Update every frame (after the fade and timer managers), Draw at the
// end of the draw pass, profile chunk 180000. Without an audio engine the manager keeps its
// tables but never creates, loads, plays or fades anything.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "Orvane3D/Random.h"
#include "OrvaneUtils/FIFOList.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CAudioObject;
class CObjectsBase;
class CSurroundManager;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk of the surround manager.
constexpr u32 SURROUND_MANAGER_CHUNK = 180000;
// The sound that stands in for a file that cannot be loaded; it must load.
constexpr char SURROUND_NULL_SOUND[] = "sounds/null.wav";

// Ambient states of a sound (SurroundSound::m_nState).
enum SurroundState : u32 {
  SURROUND_IDLE = 0,
  SURROUND_FADING_IN = 1,
  SURROUND_FADING_OUT = 2,
  SURROUND_STEADY = 3,
};

// Modes of an ambient entry (AmbientSound::mode); 0 only in an entry whose creation failed.
enum SurroundMode : u32 {
  SURROUND_MODE_NONE = 0,
  SURROUND_FADE_PLAY = 1,
  SURROUND_FORCE_PLAY = 2,
  SURROUND_FADE_STOP = 3,
  SURROUND_FORCE_STOP = 4,
};

// Load states of a sound (SurroundSound::m_nLoadState).
enum SurroundLoadState : u32 {
  SURROUND_LOAD_NONE = 0,
  SURROUND_LOAD_REQUESTED = 1,  // loaded by the next PrepareAllSounds
  SURROUND_LOAD_PREPARED = 2,
};

// One record per distinct file name.
struct SurroundSound {
  u32 m_nUses;        // a sound used by nobody loses its audio object at the next preparation
  u8 m_bKeep;         // kept loaded for good (AddSound)
  u8 m_bInUse;        // an ambient entry of a shown object refers to it
  u8 m_bLoop;
  f32 m_fLevel;       // the sound's own level 0..1; the audio volume is level x m_fVolume
  char* m_szName;     // owned; relative to the data folder, as the caller gave it
  f32 m_fFade;        // fade position 0..1
  u32 m_nState;       // SurroundState
  CAudioObject* m_pAudio;  // the audio engine's; null until prepared
  u32 m_nLoadState;   // SurroundLoadState
};

// One per (object, sound) pair given to SetSurroundSound.
struct AmbientSound {
  u8 loop;
  f32 minTime, maxTime;  // seconds between two starts
  f32 countdown;         // frame units (1/30 s) before the next start
  u32 sound;             // index in the manager's table
  u32 mode;              // SurroundMode
};

// The sounds of one object.
struct ObjectSounds {
  u32* sounds;  // table indexes; positions count from 1 for callers
  u32 soundCount;
  AmbientSound* ambients;
  u32 ambientCount;
  // Table index -> position, made once the list is long, so that attaching many sounds one by
  // one stays linear; null before (and when memory ran out: the list is searched).
  std::unordered_map<u32, u32>* positions;
};

// The world's surround manager, or null (no game world, or before LoadWorld built it).
CSurroundManager* WorldSurroundManager(CSharedInfos* sharedInfos);

class CSurroundManager : public CRootObject {
 public:
  explicit CSurroundManager(CSharedInfos* sharedInfos);
  // Frees what Release has not.
  ~CSurroundManager() override;

  // Nothing to prepare. 0.
  virtual i32 Load();
  // Stops and fades nothing more: every sound stopped, every audio object destroyed, every
  // record and list freed. The click selections and the volume stay. 0.
  virtual i32 Release();
  // The fading list and the ambient state machine of the shown objects, one frame.
  virtual void Update();
  // The debug listing of the ambient sounds in use (debug mode with both debug displays on).
  virtual void Draw();
  // A per-object table for the objects of the construction and the click sounds of the
  // "SOUNDS" settings loaded and kept. 0, ERR_FAILED or ERR_OUT_OF_MEMORY.
  virtual i32 PrepareForRun();
  // Chunk 180000. 0, ERR_FAILED or ERR_OUT_OF_MEMORY.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // The four click sounds: 0; ERR_FAILED for a null or empty name.
  virtual i32 SetNullClickSound(const char* name);
  virtual i32 SetDefaultClickSound(const char* name);
  virtual i32 SetNegativeClickSound(const char* name);
  virtual i32 SetAbuseClickSound(const char* name);
  // 0; ERR_FAILED when none is selected or it has no audio object (silent).
  virtual i32 PlayNullClickSound();
  virtual i32 PlayDefaultClickSound();
  virtual i32 PlayNegativeClickSound();
  virtual i32 PlayAbuseClickSound();

  // An ambient sound of an object with its option list ("fade_play", "force_play",
  // "fade_stop", "force_stop", "min_time", "max_time", "loop"). 0, ERR_FAILED,
  // ERR_OUT_OF_MEMORY.
  virtual i32 SetSurroundSound(u32 object, const char* name, const char* options, i32 loop, f32 minTime,
                               f32 maxTime);
  // Plays the first sound of the object's list of that name. 0 or ERR_FAILED.
  virtual i32 PlaySound(u32 object, const char* name);
  // The player's sound volume 0..1, applied to every sound at once.
  virtual void SetVolume(f32 volume);
  // RequestSound for every sound of the object's list. 0.
  virtual i32 RequestObjectSounds(u32 object);
  // The sound is loaded by the next PrepareAllSounds. 0; ERR_FAILED for an index outside the
  // table.
  virtual i32 RequestSound(u32 sound);
  // A sound the object declares: one use more, requested, in the object's list. 0 or
  // ERR_FAILED.
  virtual i32 AddObjectSound(u32 object, const char* name);
  // The click sound of the object's items: its 1-based position in the object's list, 0 for
  // none (an empty name) or a failure.
  virtual i32 SetItemsClickSound(u32 object, const char* name);
  // Plays the object's sound at a 1-based position of its list. 0 or ERR_FAILED.
  virtual i32 PlayItemClickSound(u32 object, u32 position);
  // One use less for every sound of the object's list (the list stays). 0.
  virtual i32 ReleaseObjectSounds(u32 object);
  // Drops the sounds nobody uses, fades out those still playing that no shown object needs and
  // loads the requested ones ("sounds/null.wav" in place of a file that fails). 0 or ERR_FAILED.
  virtual i32 PrepareAllSounds();
  // Every sound unrequested and not in use. 0.
  virtual i32 ClearRequests();
  // A sound registered and loaded at once: its index, or -1.
  virtual i32 AddSound(const char* name, u8 keep);
  // 0; ERR_FAILED for -1, an index outside the table or no audio object.
  virtual i32 PlaySoundIndex(i32 sound);
  // One use less, then PrepareAllSounds. 0 or ERR_FAILED.
  virtual i32 ReleaseSound(u32 sound);
  // The index of the sound of that name, appended when new; -1 for a null or empty name or
  // when memory runs out.
  virtual i32 FindOrAddSound(const char* name);
  // The sound's 1-based position in the object's list, appended when absent; 0 without a
  // per-object table or when memory runs out.
  virtual u32 AttachSoundToObject(u32 object, u32 sound);
  // The sound's own level, applied to its audio object (nothing without one).
  virtual void SetSoundLevel(SurroundSound* sound, f32 level);

  CSharedInfos* m_pSharedInfos;
  ObjectSounds** m_apObjectSounds = nullptr;  // one entry per object of PrepareForRun, may be null
  u32 m_nObjectCount = 0;                     // entries of m_apObjectSounds
  SurroundSound** m_apSounds = nullptr;
  u32 m_nSoundCount = 0;
  u32 m_nSoundCapacity = 0;                   // entries allocated in m_apSounds
  // Name -> table index of every sound (the names are the sounds' own), so that a data file or
  // a save naming many sounds loads in linear time. Emptied with the table.
  std::unordered_map<std::string_view, u32> m_soundIndex;
  CFIFOList m_listFading;                     // SurroundSound*, not owned
  // The shown objects whose scripts run, as the walks of Update, Draw and PrepareAllSounds see
  // them: refilled by each (they never run inside one another), kept to spare an allocation a
  // frame.
  std::vector<CObjectsBase*> m_shownObjects;
  i32 m_nNullClickSound = -1;
  i32 m_nDefaultClickSound = -1;
  i32 m_nNegativeClickSound = -1;
  i32 m_nAbuseClickSound = -1;
  f32 m_fVolume = 1.0f;
  // The pauses between ambient starts are drawn from a source of their own: a resumed game
  // starts again the ambient sounds its save left playing, and those draws must not shift what
  // the world's source deals to the rooms.
  RandomSource m_ambientRandom;
};
