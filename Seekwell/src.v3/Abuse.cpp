// CAbuse: the penalty's quad and its state machine.
#include "Abuse.h"

#include "SeekwellWorld.h"

// Gives null when there are no shared infos, no world is set, or the world is not a
// CSeekwellWorld, so callers must check the result.
CAbuse* WorldAbuse(CSharedInfos* sharedInfos) {
  auto* game = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  return game ? game->m_pAbuse : nullptr;
}

CAbuse::CAbuse(CSharedInfos* sharedInfos) : CWorldElement(sharedInfos) {}
CAbuse::~CAbuse() { Release(); }
i32 CAbuse::Load() { return 0; }
i32 CAbuse::Release() { return 0; }
i32 CAbuse::Resize() { return 0; }
void CAbuse::Update() {}
void CAbuse::Draw() {}
i32 CAbuse::CountMisclick() { return ERR_FAILED; }
// Returns to idle with both clocks at zero, but the click count starts from 1.
i32 CAbuse::Reset() {
  m_nClickCount = 1;
  m_fWindowClock = 0.0f;
  m_fPhase = 0.0f;
  m_nState = ABUSE_IDLE;
  return 0;
}
u8 CAbuse::IsAbusing() { return m_nState != ABUSE_IDLE; }
