// CSeekwellWorld: the game world. It owns the game's extension of the world data and, as the
// game grows, its managers and overlays.
#pragma once

#include "Orvane3D_ToolBox/ManagedWorld.h"

class CObjectsManager;
class CChaptersManager;

// The application key: the window class name and the first part of the default title.
constexpr wchar SEEKWELL_APP_KEY[] = u"DHBBMJW_AP_k0";

class CSeekwellWorld : public CManagedWorld {
 public:
  // Allocates the zeroed extension block and hangs it on the world data.
  CSeekwellWorld();
  ~CSeekwellWorld() override;

  // The entry point passes 25; nothing is done with it.
  void Initialize(u32 value) override;
  // On first use sets the window fitting and hands the cursor to the game. The stored options
  // are not read yet: the result is ERR_FAILED, so the caller keeps its own fullscreen choice.
  i32 LoadOptions(const wchar* appName, const wchar* dataPath, u32 reserved1, u32 reserved2,
                  u32 assetQualityRow) override;
  // Before the game strings exist: the second part, else the raw-file signature.
  i32 BuildTitle(const wchar* first, const wchar* second, wchar* out) override;
  // The managed world's load, then the external packer "<data><signature>_external_Win32<quality>.pak"
  // and the external parameters "Seekwell.External.ini". ERR_FAILED when any step fails.
  i32 Load(HWND window, u16 width, u16 height, u8 colorDepth, f32 screenDiagonal, u8 fullscreen, u8 resizable,
           u8 vsync, u32 orientation, const wchar* dataPath, u16 designWidth, u16 designHeight) override;
  // Options are not stored yet: ERR_FAILED.
  i32 SaveOptions() override;
  // The pointer operations: nothing is placed on the screen yet.
  i32 OnPointerDown(f32 x, f32 y, u32 reserved) override;
  i32 OnPointerMove(f32 x, f32 y, u32 reserved) override;
  i32 OnTwoPointUp() override;
  i32 OnPointerUp(f32 x, f32 y, u32 reserved) override;
  i32 OnTwoPointMove() override;
  i32 OnWheel(f32 step) override;

  // ---- The construction (SeekwellWorld_Construct.cpp) ----
  // Reads the level construction "%s_construct.raw" into the chapters manager and the objects
  // manager (both must exist): header, identifier words, chapters, object table, every
  // object's element file, the name index. 0; ERR_FAILED, or ERR_INVALID_DATA for a construction
  // of another version; the reason is left in m_nLastError and m_szLastError.
  i32 LoadRelease();
  CObjectsManager* m_pObjectsManager = nullptr;    // owned by the load sequence
  CChaptersManager* m_pChaptersManager = nullptr;  // owned by the load sequence

 private:
  bool m_bResourcesSet = false;
  u32 m_nAssetQualityRow = 1;
};
