// CFlashlight: the light and shutter objects and the spot's state machine.
#include "Flashlight.h"

#include "SeekwellWorld.h"

// Gives null for missing shared infos, for a world of another class and for a world without a
// flashlight.
CFlashlight* WorldFlashlight(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pFlashlight : nullptr;
}

CFlashlight::CFlashlight(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
// A call made in a destructor runs this class's Release, never an override in a derived class.
CFlashlight::~CFlashlight() { Release(); }
i32 CFlashlight::Load() { return 0; }
i32 CFlashlight::Release() { return 0; }
void CFlashlight::Update() {}
void CFlashlight::Draw() {}
i32 CFlashlight::OnPointerDown(f32, f32, u8) { return ERR_FAILED; }
i32 CFlashlight::OnPointerMove(f32, f32, u8) { return ERR_FAILED; }
void CFlashlight::Reset() {}
