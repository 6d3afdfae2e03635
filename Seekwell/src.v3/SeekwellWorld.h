// CSeekwellWorld: the game world. It owns the game's extension of the world data and, as the
// game grows, its managers and overlays.
#pragma once

#include "Orvane3D_ToolBox/ManagedWorld.h"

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

 private:
  bool m_bResourcesSet = false;
};
