// CToolboxManager: shows the toolbox window (the toolbox interface object of the construction,
// type 260) on behalf of an owner object, normally the current level, until the player closes
// it with its close button, Space or Escape. The world owns one instance, built in its LoadWorld
// sequence right after the popups; the world frame updates it, the objects manager draws the
// window right after its owner (DrawOverObject) and closes it before a level is entered, the
// world's pointer routing hands it the releases that hit no object while it is open, and its
// state is chunk 80000 of the profile.
//
// "_waitForToolbox" opens it with Start and hands its command to AddCommand; every close
// completes the whole command list, so the waiting scripts resume when the window closes.
//
// Invariant: m_nOwner is -1 (closed) or an object index; it is never set without a toolbox
// interface object in the construction.
#pragma once

#include "Managers/CommandList.h"
#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvaneUtils/Types.h"

class CObjectsInterfaceToolbox;
class CToolboxManager;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;

// The profile chunk of the toolbox manager and its child holding the window's state.
constexpr u32 TOOLBOX_MANAGER_CHUNK = 80000;
constexpr u32 TOOLBOX_STATE_CHUNK = 80001;
// The longest toolbox text a profile may hold, in characters.
constexpr u32 TOOLBOX_TEXT_MAX = 4096;

// The window's fade (m_nFadeState); its value moves by 0.1 per frame unit.
enum ToolboxFadeState : u32 {
  TOOLBOX_FADE_IN = 0,
  TOOLBOX_FADE_SHOWN = 1,
  TOOLBOX_FADE_OUT = 2,
  TOOLBOX_FADE_GONE = 3,
};

// The world's toolbox manager, or null (no game world, or before LoadWorld built it).
CToolboxManager* WorldToolboxManager(CSharedInfos* sharedInfos);

class CToolboxManager : public CWorldElement {
 public:
  explicit CToolboxManager(CSharedInfos* sharedInfos);
  ~CToolboxManager() override;

  // Makes the command list. ERR_OUT_OF_MEMORY (also the world's last error) without a list;
  // ERR_FAILED when the list's Load fails; 0.
  i32 Load() override;
  // Releases and deletes the command list and frees the text. 0.
  i32 Release() override;
  // Without a toolbox interface object nothing happens. Otherwise the window is hidden, and
  // while its owner is the current level: the fade steps, Space or Escape released this frame
  // closes it (with a fade transition), else the window updates and is shown.
  void Update() override;
  // The window is drawn by DrawOverObject, above its owner.
  void Draw() override {}
  // Pointer events for the toolbox window; without a window or while it is closed none is
  // handled (ERR_FAILED). A press or move the window takes answers 0.
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  // A release after a press the window took goes to the window. Any other release closes the
  // toolbox over the close button (0) and otherwise plays the negative click sound (ERR_FAILED).
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;

  // Draws the window when objectIndex is its owner's.
  virtual void DrawOverObject(u32 objectIndex);
  // Chunk 80000: closes the toolbox (with a fade transition) first, then reads the u8 press
  // flag, the child 80001 (owner, item, fade state and value, text, offset, text index) and the
  // command list. Everything is checked before it replaces the state: flags, the fade, an owner
  // that is -1 or an object of the world's construction that has a toolbox window, the item and
  // text index (always -1), a text of at most TOOLBOX_TEXT_MAX characters, finite numbers, one
  // 80001 and no trailing bytes; ERR_FAILED otherwise (ERR_OUT_OF_MEMORY likewise), the toolbox
  // then closed. An empty chunk (saves made before the toolbox had a state) is a closed toolbox.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  // u8 press flag, the command list, then the child 80001. ERR_FAILED at the first failed write.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);

  // Opens the toolbox for the owner object (unused is ignored): the fade starts again from 0
  // (from its current value during a fade-out). 0; ERR_FAILED, logged and with the toolbox
  // closed, when the construction has no toolbox window or the owner is no object of it.
  virtual i32 Start(u32 owner, u32 unused);
  // Runs "OnHide" of the window when it was open, closes it, completes every waiting script,
  // restarts the current level's effect pulse and forgets this frame's left-button release
  // (transition: the fade transition, once the world has transitions). 0.
  virtual i32 Close(bool transition);
  // Adds a waiting script's handle to the list completed at the next close: the list's Add
  // result; ERR_FAILED without a list or a handle.
  i32 AddCommand(const CommandHandle* handle);

  // Whether the toolbox is open (it has an owner).
  bool IsOpen() const { return m_nOwner != -1; }
  // The construction's toolbox window, or null when it has none (no objects manager, no index,
  // or an object of another class at that index).
  CObjectsInterfaceToolbox* ToolboxObject() const;

  u8 m_bPointerTaken = 0;          // the last press was taken by the window
  i32 m_nOwner = -1;               // object index of the owner, -1 closed
  i32 m_nItem = -1;                // kept by the profile only
  u32 m_nFadeState = TOOLBOX_FADE_IN;
  f32 m_fFade = 0.0f;              // kept by the profile; nothing draws it
  wchar* m_szToolboxText = nullptr;  // owned (UtilsAlloc), may be null
  f32 m_vToolboxOffset[3] = {0.0f, 0.0f, 0.0f};  // kept by the profile only
  i32 m_nToolboxTextIndex = -1;    // kept by the profile only
  CCommandList* m_pCommands = nullptr;
};
