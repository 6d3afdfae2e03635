// CFadeManager: runs the fades of scene items. Each running fade is an item ease (show, hide,
// velocity slide, looped slide, transition) kept in a slot array addressed by 1-based handles
// (handle = slot index + 1, 0 = none); an empty slot is reused lowest first. Scripts that wait
// for fades hand their command handle to the manager's shared list, which is completed in every
// frame in which no fade at all runs. The world owns one instance, built in its LoadWorld
// sequence, updated every frame and saved in the profile (chunk 130000).
#pragma once

#include "Managers/CommandList.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CFadeManager;
class CItemEase;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk of the fade manager.
constexpr u32 FADE_MANAGER_CHUNK = 130000;

// Fade flags: the words of the two name tables, and the click and drag fade of an item.
enum FadeFlags : u32 {
  FADE_SHOW = 0x1,
  FADE_HIDE = 0x2,
  FADE_INVERT = 0x4,             // show when hidden, hide when shown
  FADE_FORCE = 0x8,              // the end state at once, no ease
  FADE_LOOPED = 0x10,            // with FADE_VELOCITY; not tested by the manager
  FADE_ALONG_X = 0x20,           // looped slide along x (with FADE_VELOCITY)
  FADE_ALONG_Y = 0x40,           // looped slide along y (with FADE_VELOCITY)
  FADE_VELOCITY = 0x80,          // the item keeps the speed of the drag that released it
  FADE_SUPERPOSITION = 0x100,    // alone: bring the item to the front of its object
  FADE_TRANSITION = 0x200,       // vanish through the transition shader
};

// The world's fade manager, or null (no game world, or before LoadWorld built it).
CFadeManager* WorldFadeManager(CSharedInfos* sharedInfos);

class CFadeManager : public CRootObject {
 public:
  explicit CFadeManager(CSharedInfos* sharedInfos);
  ~CFadeManager() override;

  // Reads section "TRANSITIONS" of the application settings ("DEFAULT_FADE_SECONDS" 0.5,
  // "DEFAULT_TRANSITION_RATIO_SECONDS" 2.0) and makes the command list. ERR_OUT_OF_MEMORY
  // (also the world's last error) without a list; ERR_FAILED when the list's Load fails; 0.
  virtual i32 Load();
  // Stops and deletes every fade, frees the slots (both counts 0), releases and deletes the
  // command list. 0.
  virtual i32 Release();
  // Steps every fade; a fade whose Update answers negative is stopped, deleted and its slot
  // emptied. When no fade is left, completes the command list with (0, 0, 0).
  virtual void Update();
  // Chunk 130000: active count, slot count, per slot the ease kind (0 empty) and the ease's
  // record, then the command list, then the progress (f32) of each transition in slot order
  // (absent from older saves: those transitions start again). A chunk whose counts, kinds,
  // records, progress or indices do not hold together is refused with ERR_FAILED and changes
  // nothing; ERR_OUT_OF_MEMORY likewise.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  // Writes the chunk's fields. ERR_FAILED at the first failed write.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // Stops and deletes every fade; the slot array keeps its size. The scripts waiting for fades
  // resume at the next Update. The objects manager calls it before a level is entered.
  void RemoveAll();
  // Stops and deletes the fade of that handle (its item gets the fade's end state at once).
  // Nothing for 0, a handle beyond the slots or an empty slot. 0.
  i32 Remove(u32 handle);
  // Starts a fade on item elementIndex of object objectIndex (flags: FadeFlags). The handle of
  // the ease made, or 0: no ease (unknown flags, an immediate change, a superposition, an item
  // that does not exist, memory).
  u32 AddFade(u32 flags, f32 seconds, u32 objectIndex, u32 elementIndex);
  // The ease of that handle, null for 0, a handle beyond the slots or an empty slot.
  CItemEase* GetFade(u32 handle);
  // Adds a waiting script's handle to the shared list: the list's Add result.
  i32 AddCommand(const CommandHandle* handle);
  // The flags of an item fade name ("none", "fade_show", "force_show", "fade_hide",
  // "force_hide", "fade_invert", "force_invert", "fade_transition"); exact, case-sensitive;
  // 0 for an unknown name or null.
  static u32 GetFadeFlags(const char* name);
  // The flags of a drag fade name ("none", "fade_hide", "force_hide", "fade_velocity",
  // "fade_hide_velocity", "fade_velocity_looped_x", "fade_velocity_looped_y",
  // "superposition"); 0 for an unknown name or null.
  static u32 GetDragFadeFlags(const char* name);
  // Draws the item last among its object's superposable items (click fade bit 0x100); the
  // other items keep their draw positions. Nothing for an item that is not superposable or
  // does not exist. 0.
  i32 BringToFront(u32 objectIndex, u32 elementIndex);

  CSharedInfos* m_pSharedInfos;
  CItemEase** m_ppFades = nullptr;  // the slots; null = empty
  u32 m_nSlots = 0;
  u32 m_nActive = 0;                // non-empty slots
  f32 m_fDefaultFadeSeconds = 0.5f;
  f32 m_fTransitionRatio = 2.0f;
  CCommandList* m_pCommands = nullptr;
};
