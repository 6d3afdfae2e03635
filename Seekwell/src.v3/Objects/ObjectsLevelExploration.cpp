// CObjectsLevelExploration: the flashlight over the scene.
#include "Objects/ObjectsLevelExploration.h"

#include "Objects/Flashlight.h"
#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/UtilsString.h"

// OnExtraRender sets or clears one bit of m_nLevelFlags, and Update and Draw test that bit after
// the base pass to decide whether the flashlight runs too. The level holds just the bit: the
// flashlight is the world's, looked up at each use, and without one the scene runs as usual.
CObjectsLevelExploration::CObjectsLevelExploration(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsLevel(sharedInfos, objectIndex, constructId) {
  m_nType = 513;
}

CObjectsLevelExploration::~CObjectsLevelExploration() = default;

void CObjectsLevelExploration::Update() {
  CObjectsLevel::Update();
  if (!(m_nLevelFlags & LevelFlagFlashlight)) return;
  if (CFlashlight* flashlight = WorldFlashlight(m_pSharedInfos)) flashlight->Update();
}

void CObjectsLevelExploration::Draw() {
  CObjectsLevel::Draw();
  // Drawn after the items, so the darkness lies over the whole scene.
  if (!(m_nLevelFlags & LevelFlagFlashlight)) return;
  if (CFlashlight* flashlight = WorldFlashlight(m_pSharedInfos)) flashlight->Draw();
}

i32 CObjectsLevelExploration::OnExtraRender(const char* key, const char* value) {
  if (CObjectsLevel::OnExtraRender(key, value) == SCRIPT_DONE) return SCRIPT_DONE;
  // UtilsStrEqualA answers 0 for equal texts, so a nonzero result means another key.
  if (UtilsStrEqualA(key, "flashlight") != 0) return SCRIPT_DONE_NOVALUE;
  // Just this bit changes; the other level flags keep their values.
  if (UtilsStrEqualA(value, "on") == 0) m_nLevelFlags |= LevelFlagFlashlight;
  else if (UtilsStrEqualA(value, "off") == 0) m_nLevelFlags &= ~static_cast<u32>(LevelFlagFlashlight);
  ResetFlashlight();
  return SCRIPT_DONE;
}
