// The member factories and the members' part of the frame and of the release.
#include "Orvane3D/GammaRamp.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/MouseCursor.h"
#include "Orvane3D_ToolBox/MusicManager.h"
#include "Orvane3D_ToolBox/Screenshot.h"
#include "Orvane3D_ToolBox/SoundsManager.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D_ToolBox/ReleaseMember.h"
#include "OrvaneUtils/ResultCodes.h"
#include <new>

namespace {

// The gamma ramp has no Release of its own: it puts the saved ramp back before it goes.
void ReleaseMember(CGammaRamp*& ramp) {
  if (!ramp) return;
  ramp->Restore();
  delete ramp;
  ramp = nullptr;
}

// The factory protocol: the current member goes, a new one is made with the world data and its
// first operation runs. Allocation failure: ERR_OUT_OF_MEMORY (also in m_nLastError); a negative
// first operation: ERR_FAILED; else 0.
template <typename T, typename Make, typename First>
i32 ReplaceMember(CSharedInfos* sharedInfos, T*& member, Make make, First first) {
  ReleaseMember(member);
  member = make();
  if (!member) {
    sharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  return first(member) < 0 ? ERR_FAILED : 0;
}

// The strings manager reads its tables through the world's stream opener, so that the resource
// mode and the external packer apply to string files too.
CUtilsStream* OpenWorldStream(void* context, const wchar* name, i32 externalOnly) {
  return static_cast<CManagedWorld*>(context)->OpenStream(name, externalOnly);
}

}  // namespace

i32 CManagedWorld::LoadScreenshot() {
  return ReplaceMember(
      m_pSharedInfos, m_pScreenshot, [&] { return new (std::nothrow) CScreenshot(m_pSharedInfos); },
      [&](CScreenshot* screenshot) { return screenshot->Create(m_nAppFlags); });
}

i32 CManagedWorld::CreateGammaRamp() {
  return ReplaceMember(
      m_pSharedInfos, m_pGammaRamp, [&] { return new (std::nothrow) CGammaRamp(m_pSharedInfos); },
      [](CGammaRamp* ramp) { return ramp->Save(); });
}

i32 CManagedWorld::CreateStringsManager() {
  return ReplaceMember(
      m_pSharedInfos, m_pStringsManager, [&] { return new (std::nothrow) CStringsManager(m_pSharedInfos); },
      [&](CStringsManager* strings) {
        strings->SetStreamSource(ResourceModeStreams(m_nAppFlags), OpenWorldStream, this);
        return strings->Load();
      });
}

i32 CManagedWorld::CreateSoundsManager() {
  if (!m_pAudioEngine) return 0;
  return ReplaceMember(
      m_pSharedInfos, m_pSoundsManager, [&] { return new (std::nothrow) CSoundsManager(m_pSharedInfos); },
      [](CSoundsManager* sounds) { return sounds->Load(); });
}

i32 CManagedWorld::CreateMusicManager() {
  if (!m_pAudioEngine) return 0;
  return ReplaceMember(
      m_pSharedInfos, m_pMusicManager, [&] { return new (std::nothrow) CMusicManager(m_pSharedInfos); },
      [](CMusicManager* music) { return music->Load(); });
}

i32 CManagedWorld::CreateMouseCursor(u32 mode) {
  return ReplaceMember(
      m_pSharedInfos, m_pMouseCursor,
      [&] { return new (std::nothrow) CMouseCursor(m_pSharedInfos, AutoLoad3DObjectOneTextureFromParam); },
      [&](CMouseCursor* cursor) { return cursor->Create(mode); });
}

// Release order: screenshot, gamma ramp, strings, sounds, music, mouse cursor.
void CManagedWorld::ReleaseMembers() {
  ReleaseMember(m_pScreenshot);
  ReleaseMember(m_pGammaRamp);
  ReleaseMember(m_pStringsManager);
  ReleaseMember(m_pSoundsManager);
  ReleaseMember(m_pMusicManager);
  ReleaseMember(m_pMouseCursor);
}

void CManagedWorld::UpdateMouseCursor() {
  if (m_pMouseCursor) m_pMouseCursor->Update();
}

void CManagedWorld::DrawMouseCursor() {
  if (m_pMouseCursor) m_pMouseCursor->Draw();
}
