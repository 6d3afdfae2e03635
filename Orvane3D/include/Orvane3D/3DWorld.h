// CWorld: the engine's base world. It owns the shared world-data block, installs the selected
// platform modules, creates the math object and the frame timer, applies the engine settings
// of the world parameter set, turns window messages into the block's input state and drives
// one frame: timer, update, draw, present, clearing of the per-frame input. The toolbox's
// managed world derives from it and the game world from that; one world exists per process.
#pragma once

#include <array>

#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/SharedInfos.h"

class C3DEngine;
class C3DMath;
class CTimerFactor;

// The record the window procedure hands to OnMessage.
struct WindowMessage {
  HWND hWnd;
  u32 message;
  WPARAM wParam;
  LPARAM lParam;
  u32 reserved[3];
};

// Internal key code of a virtual key (0 for keys without a code and for values above 255).
u8 WorldKeyCode(WPARAM virtualKey);

class CWorld : public CRootObject {
 public:
  // Allocates the zeroed world-data block with its construction defaults.
  explicit CWorld(void* unused = nullptr);
  ~CWorld() override;

  // Stores the parameter sets and resource functions and opens the packer file. A packer path
  // that cannot be opened gives ERR_PACKER_NOT_FOUND with "Missing file: %s" in m_szLastError.
  i32 SetParameters(CUtilsParameters* parametersWorld, CUtilsParameters* parametersApp,
                    FindStaticFunction findStatic, const wchar* packerPath, u32 packerBaseOffset,
                    OpenPackedFunction openPacked, const wchar* logPath);

  // Installs the modules, math object and timer, reads the engine settings and loads the
  // renderer on the window. 0xFFFF for a real size means the virtual size. Missing audio, input
  // or network devices are warnings (the module is dropped, its text left in m_szLastError).
  virtual i32 Load(HWND window, u16 virtualWidth, u16 virtualHeight, u8 colorDepth, f32 screenDiagonal,
                   u8 fullscreen, u8 resizable, u8 vsync, u32 orientation, const wchar* dataPath,
                   u16 realWidth, u16 realHeight);
  // Releases the modules, closes the packer, deletes the math object and the timer. Harmless
  // when called again.
  virtual i32 Release();
  // Keyboard and mouse state of the block; always ERR_FAILED so that default handling follows.
  virtual i32 OnMessage(const WindowMessage* message);
  // Stores the real size and the real/virtual factors (kept at 1.0 while the virtual size is 0).
  virtual i32 Resize(u16 realWidth, u16 realHeight, bool applyViewport);
  virtual i32 Update();
  virtual void Draw() {}
  // Once the frame is presented (or was not drawn), before its input is cleared: what may not
  // happen while a frame is drawn happens here.
  virtual void AfterFrame() {}

  // One frame: timer; update; draw and present once the world can draw; per-frame input cleared.
  // ERR_FAILED when the update failed (the caller stops). Re-entrant: a frame may run inside
  // Update while the game loads.
  i32 RunFrame();
  i32 UpdateFrame();
  i32 DrawFrame();
  i32 EndFrame();

  CSharedInfos* m_pSharedInfos = nullptr;
  C3DEngine* m_p3DEngine = nullptr;
  CModuleObject* m_pAudioEngine = nullptr;
  CModuleObject* m_pInputEngine = nullptr;
  CModuleObject* m_pNetworkEngine = nullptr;
  C3DMath* m_p3DMath = nullptr;
  CTimerFactor* m_pTimerFactor = nullptr;

 private:
  // The audio, input and network modules: each may be absent or dropped when its device fails.
  struct OptionalModule {
    const ModuleEntry& entry;
    CModuleObject*& member;
    const wchar* name;
    const wchar* missingText;
  };
  std::array<OptionalModule, 3> OptionalModules();
  i32 InstallModules();
  void ReadSettings();
  void LoadOptionalModules(HWND window);
  void ClearFrameInput();
};
