// CGammaRamp: keeps the desktop's display gamma ramp. It saves the ramp when the game starts,
// sets a brightness ramp from the player's level and puts the saved ramp back when the game
// loses the focus or ends. It acts only on the desktop platform row (m_nPlatformIndex 0).
#pragma once

#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;

constexpr u16 GAMMA_KEEP_LEVEL = 0xFFFF;

class CGammaRamp : public CRootObject {
 public:
  explicit CGammaRamp(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}

  // Reads the screen's ramp into the saved ramp; 0 whatever happened.
  virtual i32 Save();
  // Writes the saved ramp back when one was saved; 0.
  virtual i32 Restore();
  // Stores the level (clamped to 255; GAMMA_KEEP_LEVEL reapplies the stored one) and sets the
  // ramp entry i = min(i x (level + 128), 65535). 0 when set, ERR_FAILED when the display
  // refused it or on another platform row.
  i32 SetGamma(u16 level);

  // The ramp of a level, for all three channels.
  static void BuildRamp(u16 level, u16 ramp[3][256]);

  CSharedInfos* m_pSharedInfos;
  u16 m_nLevel = 127;
  u8 m_bSaved = 0;
  u16 m_anRamp[3][256] = {};
};
